// SPDX-License-Identifier: Apache-2.0
// ZAVString lifetime, assignment, conversion and access: the calls and counts that reach a recording host.
#include "ZAVString.h"
#include "RecordingHost.h"
#include "ZAVTestSupport.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using UTIL::ZAVString;
using zavtest::rawText;
using zavtest::RecordingHost;
using Strings = std::vector<std::string>;

constexpr std::int32_t kHostFailure = static_cast<std::int32_t>(0x80004005u);

using ZAVStringTest = zavtest::RecordedLibrary;

/// The units of zero-terminated `text`, its terminating zero included.
template <class Unit>
std::vector<Unit> unitsUpToZero(const Unit* text) {
    std::vector<Unit> units;
    do {
        units.push_back(*text);
    } while (*text++ != 0);
    return units;
}

/// A member run on a wrapper, named for the trace.
struct Member {
    const char* name;
    std::function<void(ZAVString&)> call;
};

unsigned char gByte = 'x';
unsigned short gUnit = 'x';
std::uint32_t gCount = 1;
std::uint32_t gCharacter = 'x';
unsigned char* gBuffer = nullptr;

/// The members of this group that need an object and must not create one.
const std::vector<Member> kNeedAnObject = {
    {"ConvertTo", [](ZAVString& s) { s.ConvertTo(kUnicodeTypeUTF16); }},
    {"ToUpper", [](ZAVString& s) { s.ToUpper(); }},
    {"ToLower", [](ZAVString& s) { s.ToLower(); }},
    {"GetUTF8String", [](ZAVString& s) { s.GetUTF8String(); }},
    {"GetUTF16String", [](ZAVString& s) { s.GetUTF16String(); }},
    {"GetUTF32String", [](ZAVString& s) { s.GetUTF32String(); }},
    {"GetWCHARString", [](ZAVString& s) { s.GetWCHARString(); }},
    {"GetByteCount", [](ZAVString& s) { s.GetByteCount(); }},
    {"GetCodePointCount", [](ZAVString& s) { s.GetCodePointCount(); }},
    {"GetNumCharacters", [](ZAVString& s) { s.GetNumCharacters(); }},
    {"GetUnicodeType", [](ZAVString& s) { s.GetUnicodeType(); }},
    {"GetCharacter UTF-8", [](ZAVString& s) { s.GetCharacter(0, &gByte, &gCount); }},
    {"SetCharacter UTF-8", [](ZAVString& s) { s.SetCharacter(0, &gByte, 1); }},
    {"GetCharacter UTF-16", [](ZAVString& s) { s.GetCharacter(0, &gUnit, &gCount); }},
    {"SetCharacter UTF-16", [](ZAVString& s) { s.SetCharacter(0, &gUnit, 1); }},
    {"GetCharacter UTF-32", [](ZAVString& s) { s.GetCharacter(0, &gCharacter); }},
    {"SetCharacter UTF-32", [](ZAVString& s) { s.SetCharacter(0, std::uint32_t{'y'}); }},
    {"InArg", [](ZAVString& s) { s.InArg(); }},
    {"RemoveExternalBuffer", [](ZAVString& s) { s.RemoveExternalBuffer(&gBuffer); }},
    {"operator=(const ZAVString&) from it",
     [](ZAVString& s) {
         ZAVString target(static_cast<IQRXString*>(nullptr), 0);
         target = s;
     }},
};

