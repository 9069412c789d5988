// SPDX-License-Identifier: Apache-2.0
// ZAVString ownership transfers: the named flag, moves and Detach, with the host calls and references they
// cost on a recording host.
#include "ZAVString.h"
#include "RecordingHost.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using UTIL::ZAVString;
using zavtest::rawText;
using zavtest::RecordingHost;
using Strings = std::vector<std::string>;

static_assert(std::is_nothrow_move_constructible<ZAVString>::value, "a vector of wrappers moves them");
static_assert(sizeof(UTIL::_ZAVStringOwnership) == sizeof(std::int32_t), "the flag keeps its width");

class ZAVStringOwnershipTest : public zavtest::RecordedLibrary {
protected:
    /// A new recording string holding `text`, with one extra reference for the test (released at the end).
    IQRXString* kept(const std::string& text) {
        IQRXString* object = host.makeString(kUnicodeTypeUTF8, text);
        object->AddRef();
        _kept.push_back(object);
        return object;
    }
    void TearDown() override {
        for (IQRXString* object : _kept) {
            object->Release();
            object->Release();
        }
        zavtest::RecordedLibrary::TearDown();
    }

private:
    std::vector<IQRXString*> _kept;
};

TEST_F(ZAVStringOwnershipTest, NamedFlagsAreTheIntFlags) {
    EXPECT_EQ(static_cast<std::int32_t>(UTIL::kStringBorrow), 0);
    EXPECT_EQ(static_cast<std::int32_t>(UTIL::kStringAdopt), 1);
    IQRXString* object = kept("object");
    object->AddRef(); // the reference that the adopting wrapper takes over
    host.clearCalls();
    {
        ZAVString adopting(object, UTIL::kStringAdopt);
        ZAVString borrowing(object, UTIL::kStringBorrow);
        ZAVString borrowingByInt(object, 0);
        EXPECT_EQ(RecordingHost::references(object), 3u);
    }
    EXPECT_EQ(host.operations(), Strings{"Release"});
    EXPECT_EQ(RecordingHost::references(object), 2u);
}

TEST_F(ZAVStringOwnershipTest, MoveConstructionHandsOnTheObjectAndItsFlag) {
    const struct {
        const char* name;
        UTIL::_ZAVStringOwnership ownership;
        std::uint32_t referencesAfter; ///< of the test's object once the moved-to wrapper is gone
    } cases[] = {{"adopting", UTIL::kStringAdopt, 2u}, {"borrowing", UTIL::kStringBorrow, 3u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IQRXString* object = kept("moved");
        object->AddRef();
        host.clearCalls();
        {
            ZAVString source(object, c.ownership);
            ZAVString target(std::move(source));
            EXPECT_EQ(host.operations(), Strings{});
            EXPECT_EQ(target.InArg(), object);
            EXPECT_EQ(RecordingHost::references(object), 3u);
            // The source is a default wrapper: no object, and an object it makes later is its own.
            EXPECT_EQ(source.IsEmpty(), 1);
            EXPECT_THROW_CODE(source.InArg(), ZAV_E_NOSTRING);
            source = rawText<unsigned char>("new").data();
        }
        EXPECT_EQ(RecordingHost::references(object), c.referencesAfter);
        if (c.ownership == UTIL::kStringBorrow) {
            object->Release(); // the reference the borrowing wrapper never took over
        }
    }
}

TEST_F(ZAVStringOwnershipTest, MoveAssignmentIntoAnEmptyWrapperTakesTheObject) {
    IQRXString* object = kept("moved");
    object->AddRef();
    {
        ZAVString target(nullptr, UTIL::kStringBorrow);
        {
            ZAVString source(object, UTIL::kStringAdopt);
            host.clearCalls();
            target = std::move(source);
            EXPECT_EQ(host.operations(), Strings{});
            EXPECT_EQ(source.IsEmpty(), 1);
        }
        EXPECT_EQ(target.InArg(), object);
        EXPECT_EQ(RecordingHost::references(object), 3u);
    }
    // The target took the source's owning flag with the object: its reference is released, not leaked.
    EXPECT_EQ(RecordingHost::references(object), 2u);
}

TEST_F(ZAVStringOwnershipTest, MoveAssignmentIntoAHeldObjectWritesTheTextThatItsOtherHoldersSee) {
    IQRXString* borrowed = kept("before");
    ZAVString target(borrowed, UTIL::kStringBorrow);
    ZAVString source(rawText<unsigned char>("after").data());
    IQRXString* sourceObject = source.InArg();
    host.clearCalls();
    target = std::move(source);
    EXPECT_EQ(host.operations(), (Strings{"GetUnicodeType", "Assign"}));
    EXPECT_EQ(target.InArg(), borrowed);
    EXPECT_EQ(RecordingHost::text(borrowed), "after");
    EXPECT_EQ(source.InArg(), sourceObject) << "the source keeps its object";
    EXPECT_EQ(RecordingHost::references(borrowed), 2u);

    // A source without an object fails as the copy assignment does; self-assignment changes nothing.
    ZAVString none;
    EXPECT_THROW_CODE(target = std::move(none), ZAV_E_NOSTRING);
    ZAVString& alias = target;
    host.clearCalls();
    target = std::move(alias);
    EXPECT_EQ(host.operations(), Strings{});
    EXPECT_EQ(RecordingHost::text(target.InArg()), "after");
}

TEST_F(ZAVStringOwnershipTest, DetachHandsTheObjectToTheCaller) {
    const struct {
        const char* name;
        UTIL::_ZAVStringOwnership ownership;
        std::uint32_t referencesAfter; ///< once the wrapper is gone, before the caller releases anything
    } cases[] = {{"adopting: the caller gets the reference", UTIL::kStringAdopt, 3u},
                 {"borrowing: a plain pointer", UTIL::kStringBorrow, 3u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IQRXString* object = kept("detached");
        object->AddRef();
        host.clearCalls();
        IQRXString* detached = nullptr;
        {
            ZAVString wrapper(object, c.ownership);
            detached = wrapper.Detach();
            EXPECT_EQ(wrapper.IsEmpty(), 1);
            EXPECT_EQ(wrapper.Detach(), nullptr);
            wrapper = rawText<unsigned char>("its own").data(); // a new object, released with the wrapper
        }
        EXPECT_EQ(detached, object);
        EXPECT_EQ(RecordingHost::references(object), c.referencesAfter);
        EXPECT_EQ(RecordingHost::text(object), "detached");
        object->Release(); // the adopted reference handed back, or the one the borrowing wrapper never had
    }
}

TEST_F(ZAVStringOwnershipTest, AGrowingVectorOfWrappersMovesThemWithoutHostCalls) {
    std::vector<ZAVString> names;
    for (int i = 0; i < 3; ++i) {
        names.emplace_back(rawText<unsigned char>("name").data());
    }
    host.clearCalls();
    names.reserve(names.capacity() + 1);
    EXPECT_EQ(host.operations(), Strings{});
    EXPECT_EQ(host.liveStrings(), 3u);
}

} // namespace
