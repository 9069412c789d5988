// SPDX-License-Identifier: Apache-2.0
// ZAVString appending, comparison, search, operators and UTIL::operator+: the calls that reach a recording
// host.
#include "RecordingHost.h"
#include "ZAVString.h"
#include "ZAVTestSupport.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using UTIL::ZAVString;
using zavtest::rawText;
using zavtest::RecordedCall;
using zavtest::RecordingHost;
using Strings = std::vector<std::string>;

constexpr std::int32_t kHostFailure = static_cast<std::int32_t>(0x80004005u);

using ZAVStringOperatorsTest = zavtest::RecordedLibrary;

/// Raw operands in the three encodings, and an object and a wrapper, all holding "abc".
struct Operands {
    explicit Operands(RecordingHost& host)
        : utf8(rawText<unsigned char>("abc")), utf16(rawText<unsigned short>("abc")),
          utf32(rawText<std::uint32_t>("abc")), object(host.makeString(kUnicodeTypeUTF8, "abc")),
          wrapper(host.makeString(kUnicodeTypeUTF16, "abc"), 1) {}
    ~Operands() { object->Release(); }
    Operands(const Operands&) = delete;
    Operands& operator=(const Operands&) = delete;

    std::vector<unsigned char> utf8;
    std::vector<unsigned short> utf16;
    std::vector<std::uint32_t> utf32;
    IQRXString* object;
    ZAVString wrapper;
};

/// A member of this group run on a wrapper, with the host operation it makes.
struct Member {
    const char* name;
    const char* operation;
    std::function<void(ZAVString&)> call;
};