TEST_F(ZAVStringTest, DefaultWrapperHoldsNothingAndMakesNoHostCall) {
    gpStringFactory = nullptr;
    ZAVString empty;
    EXPECT_EQ(empty.IsEmpty(), 1);
    empty.Clear();
    IQRXString** slot = empty.OutArg();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(empty.IsEmpty(), 1);
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(ZAVStringTest, MembersThatNeedAnObjectThrowNoStringBeforeAnyHostCall) {
    for (const Member& member : kNeedAnObject) {
        SCOPED_TRACE(member.name);
        ZAVString empty;
        EXPECT_THROW_CODE(member.call(empty), ZAV_E_NOSTRING);
        EXPECT_EQ(host.operations(), Strings{});
    }
}

TEST_F(ZAVStringTest, ConstructorsFromRawTextAssignTheLengthPlusOne) {
    const struct {
        const char* text;
        std::uint32_t count;
    } cases[] = {{"", 1}, {"a", 2}, {"abc", 4}, {"a longer text", 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto utf8 = rawText<unsigned char>(c.text);
        const auto utf16 = rawText<unsigned short>(c.text);
        const auto utf32 = rawText<std::uint32_t>(c.text);
        const struct {
            std::function<ZAVString()> make;
            const char* operation;
            _qrxUnicodeType type;
            const void* data;
        } forms[] = {
            {[&] { return ZAVString(utf8.data()); }, "AssignUTF8", kUnicodeTypeUTF8, utf8.data()},
            {[&] { return ZAVString(utf16.data()); }, "AssignUTF16", kUnicodeTypeUTF16, utf16.data()},
            {[&] { return ZAVString(utf32.data()); }, "AssignUTF32", kUnicodeTypeUTF32, utf32.data()},
        };
        for (const auto& form : forms) {
            SCOPED_TRACE(form.operation);
            host.clearCalls();
            {
                ZAVString s = form.make();
                ASSERT_EQ(host.operations(), (Strings{"CreateInstance", form.operation}));
                const zavtest::RecordedCall& create = host.calls()[0];
                EXPECT_TRUE(create.standardCreate);
                EXPECT_TRUE(create.pointerPresetNull);
                const zavtest::RecordedCall& assign = host.calls()[1];
                EXPECT_EQ(assign.object, RecordingHost::id(s.InArg()));
                EXPECT_EQ(assign.type, form.type);
                EXPECT_EQ(assign.data, form.data);
                EXPECT_EQ(assign.count, c.count);
                EXPECT_EQ(RecordingHost::text(s.InArg()), c.text);
            }
            EXPECT_EQ(host.liveStrings(), 0u);
        }
    }
}

TEST_F(ZAVStringTest, AssignmentOperatorsFromRawTextAssignTheLengthPlusOneIntoTheHeldObject) {
    ZAVString s = owning(kUnicodeTypeUTF16, "old");
    const int object = RecordingHost::id(s.InArg());
    const auto utf8 = rawText<unsigned char>("ab");
    const auto utf16 = rawText<unsigned short>("");
    const auto utf32 = rawText<std::uint32_t>("wxyz");
    const struct {
        std::function<void()> assign;
        const char* operation;
        _qrxUnicodeType type;
        std::uint32_t count;
        const char* text;
    } cases[] = {
        {[&] { s = utf8.data(); }, "AssignUTF8", kUnicodeTypeUTF8, 3, "ab"},
        {[&] { s = utf16.data(); }, "AssignUTF16", kUnicodeTypeUTF16, 1, ""},
        {[&] { s = utf32.data(); }, "AssignUTF32", kUnicodeTypeUTF32, 5, "wxyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        host.clearCalls();
        c.assign();
        ASSERT_EQ(host.operations(), Strings{c.operation});
        EXPECT_EQ(host.calls()[0].object, object);
        EXPECT_EQ(host.calls()[0].type, c.type);
        EXPECT_EQ(host.calls()[0].count, c.count);
        EXPECT_EQ(RecordingHost::text(s.InArg()), c.text);
        EXPECT_EQ(RecordingHost::type(s.InArg()), c.type);
    }
}

TEST_F(ZAVStringTest, AssignPassesTheTypeDataAndCountUnchanged) {
    const auto utf8 = rawText<unsigned char>("abcdef");
    const auto utf16 = rawText<unsigned short>("abcdef");
    const auto utf32 = rawText<std::uint32_t>("abcdef");
    const struct {
        std::function<void(ZAVString&)> assign;
        const char* operation;
        const void* data;
    } cases[] = {
        {[&](ZAVString& s) { s.Assign(kUnicodeTypeUTF32, utf8.data(), 3); }, "AssignUTF8", utf8.data()},
        {[&](ZAVString& s) { s.Assign(kUnicodeTypeUTF32, utf16.data(), 3); }, "AssignUTF16", utf16.data()},
        {[&](ZAVString& s) { s.Assign(kUnicodeTypeUTF32, utf32.data(), 3); }, "AssignUTF32", utf32.data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        host.clearCalls();
        ZAVString s;
        c.assign(s);
        // A default wrapper gets its object first, then the one host call on it.
        ASSERT_EQ(host.operations(), (Strings{"CreateInstance", c.operation}));
        EXPECT_EQ(host.calls()[1].type, kUnicodeTypeUTF32);
        EXPECT_EQ(host.calls()[1].data, c.data);
        EXPECT_EQ(host.calls()[1].count, 3u);
        EXPECT_EQ(RecordingHost::text(s.InArg()), "abc");
    }
}

TEST_F(ZAVStringTest, AssignFromAnObjectCopiesItsTextAndLeavesItsReferencesAlone) {
    IQRXString* source = host.makeString(kUnicodeTypeUTF16, "text");
    {
        ZAVString s = owning(kUnicodeTypeUTF8, "old");
        host.clearCalls();
        s.Assign(kUnicodeTypeUTF32, source);
        ASSERT_EQ(host.operations(), Strings{"Assign"});
        EXPECT_EQ(host.calls()[0].type, kUnicodeTypeUTF32);
        EXPECT_EQ(host.calls()[0].other, RecordingHost::id(source));
        EXPECT_EQ(RecordingHost::text(s.InArg()), "text");
        EXPECT_NE(s.InArg(), source);
    }
    EXPECT_EQ(RecordingHost::references(source), 1u);
    source->Release();
}

TEST_F(ZAVStringTest, AssignFromAUTF16ObjectOntoAUTF8WrapperHoldsTheTextInUTF16) {
    IQRXString* source = host.makeString(kUnicodeTypeUTF16, "sixteen");
    {
        ZAVString s = owning(kUnicodeTypeUTF8, "eight");
        IQRXString* held = s.InArg();
        host.clearCalls();
        s = source;
        EXPECT_EQ(host.operations(), (Strings{"GetUnicodeType", "Assign"}));
        EXPECT_EQ(host.calls()[0].object, RecordingHost::id(source));
        EXPECT_EQ(host.calls()[1].type, kUnicodeTypeUTF16);
        EXPECT_EQ(s.InArg(), held) << "the source itself is not held";
        EXPECT_EQ(RecordingHost::type(held), kUnicodeTypeUTF16);
        EXPECT_EQ(RecordingHost::text(held), "sixteen");
        EXPECT_EQ(RecordingHost::references(source), 1u);
    }
    source->Release();
}

TEST_F(ZAVStringTest, AssignmentBeforeStartUpThrowsNoStringEvenWithAnObject) {
    IQRXString* source = host.makeString(kUnicodeTypeUTF8, "source");
    const auto utf8 = rawText<unsigned char>("a");
    const auto utf16 = rawText<unsigned short>("a");
    const auto utf32 = rawText<std::uint32_t>("a");
    unsigned char buffer[8] = {};
    ZAVString sourceWrapper(source, 0);
    const std::vector<Member> creating = {
        {"Assign UTF-8", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, utf8.data(), 2); }},
        {"Assign UTF-16", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, utf16.data(), 2); }},
        {"Assign UTF-32", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, utf32.data(), 2); }},
        {"Assign object", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, source); }},
        {"operator= UTF-8", [&](ZAVString& s) { s = utf8.data(); }},
        {"operator= UTF-16", [&](ZAVString& s) { s = utf16.data(); }},
        {"operator= UTF-32", [&](ZAVString& s) { s = utf32.data(); }},
        {"operator= object", [&](ZAVString& s) { s = source; }},
        {"operator= wrapper", [&](ZAVString& s) { s = sourceWrapper; }},
        {"SetExternalBuffer", [&](ZAVString& s) { s.SetExternalBuffer(kUnicodeTypeUTF8, buffer, 8); }},
    };
    ZAVString holding = owning(kUnicodeTypeUTF8, "held");
    gpStringFactory = nullptr;
    for (const Member& member : creating) {
        SCOPED_TRACE(member.name);
        ZAVString empty;
        host.clearCalls();
        EXPECT_THROW_CODE(member.call(empty), ZAV_E_NOSTRING);
        EXPECT_THROW_CODE(member.call(holding), ZAV_E_NOSTRING);
        EXPECT_EQ(host.operations(), Strings{});
    }
    EXPECT_EQ(RecordingHost::text(holding.InArg()), "held");
    source->Release();
}

