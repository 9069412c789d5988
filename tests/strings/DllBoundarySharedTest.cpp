// SPDX-License-Identifier: Apache-2.0
// Result codes thrown by ZAVString members inside the shared library are caught by the caller as
// std::int32_t.
#include "QRXHost.h"
#include "ZAVResult.h"
#include "ZAVString.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

using UTIL::ZAVString;

// The library is not started in this executable: no string class object exists.
TEST(DllBoundarySharedTest, NoStringThrownInsideTheLibraryIsCaughtAsAResultCode) {
    const unsigned char text[] = {'a', 0};
    const struct {
        const char* name;
        std::function<void()> statement;
    } cases[] = {
        {"a member that needs an object", [] { ZAVString().ToUpper(); }},
        {"a member that returns a value", [] { (void)ZAVString().GetByteCount(); }},
        {"a comparison operator", [&] { (void)(ZAVString() == text); }},
        {"a constructor that must create", [&] { ZAVString{text}; }},
        {"an assignment before start-up", [&] { ZAVString() = text; }},
        {"a concatenation with raw text on the left", [&] { (void)(text + ZAVString()); }},
        {"the copy of a wrapper without an object",
         [] {
             const ZAVString empty;
             ZAVString{empty};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zavtest::thrownCode(c.statement), ZAV_E_NOSTRING);
    }
}

TEST(DllBoundarySharedTest, WrapperWithoutAnObjectWorksAcrossTheBoundary) {
    ZAVString empty;
    EXPECT_EQ(empty.IsEmpty(), 1);
    empty.Clear();
    EXPECT_EQ(*empty.OutArg(), nullptr);
}

/// A new, empty string object of the reference host with one reference, made without starting the library.
IQRXString* newHostString() {
    IQRXComponentFactory* factory = nullptr;
    IQRXDefinition* definition = nullptr;
    IQRXClassFactory* classObject = nullptr;
    IQRXString* string = nullptr;
    QRXID classID{};
    if (QRXCreateComponentFactory(&factory) == 0 &&
        factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition)) ==
            0 &&
        definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID) ==
            0 &&
        factory->GetClassObject(classID, kClassFactoryIID, reinterpret_cast<void**>(&classObject)) == 0) {
        classObject->CreateInstance(classObject, nullptr, kStringIID, reinterpret_cast<void**>(&string));
    }
    for (IQRXUnknown* object : std::vector<IQRXUnknown*>{classObject, definition, factory}) {
        if (object != nullptr) {
            object->Release();
        }
    }
    return string;
}

TEST(DllBoundarySharedTest, HostFailureThrownInsideTheLibraryIsCaughtUnchanged) {
    IQRXString* string = newHostString();
    ASSERT_NE(string, nullptr);
    const unsigned char text[] = {'a', 'b', 0};
    ASSERT_EQ(string->AssignUTF8(kUnicodeTypeUTF8, text, 3), 0);
    const ZAVString wrapper(string, 1);
    EXPECT_EQ(zavtest::thrownCode([&] { (void)wrapper.FindString(text, -1); }), QRX_E_INVALIDARG);
    EXPECT_EQ(zavtest::thrownCode([&] { (void)wrapper.Compare(text, 3, 7); }), QRX_E_INVALIDARG);
    // Without a started library, duplicating and appending still work, and assigning does not.
    const ZAVString joined = wrapper + text;
    EXPECT_EQ(joined.FindString(text, 1), 2);
    ZAVString copy(wrapper);
    EXPECT_EQ(zavtest::thrownCode([&] { copy = text; }), ZAV_E_NOSTRING);
    EXPECT_EQ(copy.FindString(text, 0), 0);
}

TEST(DllBoundarySharedTest, MovesAndDetachHandTheObjectOnAcrossTheBoundary) {
    IQRXString* string = newHostString();
    ASSERT_NE(string, nullptr);
    const std::uint32_t liveBefore = QRXHostLiveObjectCount();
    ZAVString adopting(string, UTIL::kStringAdopt);
    ZAVString moved(std::move(adopting));
    EXPECT_EQ(moved.InArg(), string);
    EXPECT_EQ(adopting.IsEmpty(), 1);
    ZAVString target;
    target = std::move(moved); // an empty target takes the object, with no string class object needed
    EXPECT_EQ(target.InArg(), string);
    IQRXString* detached = target.Detach();
    EXPECT_EQ(detached, string);
    EXPECT_EQ(target.Detach(), nullptr);
    EXPECT_EQ(QRXHostLiveObjectCount(), liveBefore) << "no object made or released on the way";
    detached->Release();
    EXPECT_EQ(QRXHostLiveObjectCount(), liveBefore - 1);
}

} // namespace