/// Every member of this group, each with the one host operation it calls.
std::vector<Member> allMembers(Operands& o) {
    return {
        {"Append UTF-8", "AppendUTF8", [&](ZAVString& s) { s.Append(o.utf8.data(), 3); }},
        {"Append UTF-16", "AppendUTF16", [&](ZAVString& s) { s.Append(o.utf16.data(), 3); }},
        {"Append UTF-32", "AppendUTF32", [&](ZAVString& s) { s.Append(o.utf32.data(), 3); }},
        {"Append object", "Append", [&](ZAVString& s) { s.Append(o.object); }},
        {"Compare UTF-8", "CompareUTF8", [&](ZAVString& s) { s.Compare(o.utf8.data(), 3, 1); }},
        {"Compare UTF-16", "CompareUTF16", [&](ZAVString& s) { s.Compare(o.utf16.data(), 3, 1); }},
        {"Compare UTF-32", "CompareUTF32", [&](ZAVString& s) { s.Compare(o.utf32.data(), 3, 1); }},
        {"Compare object", "Compare", [&](ZAVString& s) { s.Compare(o.object, 1); }},
        {"FindString object", "FindString", [&](ZAVString& s) { s.FindString(o.object, 0); }},
        {"FindString UTF-8", "FindStringUTF8", [&](ZAVString& s) { s.FindString(o.utf8.data(), 0); }},
        {"FindString UTF-16", "FindStringUTF16", [&](ZAVString& s) { s.FindString(o.utf16.data(), 0); }},
        {"FindString UTF-32", "FindStringUTF32", [&](ZAVString& s) { s.FindString(o.utf32.data(), 0); }},
        {"FindStringReverse object", "FindStringReverse",
         [&](ZAVString& s) { s.FindStringReverse(o.object, 0); }},
        {"FindStringReverse UTF-8", "FindStringReverseUTF8",
         [&](ZAVString& s) { s.FindStringReverse(o.utf8.data(), 0); }},
        {"FindStringReverse UTF-16", "FindStringReverseUTF16",
         [&](ZAVString& s) { s.FindStringReverse(o.utf16.data(), 0); }},
        {"FindStringReverse UTF-32", "FindStringReverseUTF32",
         [&](ZAVString& s) { s.FindStringReverse(o.utf32.data(), 0); }},
        {"+= UTF-8", "AppendUTF8", [&](ZAVString& s) { s += o.utf8.data(); }},
        {"+= UTF-16", "AppendUTF16", [&](ZAVString& s) { s += o.utf16.data(); }},
        {"+= UTF-32", "AppendUTF32", [&](ZAVString& s) { s += o.utf32.data(); }},
        {"+= object", "Append", [&](ZAVString& s) { s += o.object; }},
        {"+= wrapper", "Append", [&](ZAVString& s) { s += o.wrapper; }},
        {"== UTF-8", "CompareUTF8", [&](ZAVString& s) { (void)(s == o.utf8.data()); }},
        {"== UTF-16", "CompareUTF16", [&](ZAVString& s) { (void)(s == o.utf16.data()); }},
        {"== UTF-32", "CompareUTF32", [&](ZAVString& s) { (void)(s == o.utf32.data()); }},
        {"== object", "Compare", [&](ZAVString& s) { (void)(s == o.object); }},
        {"== wrapper", "Compare", [&](ZAVString& s) { (void)(s == o.wrapper); }},
        {"!= UTF-8", "CompareUTF8", [&](ZAVString& s) { (void)(s != o.utf8.data()); }},
        {"!= UTF-16", "CompareUTF16", [&](ZAVString& s) { (void)(s != o.utf16.data()); }},
        {"!= UTF-32", "CompareUTF32", [&](ZAVString& s) { (void)(s != o.utf32.data()); }},
        {"!= object", "Compare", [&](ZAVString& s) { (void)(s != o.object); }},
        {"!= wrapper", "Compare", [&](ZAVString& s) { (void)(s != o.wrapper); }},
        {"< UTF-8", "CompareUTF8", [&](ZAVString& s) { (void)(s < o.utf8.data()); }},
        {"< UTF-16", "CompareUTF16", [&](ZAVString& s) { (void)(s < o.utf16.data()); }},
        {"< UTF-32", "CompareUTF32", [&](ZAVString& s) { (void)(s < o.utf32.data()); }},
        {"< object", "Compare", [&](ZAVString& s) { (void)(s < o.object); }},
        {"< wrapper", "Compare", [&](ZAVString& s) { (void)(s < o.wrapper); }},
        {"> UTF-8", "CompareUTF8", [&](ZAVString& s) { (void)(s > o.utf8.data()); }},
        {"> UTF-16", "CompareUTF16", [&](ZAVString& s) { (void)(s > o.utf16.data()); }},
        {"> UTF-32", "CompareUTF32", [&](ZAVString& s) { (void)(s > o.utf32.data()); }},
        {"> object", "Compare", [&](ZAVString& s) { (void)(s > o.object); }},
        {"> wrapper", "Compare", [&](ZAVString& s) { (void)(s > o.wrapper); }},
    };
}

TEST_F(ZAVStringOperatorsTest, EveryMemberOnAWrapperWithoutAnObjectThrowsNoStringBeforeAnyHostCall) {
    Operands operands(host);
    for (const Member& member : allMembers(operands)) {
        SCOPED_TRACE(member.name);
        ZAVString empty;
        host.clearCalls();
        EXPECT_THROW_CODE(member.call(empty), ZAV_E_NOSTRING);
        EXPECT_EQ(host.operations(), Strings{});
        EXPECT_EQ(empty.IsEmpty(), 1) << "appending never creates an object";
    }
}

TEST_F(ZAVStringOperatorsTest, EveryMemberMakesItsOneHostCallOnTheHeldObject) {
    Operands operands(host);
    for (const Member& member : allMembers(operands)) {
        SCOPED_TRACE(member.name);
        ZAVString s = owning(kUnicodeTypeUTF8, "abc");
        host.clearCalls();
        member.call(s);
        ASSERT_EQ(host.operations(), Strings{member.operation});
        EXPECT_EQ(host.calls()[0].object, RecordingHost::id(s.InArg()));
    }
}

TEST_F(ZAVStringOperatorsTest, AWrapperOperandWithoutAnObjectThrowsNoStringAndIsNotCompared) {
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    const ZAVString empty;
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"+=", [&] { s += empty; }},         {"==", [&] { (void)(s == empty); }},
        {"!=", [&] { (void)(s != empty); }}, {"<", [&] { (void)(s < empty); }},
        {">", [&] { (void)(s > empty); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.clearCalls();
        EXPECT_THROW_CODE(c.call(), ZAV_E_NOSTRING);
        EXPECT_EQ(host.operations(), Strings{});
    }
    EXPECT_EQ(RecordingHost::text(s.InArg()), "abc");
}