TEST_F(ZAVStringTest, ConstructorsThatMustCreateThrowNoStringBeforeStartUp) {
    IQRXString* source = host.makeString(kUnicodeTypeUTF8, "source");
    const auto utf8 = rawText<unsigned char>("a");
    const auto utf16 = rawText<unsigned short>("a");
    const auto utf32 = rawText<std::uint32_t>("a");
    gpStringFactory = nullptr;
    host.clearCalls();
    EXPECT_THROW_CODE(ZAVString{utf8.data()}, ZAV_E_NOSTRING);
    EXPECT_THROW_CODE(ZAVString{utf16.data()}, ZAV_E_NOSTRING);
    EXPECT_THROW_CODE(ZAVString{utf32.data()}, ZAV_E_NOSTRING);
    EXPECT_EQ(host.operations(), Strings{});
    // Converting needs a new object; viewing in the source's own encoding does not.
    EXPECT_THROW_CODE((ZAVString{kUnicodeTypeUTF16, source}), ZAV_E_NOSTRING);
    EXPECT_EQ(host.operations(), Strings{"GetUnicodeType"});
    IQRXString* newString = reinterpret_cast<IQRXString*>(&gBuffer);
    EXPECT_THROW_CODE(ZAVString::CreateString(&newString), ZAV_E_NOSTRING);
    EXPECT_EQ(newString, reinterpret_cast<IQRXString*>(&gBuffer));
    {
        ZAVString view(kUnicodeTypeUTF8, source);
        EXPECT_EQ(view.InArg(), source);
        ZAVString copy(view);
        EXPECT_EQ(RecordingHost::text(copy.InArg()), "source");
    }
    EXPECT_EQ(RecordingHost::references(source), 1u);
    source->Release();
}

TEST_F(ZAVStringTest, ViewInTheSourcesOwnEncodingSharesTheObject) {
    IQRXString* source = host.makeString(kUnicodeTypeUTF16, "shared");
    {
        host.clearCalls();
        ZAVString view(kUnicodeTypeUTF16, source);
        EXPECT_EQ(host.operations(), (Strings{"GetUnicodeType", "AddRef"}));
        EXPECT_EQ(view.InArg(), source);
        EXPECT_EQ(RecordingHost::references(source), 2u);

        // A change through the view is seen through the source, and the other way round.
        view = rawText<unsigned short>("changed").data();
        EXPECT_EQ(RecordingHost::text(source), "changed");
        ZAVString other(source, 0);
        other.ToUpper();
        EXPECT_EQ(RecordingHost::text(view.InArg()), "CHANGED");
    }
    EXPECT_EQ(RecordingHost::references(source), 1u);
    source->Release();
}

TEST_F(ZAVStringTest, ViewInAnotherEncodingHoldsAConvertedCopyAndLeavesTheSourceAlone) {
    IQRXString* source = host.makeString(kUnicodeTypeUTF8, "eight");
    {
        host.clearCalls();
        ZAVString view(kUnicodeTypeUTF32, source);
        ASSERT_EQ(host.operations(), (Strings{"GetUnicodeType", "CreateInstance", "Assign"}));
        EXPECT_EQ(host.calls()[2].type, kUnicodeTypeUTF32);
        EXPECT_EQ(host.calls()[2].other, RecordingHost::id(source));
        EXPECT_NE(view.InArg(), source);
        EXPECT_EQ(RecordingHost::type(view.InArg()), kUnicodeTypeUTF32);
        EXPECT_EQ(RecordingHost::text(view.InArg()), "eight");
        EXPECT_EQ(RecordingHost::references(source), 1u);
        EXPECT_EQ(RecordingHost::type(source), kUnicodeTypeUTF8);
    }
    EXPECT_EQ(RecordingHost::references(source), 1u);
    source->Release();
}

TEST_F(ZAVStringTest, ViewOfANullSourceThrowsNoString) {
    EXPECT_THROW_CODE((ZAVString{kUnicodeTypeUTF8, nullptr}), ZAV_E_NOSTRING);
    EXPECT_EQ(host.operations(), Strings{});
}

TEST_F(ZAVStringTest, AdoptingWrapperReleasesOnceAndBorrowingWrapperNever) {
    IQRXString* object = host.makeString(kUnicodeTypeUTF8, "object");
    object->AddRef(); // the reference the adopting wrapper takes over
    host.clearCalls();
    {
        ZAVString adopting(object, 1);
        ZAVString borrowing(object, 0);
        EXPECT_EQ(RecordingHost::references(object), 2u);
        EXPECT_EQ(borrowing.InArg(), object);
    }
    EXPECT_EQ(host.operations(), Strings{"Release"});
    EXPECT_EQ(RecordingHost::references(object), 1u);
    {
        ZAVString borrowing(object, 0);
        borrowing = rawText<unsigned char>("changed").data();
        EXPECT_EQ(RecordingHost::text(object), "changed") << "a borrowed object changes in place";
    }
    EXPECT_EQ(RecordingHost::references(object), 1u);
    object->Release();
    ZAVString none(nullptr, 1);
    EXPECT_EQ(none.IsEmpty(), 1);
}