TEST_F(ZAVStringOperatorsTest, AppendPassesTheCallersDataAndCountUnchanged) {
    const auto utf8 = rawText<unsigned char>("defgh");
    const auto utf16 = rawText<unsigned short>("defgh");
    const auto utf32 = rawText<std::uint32_t>("defgh");
    IQRXString* object = host.makeString(kUnicodeTypeUTF32, "ij");
    {
        ZAVString s = owning(kUnicodeTypeUTF8, "abc");
        host.clearCalls();
        ZAVString& self =
            s.Append(utf8.data(), 1).Append(utf16.data(), 2).Append(utf32.data(), 0).Append(object);
        EXPECT_EQ(&self, &s);
        ASSERT_EQ(host.operations(), (Strings{"AppendUTF8", "AppendUTF16", "AppendUTF32", "Append"}));
        EXPECT_EQ(host.calls()[0].data, utf8.data());
        EXPECT_EQ(host.calls()[0].count, 1u);
        EXPECT_EQ(host.calls()[1].data, utf16.data());
        EXPECT_EQ(host.calls()[1].count, 2u);
        EXPECT_EQ(host.calls()[2].count, 0u);
        EXPECT_EQ(host.calls()[3].other, RecordingHost::id(object));
        EXPECT_EQ(RecordingHost::text(s.InArg()), "abcddeij");
        EXPECT_EQ(RecordingHost::references(object), 1u);
    }
    object->Release();
}

TEST_F(ZAVStringOperatorsTest, AppendingOperatorsPassTheLengthPlusOne) {
    const struct {
        const char* text;
        std::uint32_t count;
    } cases[] = {{"", 1}, {"x", 2}, {"four", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ZAVString s = owning(kUnicodeTypeUTF8, "");
        const auto utf8 = rawText<unsigned char>(c.text);
        const auto utf16 = rawText<unsigned short>(c.text);
        const auto utf32 = rawText<std::uint32_t>(c.text);
        host.clearCalls();
        ZAVString& self = ((s += utf8.data()) += utf16.data()) += utf32.data();
        EXPECT_EQ(&self, &s);
        ASSERT_EQ(host.operations(), (Strings{"AppendUTF8", "AppendUTF16", "AppendUTF32"}));
        for (const RecordedCall& call : host.calls()) {
            SCOPED_TRACE(call.operation);
            EXPECT_EQ(call.count, c.count);
        }
        EXPECT_EQ(host.calls()[0].data, utf8.data());
        EXPECT_EQ(host.calls()[1].data, utf16.data());
        EXPECT_EQ(host.calls()[2].data, utf32.data());
        EXPECT_EQ(RecordingHost::text(s.InArg()), std::string(c.text) + c.text + c.text);
    }
}

TEST_F(ZAVStringOperatorsTest, AppendingAWrapperPassesItsObjectAndLeavesItAlone) {
    ZAVString s = owning(kUnicodeTypeUTF8, "left");
    ZAVString right = owning(kUnicodeTypeUTF16, "right");
    host.clearCalls();
    EXPECT_EQ(&(s += right), &s);
    ASSERT_EQ(host.operations(), Strings{"Append"});
    EXPECT_EQ(host.calls()[0].other, RecordingHost::id(right.InArg()));
    EXPECT_EQ(RecordingHost::text(s.InArg()), "leftright");
    EXPECT_EQ(RecordingHost::text(right.InArg()), "right");
    EXPECT_EQ(RecordingHost::references(right.InArg()), 1u);
}

TEST_F(ZAVStringOperatorsTest, CompareReturnsTheHostsResultUnchanged) {
    Operands o(host);
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    const std::int32_t results[] = {-7, 0, 9, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t result : results) {
        SCOPED_TRACE(result);
        host.setCompareResult(result);
        host.clearCalls();
        EXPECT_EQ(s.Compare(o.utf8.data(), 2, 0), result);
        EXPECT_EQ(s.Compare(o.utf16.data(), 3, 5), result);
        EXPECT_EQ(s.Compare(o.utf32.data(), 4, -3), result);
        EXPECT_EQ(s.Compare(o.object, 2), result);
        const std::vector<RecordedCall>& calls = host.calls();
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0].data, o.utf8.data());
        EXPECT_EQ(calls[0].count, 2u);
        EXPECT_EQ(calls[0].mode, 0);
        EXPECT_EQ(calls[1].data, o.utf16.data());
        EXPECT_EQ(calls[1].count, 3u);
        EXPECT_EQ(calls[1].mode, 5);
        EXPECT_EQ(calls[2].data, o.utf32.data());
        EXPECT_EQ(calls[2].count, 4u);
        EXPECT_EQ(calls[2].mode, -3);
        EXPECT_EQ(calls[3].other, RecordingHost::id(o.object));
        EXPECT_EQ(calls[3].mode, 2);
        for (const RecordedCall& call : calls) {
            EXPECT_EQ(call.preset, 0) << call.operation << ": the result is preset to 0";
        }
    }
}