TEST_F(ZAVStringTest, CopyDuplicatesInTheSourcesOwnEncodingWithoutTheClassObject) {
    ZAVString source = owning(kUnicodeTypeUTF32, "copy me");
    gpStringFactory = nullptr;
    host.clearCalls();
    ZAVString copy(source);
    ASSERT_EQ(host.operations(), (Strings{"GetUnicodeType", "Duplicate"}));
    EXPECT_EQ(host.calls()[1].object, RecordingHost::id(source.InArg()));
    EXPECT_EQ(host.calls()[1].type, kUnicodeTypeUTF32);
    EXPECT_TRUE(host.calls()[1].pointerPresetNull);
    EXPECT_NE(copy.InArg(), source.InArg());
    EXPECT_EQ(RecordingHost::text(copy.InArg()), "copy me");
    EXPECT_EQ(RecordingHost::references(source.InArg()), 1u);
    EXPECT_EQ(RecordingHost::references(copy.InArg()), 1u);
    copy.ToUpper();
    EXPECT_EQ(RecordingHost::text(source.InArg()), "copy me") << "copies are independent";
}

TEST_F(ZAVStringTest, CopyOfAWrapperWithoutAnObjectThrowsNoString) {
    ZAVString empty;
    EXPECT_THROW_CODE(ZAVString{empty}, ZAV_E_NOSTRING);
    EXPECT_EQ(host.operations(), Strings{});
}

TEST_F(ZAVStringTest, CopyAssignmentWritesIntoTheHeldObject) {
    ZAVString source = owning(kUnicodeTypeUTF16, "from");
    ZAVString target = owning(kUnicodeTypeUTF8, "to");
    IQRXString* held = target.InArg();
    host.clearCalls();
    target = source;
    ASSERT_EQ(host.operations(), (Strings{"GetUnicodeType", "Assign"}));
    EXPECT_EQ(host.calls()[1].object, RecordingHost::id(held));
    EXPECT_EQ(host.calls()[1].type, kUnicodeTypeUTF16);
    EXPECT_EQ(host.calls()[1].other, RecordingHost::id(source.InArg()));
    EXPECT_EQ(target.InArg(), held);
    EXPECT_EQ(RecordingHost::text(held), "from");
    EXPECT_EQ(RecordingHost::references(source.InArg()), 1u);
    EXPECT_EQ(RecordingHost::references(held), 1u);

    ZAVString empty;
    EXPECT_THROW_CODE(target = empty, ZAV_E_NOSTRING);
    ZAVString fresh;
    fresh = source;
    EXPECT_EQ(RecordingHost::text(fresh.InArg()), "from");
    EXPECT_NE(fresh.InArg(), source.InArg());
}

TEST_F(ZAVStringTest, SelfAssignmentKeepsTheObjectAndItsText) {
    ZAVString s = owning(kUnicodeTypeUTF16, "self");
    IQRXString* held = s.InArg();
    ZAVString& alias = s;
    s = alias;
    EXPECT_EQ(s.InArg(), held);
    EXPECT_EQ(RecordingHost::text(held), "self");
    EXPECT_EQ(RecordingHost::references(held), 1u);
}

TEST_F(ZAVStringTest, CreateStringGivesOneReferenceThroughTheClassObject) {
    IQRXString* created = nullptr;
    ZAVString::CreateString(&created);
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(host.operations(), Strings{"CreateInstance"});
    EXPECT_TRUE(host.calls()[0].standardCreate);
    EXPECT_EQ(host.calls()[0].data, &created);
    EXPECT_EQ(RecordingHost::references(created), 1u);
    created->Release();
}

TEST_F(ZAVStringTest, CreationThatGivesNoObjectThrowsNoString) {
    host.setCreateGivesNull(true);
    ZAVString s;
    EXPECT_THROW_CODE(s = rawText<unsigned char>("a").data(), ZAV_E_NOSTRING);
    EXPECT_THROW_CODE(ZAVString{rawText<unsigned short>("a").data()}, ZAV_E_NOSTRING);
    EXPECT_EQ(host.callsOf("AssignUTF8").size(), 0u);
    EXPECT_EQ(s.IsEmpty(), 1);
}

TEST_F(ZAVStringTest, ObjectMadeByLazyCreationStaysWhenTheAssignmentFails) {
    host.setResult("AssignUTF16", kHostFailure);
    ZAVString s;
    EXPECT_THROW_CODE(s = rawText<unsigned short>("a").data(), kHostFailure);
    EXPECT_EQ(host.liveStrings(), 1u);
    EXPECT_NE(s.InArg(), nullptr);
}

TEST_F(ZAVStringTest, DestructorReleasesAnOwnedObjectExactlyOnce) {
    IQRXString* object = host.makeString(kUnicodeTypeUTF8, "x");
    object->AddRef();
    host.clearCalls();
    { ZAVString owner(object, 1); }
    EXPECT_EQ(host.operations(), Strings{"Release"});
    EXPECT_EQ(RecordingHost::references(object), 1u);
    object->Release();
}

TEST_F(ZAVStringTest, OutArgReleasesAnOwnedObjectAndHoldsWhatTheCalleeWrites) {
    ZAVString s = owning(kUnicodeTypeUTF8, "before");
    host.clearCalls();
    IQRXString** slot = s.OutArg();
    EXPECT_EQ(host.operations(), Strings{"Release"});
    EXPECT_EQ(host.liveStrings(), 0u);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(s.IsEmpty(), 1);
    *slot = host.makeString(kUnicodeTypeUTF16, "after");
    EXPECT_EQ(RecordingHost::text(s.InArg()), "after");
    // The wrapper owns what the callee wrote: the fixture sees it released at the end.
}

TEST_F(ZAVStringTest, OutArgOnABorrowingWrapperLeavesTheBorrowedObjectAlone) {
    IQRXString* borrowed = host.makeString(kUnicodeTypeUTF8, "borrowed");
    {
        ZAVString s(borrowed, 0);
        host.clearCalls();
        IQRXString** slot = s.OutArg();
        EXPECT_EQ(*slot, nullptr);
        EXPECT_EQ(host.operations(), Strings{});
        EXPECT_EQ(RecordingHost::references(borrowed), 1u);
    }
    EXPECT_EQ(RecordingHost::references(borrowed), 1u);
    borrowed->Release();
}

TEST_F(ZAVStringTest, ConversionAndCaseMakeOneHostCall) {
    ZAVString s = owning(kUnicodeTypeUTF8, "MiXed");
    host.clearCalls();
    s.ConvertTo(kUnicodeTypeWCHAR);
    s.ToUpper();
    EXPECT_EQ(RecordingHost::text(s.InArg()), "MIXED");
    s.ToLower();
    EXPECT_EQ(host.operations(), (Strings{"ConvertTo", "ToUpper", "ToLower"}));
    EXPECT_EQ(host.calls()[0].type, kUnicodeTypeWCHAR);
    EXPECT_EQ(RecordingHost::type(s.InArg()), kUnicodeTypeWCHAR);
    EXPECT_EQ(RecordingHost::text(s.InArg()), "mixed");
}

TEST_F(ZAVStringTest, TextGettersPresetNullAndReturnTheHostsText) {
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    host.clearCalls();
    EXPECT_EQ(unitsUpToZero(s.GetUTF8String()), rawText<unsigned char>("abc"));
    EXPECT_EQ(unitsUpToZero(s.GetUTF16String()), rawText<unsigned short>("abc"));
    EXPECT_EQ(unitsUpToZero(s.GetUTF32String()), rawText<std::uint32_t>("abc"));
    EXPECT_EQ(unitsUpToZero(s.GetWCHARString()), rawText<unsigned short>("abc"));
    EXPECT_EQ(host.operations(),
              (Strings{"GetUTF8String", "GetUTF16String", "GetUTF32String", "GetWCHARString"}));
    for (const zavtest::RecordedCall& call : host.calls()) {
        SCOPED_TRACE(call.operation);
        EXPECT_TRUE(call.pointerPresetNull);
    }
}

TEST_F(ZAVStringTest, CountsAndAnswersAreTheHostsValuesUnchanged) {
    ZAVString s = owning(kUnicodeTypeUTF16, "abc");
    // Counts are values, not result codes: one that would be negative as a result code is still a count.
    host.setResult("GetByteCount", static_cast<std::int32_t>(0xFFFFFFF0u));
    host.setResult("GetCodePointCount", 0x7FFFFFFF);
    host.setResult("GetNumCharacters", static_cast<std::int32_t>(0x80000000u));
    host.setResult("IsEmpty", 7);
    EXPECT_EQ(s.GetByteCount(), 0xFFFFFFF0u);
    EXPECT_EQ(s.GetCodePointCount(), 0x7FFFFFFFu);
    EXPECT_EQ(s.GetNumCharacters(), 0x80000000u);
    EXPECT_EQ(s.IsEmpty(), 7);
    EXPECT_EQ(s.GetUnicodeType(), kUnicodeTypeUTF16);
    host.clearResults();
    EXPECT_EQ(s.GetCodePointCount(), 3u);
    EXPECT_EQ(s.IsEmpty(), 0);
}