TEST_F(ZAVStringOperatorsTest, CompareIsZeroWhenTheHostWritesNoResult) {
    Operands o(host);
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    EXPECT_EQ(s.Compare(o.object, 1), 0);
    EXPECT_EQ(s == o.object, 1);
}

TEST_F(ZAVStringOperatorsTest, SearchesPresetMinusOnePassTheLengthAndReturnThePosition) {
    const struct {
        const char* text;
        std::uint32_t count;
    } texts[] = {{"", 0}, {"b", 1}, {"abc", 3}};
    ZAVString s = owning(kUnicodeTypeUTF8, "abcabc");
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        const auto utf8 = rawText<unsigned char>(t.text);
        const auto utf16 = rawText<unsigned short>(t.text);
        const auto utf32 = rawText<std::uint32_t>(t.text);
        const struct {
            const char* operation;
            std::function<std::int32_t()> find;
            const void* data;
        } forms[] = {
            {"FindStringUTF8", [&] { return s.FindString(utf8.data(), 4); }, utf8.data()},
            {"FindStringUTF16", [&] { return s.FindString(utf16.data(), 4); }, utf16.data()},
            {"FindStringUTF32", [&] { return s.FindString(utf32.data(), 4); }, utf32.data()},
            {"FindStringReverseUTF8", [&] { return s.FindStringReverse(utf8.data(), 4); }, utf8.data()},
            {"FindStringReverseUTF16", [&] { return s.FindStringReverse(utf16.data(), 4); }, utf16.data()},
            {"FindStringReverseUTF32", [&] { return s.FindStringReverse(utf32.data(), 4); }, utf32.data()},
        };
        for (const auto& form : forms) {
            SCOPED_TRACE(form.operation);
            host.setFoundPosition(12345);
            host.clearCalls();
            EXPECT_EQ(form.find(), 12345);
            ASSERT_EQ(host.operations(), Strings{form.operation});
            const RecordedCall& call = host.calls()[0];
            EXPECT_EQ(call.data, form.data);
            EXPECT_EQ(call.count, t.count) << "searches pass the length without the terminating zero";
            EXPECT_EQ(call.start, 4);
            EXPECT_EQ(call.preset, -1);
        }
    }
}

TEST_F(ZAVStringOperatorsTest, SearchesForAnObjectPassItAndTheStart) {
    Operands o(host);
    ZAVString s = owning(kUnicodeTypeUTF8, "abcabc");
    host.setFoundPosition(3);
    EXPECT_EQ(s.FindString(o.object, 2), 3);
    EXPECT_EQ(s.FindStringReverse(o.object, -5), 3);
    ASSERT_EQ(host.operations(), (Strings{"FindString", "FindStringReverse"}));
    EXPECT_EQ(host.calls()[0].other, RecordingHost::id(o.object));
    EXPECT_EQ(host.calls()[0].start, 2);
    EXPECT_EQ(host.calls()[0].preset, -1);
    EXPECT_EQ(host.calls()[1].other, RecordingHost::id(o.object));
    EXPECT_EQ(host.calls()[1].start, -5);
    EXPECT_EQ(host.calls()[1].preset, -1);
}