TEST_F(ZAVStringTest, ClearEmptiesTheTextAndIgnoresTheHostsResult) {
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    host.setResult("Clear", kHostFailure);
    s.Clear();
    host.clearResults();
    s.Clear();
    EXPECT_EQ(host.callsOf("Clear").size(), 2u);
    EXPECT_EQ(s.IsEmpty(), 1);
}

TEST_F(ZAVStringTest, CharacterAccessPassesItsArgumentsUnchanged) {
    ZAVString s = owning(kUnicodeTypeUTF32, "abc");
    unsigned char bytes[4] = {};
    unsigned short units[2] = {};
    std::uint32_t count = 0;
    std::uint32_t character = 0;
    host.clearCalls();
    s.GetCharacter(5, bytes, &count);
    s.SetCharacter(6, bytes, 3u);
    s.GetCharacter(7, units, &count);
    s.SetCharacter(8, units, 2u);
    s.SetCharacter(1, std::uint32_t{'Z'});
    s.GetCharacter(1, &character);
    ASSERT_EQ(host.operations(), (Strings{"GetCharacterUTF8", "SetCharacterUTF8", "GetCharacterUTF16",
                                          "SetCharacterUTF16", "SetCharacterUTF32", "GetCharacterUTF32"}));
    const std::vector<zavtest::RecordedCall>& calls = host.calls();
    EXPECT_EQ(calls[0].index, 5);
    EXPECT_EQ(calls[0].data, bytes);
    EXPECT_EQ(calls[1].index, 6);
    EXPECT_EQ(calls[1].count, 3u);
    EXPECT_EQ(calls[2].index, 7);
    EXPECT_EQ(calls[2].data, units);
    EXPECT_EQ(calls[3].index, 8);
    EXPECT_EQ(calls[3].count, 2u);
    EXPECT_EQ(calls[4].value, std::uint32_t{'Z'});
    EXPECT_EQ(calls[5].data, &character);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(character, std::uint32_t{'Z'});
}

TEST_F(ZAVStringTest, InArgLendsTheObjectWithoutAReference) {
    ZAVString s = owning(kUnicodeTypeUTF8, "lent");
    host.clearCalls();
    IQRXString* lent = s.InArg();
    EXPECT_EQ(host.operations(), Strings{});
    EXPECT_EQ(RecordingHost::references(lent), 1u);
}

TEST_F(ZAVStringTest, ExternalBuffersPassThroughAndSetCreatesAnObject) {
    unsigned char buffer[16] = {};
    ZAVString s;
    s.SetExternalBuffer(kUnicodeTypeUTF16, buffer, 16);
    ASSERT_EQ(host.operations(), (Strings{"CreateInstance", "SetExternalBuffer"}));
    EXPECT_EQ(host.calls()[1].type, kUnicodeTypeUTF16);
    EXPECT_EQ(host.calls()[1].data, buffer);
    EXPECT_EQ(host.calls()[1].count, 16u);
    unsigned char* removed = nullptr;
    s.RemoveExternalBuffer(&removed);
    EXPECT_EQ(host.callsOf("RemoveExternalBuffer")[0].data, &removed);
    EXPECT_EQ(removed, buffer);
}