TEST_F(ZAVStringOperatorsTest, SearchThatFindsNothingReturnsMinusOneWhenTheHostWritesNoPosition) {
    Operands o(host);
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    EXPECT_EQ(s.FindString(o.utf8.data(), 0), -1);
    EXPECT_EQ(s.FindString(o.object, 0), -1);
    EXPECT_EQ(s.FindStringReverse(o.utf32.data(), 0), -1);
    EXPECT_EQ(s.FindStringReverse(o.object, 0), -1);
}

TEST_F(ZAVStringOperatorsTest, ComparisonOperatorsReduceTheHostsResultByItsSign) {
    Operands o(host);
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    // The right operands, in the order of the switch cases below.
    const struct {
        const char* name;
        const char* operation;
        std::uint32_t count; // 0 for an object operand
    } operands[] = {
        {"UTF-8", "CompareUTF8", 4}, {"UTF-16", "CompareUTF16", 4}, {"UTF-32", "CompareUTF32", 4},
        {"object", "Compare", 0},    {"wrapper", "Compare", 0},
    };
    const std::int32_t results[] = {std::numeric_limits<std::int32_t>::min(), -7, -1, 0, 1, 9,
                                    std::numeric_limits<std::int32_t>::max()};
    // Each operator with each right operand; the oracle is the sign of the host's result.
    using Operator = std::function<std::int32_t(std::size_t)>;
    const std::vector<std::pair<const char*, Operator>> operators = {
        {"==",
         [&](std::size_t i) -> std::int32_t {
             switch (i) {
             case 0:
                 return s == o.utf8.data();
             case 1:
                 return s == o.utf16.data();
             case 2:
                 return s == o.utf32.data();
             case 3:
                 return s == o.object;
             default:
                 return s == o.wrapper;
             }
         }},
        {"!=",
         [&](std::size_t i) -> std::int32_t {
             switch (i) {
             case 0:
                 return s != o.utf8.data();
             case 1:
                 return s != o.utf16.data();
             case 2:
                 return s != o.utf32.data();
             case 3:
                 return s != o.object;
             default:
                 return s != o.wrapper;
             }
         }},
        {"<",
         [&](std::size_t i) -> std::int32_t {
             switch (i) {
             case 0:
                 return s < o.utf8.data();
             case 1:
                 return s < o.utf16.data();
             case 2:
                 return s < o.utf32.data();
             case 3:
                 return s < o.object;
             default:
                 return s < o.wrapper;
             }
         }},
        {">",
         [&](std::size_t i) -> std::int32_t {
             switch (i) {
             case 0:
                 return s > o.utf8.data();
             case 1:
                 return s > o.utf16.data();
             case 2:
                 return s > o.utf32.data();
             case 3:
                 return s > o.object;
             default:
                 return s > o.wrapper;
             }
         }},
    };
    for (const std::int32_t result : results) {
        const std::int32_t expected[] = {result == 0, result != 0, result<0, result> 0};
        host.setCompareResult(result);
        for (std::size_t op = 0; op < operators.size(); ++op) {
            for (std::size_t i = 0; i < std::size(operands); ++i) {
                SCOPED_TRACE(std::string("host result ") + std::to_string(result) + ", operator " +
                             operators[op].first + ", right operand " + operands[i].name);
                host.clearCalls();
                EXPECT_EQ(operators[op].second(i), expected[op]);
                ASSERT_EQ(host.operations(), Strings{operands[i].operation});
                const RecordedCall& call = host.calls()[0];
                EXPECT_EQ(call.mode, 1);
                EXPECT_EQ(call.preset, 0);
                if (operands[i].count != 0) {
                    EXPECT_EQ(call.count, operands[i].count) << "the length plus one";
                }
            }
        }
    }
}

TEST_F(ZAVStringOperatorsTest, ComparisonOperatorsWithEmptyRawTextPassCountOne) {
    ZAVString s = owning(kUnicodeTypeUTF8, "abc");
    const auto utf8 = rawText<unsigned char>("");
    const auto utf16 = rawText<unsigned short>("");
    const auto utf32 = rawText<std::uint32_t>("");
    (void)(s < utf8.data());
    (void)(s > utf16.data());
    (void)(s != utf32.data());
    ASSERT_EQ(host.operations(), (Strings{"CompareUTF8", "CompareUTF16", "CompareUTF32"}));
    for (const RecordedCall& call : host.calls()) {
        SCOPED_TRACE(call.operation);
        EXPECT_EQ(call.count, 1u);
    }
}

TEST_F(ZAVStringOperatorsTest, EveryHostFailureReachesTheCallerUnchanged) {
    Operands operands(host);
    const std::int32_t codes[] = {-1, kHostFailure, std::numeric_limits<std::int32_t>::min()};
    for (const Member& member : allMembers(operands)) {
        for (const std::int32_t code : codes) {
            SCOPED_TRACE(std::string(member.name) + " failing with " + zavtest::codeName(code));
            ZAVString s = owning(kUnicodeTypeUTF8, "abc");
            IQRXString* held = s.InArg();
            host.setCompareResult(-4);
            host.setFoundPosition(2);
            host.setResult(member.operation, code);
            EXPECT_THROW_CODE(member.call(s), code);
            EXPECT_EQ(s.InArg(), held) << "the wrapper keeps its object";
            // A success code above zero is no failure.
            host.setResult(member.operation, 3);
            member.call(s);
            host.clearResults();
        }
    }
}

/// The seven concatenations, with a left wrapper holding "left" in UTF-16, a right wrapper holding "right" in
/// UTF-32, and raw text "raw" on the other side.
struct Concatenation {
    const char* name;
    std::function<ZAVString(const ZAVString& left, const ZAVString& right)> join;
    Strings operations;           ///< the host calls, in order
    const char* countedOperation; ///< the call that takes the raw text, or null
    _qrxUnicodeType resultType;
    const char* text;
};

const std::vector<unsigned char> kRaw8 = rawText<unsigned char>("raw");
const std::vector<unsigned short> kRaw16 = rawText<unsigned short>("raw");
const std::vector<std::uint32_t> kRaw32 = rawText<std::uint32_t>("raw");

const Strings kWrapperLeft = {"GetUnicodeType", "Duplicate", "Append",
                              "GetUnicodeType", "Duplicate", "Release"};

const std::vector<Concatenation> kConcatenations = {
    {"wrapper + wrapper", [](const ZAVString& l, const ZAVString& r) { return l + r; }, kWrapperLeft, nullptr,
     kUnicodeTypeUTF16, "leftright"},
    {"UTF-8 + wrapper",
     [](const ZAVString&, const ZAVString& r) { return kRaw8.data() + r; },
     {"CreateInstance", "AssignUTF8", "Append", "GetUnicodeType", "Duplicate", "Release"},
     "AssignUTF8",
     kUnicodeTypeUTF8,
     "rawright"},
    {"UTF-16 + wrapper",
     [](const ZAVString&, const ZAVString& r) { return kRaw16.data() + r; },
     {"CreateInstance", "AssignUTF16", "Append", "GetUnicodeType", "Duplicate", "Release"},
     "AssignUTF16",
     kUnicodeTypeUTF16,
     "rawright"},
    {"UTF-32 + wrapper",
     [](const ZAVString&, const ZAVString& r) { return kRaw32.data() + r; },
     {"CreateInstance", "AssignUTF32", "Append", "GetUnicodeType", "Duplicate", "Release"},
     "AssignUTF32",
     kUnicodeTypeUTF32,
     "rawright"},
    {"wrapper + UTF-8",
     [](const ZAVString& l, const ZAVString&) { return l + kRaw8.data(); },
     {"GetUnicodeType", "Duplicate", "AppendUTF8", "GetUnicodeType", "Duplicate", "Release"},
     "AppendUTF8",
     kUnicodeTypeUTF16,
     "leftraw"},
    {"wrapper + UTF-16",
     [](const ZAVString& l, const ZAVString&) { return l + kRaw16.data(); },
     {"GetUnicodeType", "Duplicate", "AppendUTF16", "GetUnicodeType", "Duplicate", "Release"},
     "AppendUTF16",
     kUnicodeTypeUTF16,
     "leftraw"},
    {"wrapper + UTF-32",
     [](const ZAVString& l, const ZAVString&) { return l + kRaw32.data(); },
     {"GetUnicodeType", "Duplicate", "AppendUTF32", "GetUnicodeType", "Duplicate", "Release"},
     "AppendUTF32",
     kUnicodeTypeUTF16,
     "leftraw"},
};