TEST_F(ZAVStringTest, EveryHostFailureReachesTheCallerUnchanged) {
    const auto utf8 = rawText<unsigned char>("a");
    const auto utf16 = rawText<unsigned short>("a");
    const auto utf32 = rawText<std::uint32_t>("a");
    unsigned char buffer[4] = {};
    unsigned char* removed = nullptr;
    IQRXString* source = host.makeString(kUnicodeTypeUTF16, "source");
    const struct {
        const char* operation;
        std::function<void(ZAVString&)> call;
    } cases[] = {
        {"CreateInstance", [&](ZAVString&) { ZAVString{utf8.data()}; }},
        {"CreateInstance",
         [&](ZAVString&) {
             ZAVString{kUnicodeTypeUTF8, source};
         }},
        {"CreateInstance", [&](ZAVString&) { ZAVString().Assign(kUnicodeTypeUTF8, utf8.data(), 2); }},
        {"CreateInstance",
         [&](ZAVString&) {
             ZAVString created;
             ZAVString::CreateString(created.OutArg());
         }},
        {"AssignUTF8", [&](ZAVString&) { ZAVString{utf8.data()}; }},
        {"AssignUTF16", [&](ZAVString&) { ZAVString{utf16.data()}; }},
        {"AssignUTF32", [&](ZAVString&) { ZAVString{utf32.data()}; }},
        {"Assign",
         [&](ZAVString&) {
             ZAVString{kUnicodeTypeUTF8, source};
         }},
        {"Duplicate", [&](ZAVString& s) { ZAVString{s}; }},
        {"AssignUTF8", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, utf8.data(), 2); }},
        {"AssignUTF16", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, utf16.data(), 2); }},
        {"AssignUTF32", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, utf32.data(), 2); }},
        {"Assign", [&](ZAVString& s) { s.Assign(kUnicodeTypeUTF8, source); }},
        {"AssignUTF8", [&](ZAVString& s) { s = utf8.data(); }},
        {"AssignUTF16", [&](ZAVString& s) { s = utf16.data(); }},
        {"AssignUTF32", [&](ZAVString& s) { s = utf32.data(); }},
        {"Assign", [&](ZAVString& s) { s = source; }},
        {"Assign", [&](ZAVString& s) { s = ZAVString(source, 0); }},
        {"ConvertTo", [&](ZAVString& s) { s.ConvertTo(kUnicodeTypeUTF32); }},
        {"ToUpper", [&](ZAVString& s) { s.ToUpper(); }},
        {"ToLower", [&](ZAVString& s) { s.ToLower(); }},
        {"GetUTF8String", [&](ZAVString& s) { s.GetUTF8String(); }},
        {"GetUTF16String", [&](ZAVString& s) { s.GetUTF16String(); }},
        {"GetUTF32String", [&](ZAVString& s) { s.GetUTF32String(); }},
        {"GetWCHARString", [&](ZAVString& s) { s.GetWCHARString(); }},
        {"GetCharacterUTF8", [&](ZAVString& s) { s.GetCharacter(0, &gByte, &gCount); }},
        {"SetCharacterUTF8", [&](ZAVString& s) { s.SetCharacter(0, &gByte, 1); }},
        {"GetCharacterUTF16", [&](ZAVString& s) { s.GetCharacter(0, &gUnit, &gCount); }},
        {"SetCharacterUTF16", [&](ZAVString& s) { s.SetCharacter(0, &gUnit, 1); }},
        {"GetCharacterUTF32", [&](ZAVString& s) { s.GetCharacter(0, &gCharacter); }},
        {"SetCharacterUTF32", [&](ZAVString& s) { s.SetCharacter(0, std::uint32_t{'y'}); }},
        {"SetExternalBuffer", [&](ZAVString& s) { s.SetExternalBuffer(kUnicodeTypeUTF8, buffer, 4); }},
        {"RemoveExternalBuffer", [&](ZAVString& s) { s.RemoveExternalBuffer(&removed); }},
    };
    const std::int32_t codes[] = {-1, kHostFailure, static_cast<std::int32_t>(0x80000000u)};
    for (const auto& c : cases) {
        for (const std::int32_t code : codes) {
            SCOPED_TRACE(std::string(c.operation) + " failing with " + zavtest::codeName(code));
            ZAVString s = owning(kUnicodeTypeUTF8, "held");
            host.setResult(c.operation, code);
            EXPECT_THROW_CODE(c.call(s), code);
            // A success code above zero is no failure.
            host.setResult(c.operation, 5);
            c.call(s);
            host.clearResults();
            EXPECT_EQ(RecordingHost::references(s.InArg()), 1u);
        }
    }
    source->Release();
}

TEST_F(ZAVStringTest, NullRawTextThrowsInvalidArgBeforeAnyHostCall) {
    const unsigned char* null8 = nullptr;
    const unsigned short* null16 = nullptr;
    const std::uint32_t* null32 = nullptr;
    IQRXString* nullObject = nullptr;
    ZAVString s = owning(kUnicodeTypeUTF8, "held");
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"constructor UTF-8", [&] { ZAVString{null8}; }},
        {"constructor UTF-16", [&] { ZAVString{null16}; }},
        {"constructor UTF-32", [&] { ZAVString{null32}; }},
        {"operator= UTF-8", [&] { s = null8; }},
        {"operator= UTF-16", [&] { s = null16; }},
        {"operator= UTF-32", [&] { s = null32; }},
        {"operator= object", [&] { s = nullObject; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.clearCalls();
        EXPECT_THROW_CODE(c.call(), E_INVALIDARG);
        EXPECT_EQ(host.operations(), Strings{});
        EXPECT_EQ(host.liveStrings(), 1u);
    }
    EXPECT_EQ(RecordingHost::text(s.InArg()), "held");
}

} // namespace