bool hasWrapperOnTheLeft(const Concatenation& c) {
    return c.operations.front() != "CreateInstance";
}
bool hasWrapperOnTheRight(const Concatenation& c) {
    return !hasWrapperOnTheLeft(c) || c.countedOperation == nullptr;
}

TEST_F(ZAVStringOperatorsTest, ConcatenationMakesANewObjectAndLeavesBothOperandsAlone) {
    for (const Concatenation& c : kConcatenations) {
        SCOPED_TRACE(c.name);
        ZAVString left = owning(kUnicodeTypeUTF16, "left");
        ZAVString right = owning(kUnicodeTypeUTF32, "right");
        host.clearCalls();
        ZAVString result = c.join(left, right);
        ASSERT_EQ(host.operations(), c.operations);
        // The temporary is the object made by the second call; the result duplicates it and it is released.
        const std::vector<RecordedCall> duplicates = host.callsOf("Duplicate");
        const int temporary = host.calls()[2].object;
        EXPECT_EQ(duplicates.back().object, temporary);
        EXPECT_EQ(duplicates.back().type, RecordingHost::type(result.InArg()));
        EXPECT_EQ(host.calls().back().object, temporary);
        if (hasWrapperOnTheLeft(c)) {
            EXPECT_EQ(duplicates.front().object, RecordingHost::id(left.InArg()));
            EXPECT_EQ(duplicates.front().type, kUnicodeTypeUTF16);
        }
        if (c.countedOperation != nullptr) {
            EXPECT_EQ(host.callsOf(c.countedOperation)[0].count, 4u) << "the length plus one";
        } else {
            EXPECT_EQ(host.callsOf("Append")[0].other, RecordingHost::id(right.InArg()));
        }

        EXPECT_NE(result.InArg(), left.InArg());
        EXPECT_NE(result.InArg(), right.InArg());
        EXPECT_NE(RecordingHost::id(result.InArg()), temporary);
        EXPECT_EQ(RecordingHost::text(result.InArg()), c.text);
        EXPECT_EQ(RecordingHost::type(result.InArg()), c.resultType);
        EXPECT_EQ(RecordingHost::references(result.InArg()), 1u);
        EXPECT_EQ(RecordingHost::text(left.InArg()), "left");
        EXPECT_EQ(RecordingHost::text(right.InArg()), "right");
        EXPECT_EQ(RecordingHost::references(left.InArg()), 1u);
        EXPECT_EQ(RecordingHost::references(right.InArg()), 1u);
        EXPECT_EQ(host.liveStrings(), 3u);
    }
}

TEST_F(ZAVStringOperatorsTest, ConcatenationBeforeStartUpWorksOnlyWithAWrapperOnTheLeft) {
    ZAVString left = owning(kUnicodeTypeUTF16, "left");
    ZAVString right = owning(kUnicodeTypeUTF32, "right");
    gpStringFactory = nullptr;
    for (const Concatenation& c : kConcatenations) {
        SCOPED_TRACE(c.name);
        host.clearCalls();
        if (hasWrapperOnTheLeft(c)) {
            EXPECT_EQ(RecordingHost::text(c.join(left, right).InArg()), c.text);
        } else {
            EXPECT_THROW_CODE(c.join(left, right), ZAV_E_NOSTRING);
            EXPECT_EQ(host.operations(), Strings{});
        }
    }
}

TEST_F(ZAVStringOperatorsTest, ConcatenationWithAnOperandWithoutAnObjectThrowsNoString) {
    ZAVString left = owning(kUnicodeTypeUTF16, "left");
    ZAVString right = owning(kUnicodeTypeUTF32, "right");
    const ZAVString empty;
    for (const Concatenation& c : kConcatenations) {
        SCOPED_TRACE(c.name);
        if (hasWrapperOnTheLeft(c)) {
            host.clearCalls();
            EXPECT_THROW_CODE(c.join(empty, right), ZAV_E_NOSTRING);
            EXPECT_EQ(host.operations(), Strings{}) << "the copy of the left operand throws first";
        }
        if (hasWrapperOnTheRight(c)) {
            EXPECT_THROW_CODE(c.join(left, empty), ZAV_E_NOSTRING);
            EXPECT_EQ(host.liveStrings(), 2u) << "the temporary is released";
        }
    }
    EXPECT_EQ(RecordingHost::text(left.InArg()), "left");
}

TEST_F(ZAVStringOperatorsTest, ConcatenationThatFailsReleasesItsTemporaryAndMakesNoResult) {
    const struct {
        std::size_t concatenation;
        const char* failing;
    } cases[] = {
        {0, "Duplicate"},      {0, "Append"},     {1, "Duplicate"},   {1, "Append"},      {2, "AssignUTF16"},
        {3, "CreateInstance"}, {4, "AppendUTF8"}, {5, "AppendUTF16"}, {6, "AppendUTF32"},
    };
    for (const auto& f : cases) {
        const Concatenation& c = kConcatenations[f.concatenation];
        SCOPED_TRACE(std::string(c.name) + " with " + f.failing + " failing");
        ZAVString left = owning(kUnicodeTypeUTF16, "left");
        ZAVString right = owning(kUnicodeTypeUTF32, "right");
        host.setResult(f.failing, kHostFailure);
        EXPECT_THROW_CODE(c.join(left, right), kHostFailure);
        host.clearResults();
        EXPECT_EQ(host.liveStrings(), 2u);
        EXPECT_EQ(RecordingHost::text(left.InArg()), "left");
        EXPECT_EQ(RecordingHost::text(right.InArg()), "right");
    }
}

TEST_F(ZAVStringOperatorsTest, NullRawTextThrowsInvalidArgAndLeavesNoTemporary) {
    const unsigned char* null8 = nullptr;
    const unsigned short* null16 = nullptr;
    const std::uint32_t* null32 = nullptr;
    ZAVString s = owning(kUnicodeTypeUTF8, "held");
    const struct {
        const char* name;
        std::function<void()> call;
        bool copiesFirst = false; ///< the left operand is copied before the right text is measured
    } cases[] = {
        {"FindString UTF-8", [&] { (void)s.FindString(null8, 0); }},
        {"FindString UTF-16", [&] { (void)s.FindString(null16, 0); }},
        {"FindString UTF-32", [&] { (void)s.FindString(null32, 0); }},
        {"FindStringReverse UTF-8", [&] { (void)s.FindStringReverse(null8, 0); }},
        {"FindStringReverse UTF-16", [&] { (void)s.FindStringReverse(null16, 0); }},
        {"FindStringReverse UTF-32", [&] { (void)s.FindStringReverse(null32, 0); }},
        {"+= UTF-8", [&] { s += null8; }},
        {"+= UTF-16", [&] { s += null16; }},
        {"+= UTF-32", [&] { s += null32; }},
        {"== UTF-8", [&] { (void)(s == null8); }},
        {"!= UTF-16", [&] { (void)(s != null16); }},
        {"< UTF-32", [&] { (void)(s < null32); }},
        {"> UTF-8", [&] { (void)(s > null8); }},
        {"UTF-8 + wrapper", [&] { (void)(null8 + s); }},
        {"wrapper + UTF-32", [&] { (void)(s + null32); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.clearCalls();
        EXPECT_THROW_CODE(c.call(), E_INVALIDARG);
        if (!c.copiesFirst) {
            EXPECT_EQ(host.operations(), Strings{});
        }
        EXPECT_EQ(host.liveStrings(), 1u) << "no temporary is left behind";
    }
    EXPECT_EQ(RecordingHost::text(s.InArg()), "held");
}

} // namespace
