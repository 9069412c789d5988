// SPDX-License-Identifier: Apache-2.0
// ZAVString under host failures: every member and operator with each of its host calls failing in turn.
#include "FaultHost.h"
#include "OperationName.h"
#include "ZAVString.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace zavtest;
using UTIL::ZAVString;

const unsigned char kText8[] = {'a', 'b', 'c', 0};
const unsigned short kText16[] = {'a', 'b', 'c', 0};
const std::uint32_t kText32[] = {'a', 'b', 'c', 0};
const unsigned char kOther8[] = {'b', 0};
const unsigned short kOther16[] = {'b', 0};
const std::uint32_t kOther32[] = {'b', 0};

/// One swept operation: its label, the operation (it calls fault::rearm() where a setup of its own ends),
/// and what it gives for a failing call and for a creation that succeeds without an object.
struct Case {
    const char* name;
    std::function<void()> operation;
    fault::Outcome outcome = {};
    /// A creation that succeeds without an object: lazy creation reports it as ZAV_E_NOSTRING.
    fault::Outcome nullOutcome = {{}, true, {{"CreateInstance", ZAV_E_NOSTRING}}};
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

/// Each operation of a table is a test of its own; the library's string class object comes from the
/// fault-injecting host for its duration.
class FaultInjectionStringTest : public fault::StringClassTest, public testing::WithParamInterface<Case> {
protected:
    /// Sweeps the operation twice: every counted call failing in turn, then every creation call succeeding
    /// without an object.
    void sweepBoth() {
        const Case& each = GetParam();
        fault::sweep(each.name, each.operation, each.outcome);
        fault::sweep(each.name, each.operation, each.nullOutcome);
    }
};

const Case kConstruction[] = {
    {"ZAVString(const unsigned char*)", [] { ZAVString s(kText8); }},
    {"ZAVString(const unsigned short*)", [] { ZAVString s(kText16); }},
    {"ZAVString(const std::uint32_t*)", [] { ZAVString s(kText32); }},
    {"ZAVString(type, IQRXString*) sharing",
     [] {
         ZAVString source(fault::hostString(kUnicodeTypeUTF8, "abc"), 1);
         fault::rearm();
         ZAVString s(kUnicodeTypeUTF8, source.InArg());
     }},
    {"ZAVString(type, IQRXString*) converting",
     [] {
         ZAVString source(fault::hostString(kUnicodeTypeUTF8, "abc"), 1);
         fault::rearm();
         ZAVString s(kUnicodeTypeUTF16, source.InArg());
     }},
    {"ZAVString(const ZAVString&)",
     [] {
         ZAVString source(kText8);
         fault::rearm();
         ZAVString s(source);
     }},
    {"CreateString",
     [] {
         IQRXString* string = nullptr;
         ZAVString::CreateString(&string);
         ZAVString owner(string, 1);
     },
     {},
     // CreateString hands on what CreateInstance gave, an empty slot included.
     {{}, true, {{"CreateInstance", 0}}}},
};

class Construction : public FaultInjectionStringTest {};
TEST_P(Construction, ReportsEveryHostFailureAndLeaksNothing) {
    sweepBoth();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionString, Construction, testing::ValuesIn(kConstruction),
                         OperationName());

const Case kAssignment[] = {
    {"Assign(UTF-8) on an empty wrapper", [] { ZAVString().Assign(kUnicodeTypeUTF16, kText8, 4); }},
    {"Assign(UTF-16) on an empty wrapper", [] { ZAVString().Assign(kUnicodeTypeUTF32, kText16, 4); }},
    {"Assign(UTF-32) on an empty wrapper", [] { ZAVString().Assign(kUnicodeTypeUTF8, kText32, 4); }},
    {"Assign(IQRXString*)",
     [] {
         ZAVString source(kText16);
         ZAVString s(kText8);
         fault::rearm();
         s.Assign(kUnicodeTypeUTF8, source.InArg());
     }},
    {"operator=(const unsigned char*)",
     [] {
         ZAVString s;
         s = kText8;
     }},
    {"operator=(const unsigned short*)",
     [] {
         ZAVString s(kText8);
         fault::rearm();
         s = kText16;
     }},
    {"operator=(const std::uint32_t*)",
     [] {
         ZAVString s;
         s = kText32;
     }},
    {"operator=(IQRXString*)",
     [] {
         ZAVString source(kText32);
         ZAVString s;
         fault::rearm();
         s = source.InArg();
     }},
    {"operator=(const ZAVString&)",
     [] {
         ZAVString source(kText16);
         ZAVString s;
         fault::rearm();
         s = source;
     }},
};

class Assignment : public FaultInjectionStringTest {};
TEST_P(Assignment, ReportsEveryHostFailureAndLeaksNothing) {
    sweepBoth();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionString, Assignment, testing::ValuesIn(kAssignment), OperationName());

/// `member` run on a string holding "abc", made before the count starts.
std::function<void()> onAbc(std::function<void(ZAVString&)> member) {
    return [member] {
        ZAVString s(kText8);
        fault::rearm();
        member(s);
    };
}

const Case kConversionAndAccess[] = {
    {"ConvertTo", onAbc([](ZAVString& s) { s.ConvertTo(kUnicodeTypeUTF32); })},
    {"ToUpper", onAbc([](ZAVString& s) { s.ToUpper(); })},
    {"ToLower", onAbc([](ZAVString& s) { s.ToLower(); })},
    {"GetUTF8String", onAbc([](ZAVString& s) { s.GetUTF8String(); })},
    {"GetUTF16String", onAbc([](ZAVString& s) { s.GetUTF16String(); })},
    {"GetUTF32String", onAbc([](ZAVString& s) { s.GetUTF32String(); })},
    {"GetWCHARString", onAbc([](ZAVString& s) { s.GetWCHARString(); })},
    {"GetByteCount", onAbc([](ZAVString& s) { s.GetByteCount(); })},
    {"GetCodePointCount", onAbc([](ZAVString& s) { s.GetCodePointCount(); })},
    {"GetNumCharacters", onAbc([](ZAVString& s) { s.GetNumCharacters(); })},
    {"GetUnicodeType", onAbc([](ZAVString& s) { s.GetUnicodeType(); })},
    {"IsEmpty", onAbc([](ZAVString& s) { s.IsEmpty(); })},
    {"Clear", onAbc([](ZAVString& s) { s.Clear(); }), {{"Clear"}}}, // the host result is not looked at
    {"InArg", onAbc([](ZAVString& s) { s.InArg(); })},
    {"OutArg", onAbc([](ZAVString& s) { s.OutArg(); })},
    {"GetCharacter(UTF-8)", onAbc([](ZAVString& s) {
         unsigned char buffer[4] = {};
         std::uint32_t count = sizeof buffer;
         s.GetCharacter(1, buffer, &count);
     })},
    {"SetCharacter(UTF-8)", onAbc([](ZAVString& s) {
         unsigned char buffer[] = {'x'};
         s.SetCharacter(1, buffer, 1);
     })},
    {"GetCharacter(UTF-16)", onAbc([](ZAVString& s) {
         unsigned short buffer[2] = {};
         std::uint32_t count = 2;
         s.GetCharacter(1, buffer, &count);
     })},
    {"SetCharacter(UTF-16)", onAbc([](ZAVString& s) {
         unsigned short buffer[] = {'x'};
         s.SetCharacter(1, buffer, 1);
     })},
    {"GetCharacter(UTF-32)", onAbc([](ZAVString& s) {
         std::uint32_t character = 0;
         s.GetCharacter(1, &character);
     })},
    {"SetCharacter(UTF-32)", onAbc([](ZAVString& s) { s.SetCharacter(1, std::uint32_t{'x'}); })},
    {"SetExternalBuffer", onAbc([](ZAVString& s) {
         static unsigned char buffer[64];
         s.SetExternalBuffer(kUnicodeTypeUTF16, buffer, sizeof buffer);
     })},
    {"RemoveExternalBuffer",
     [] {
         static unsigned char buffer[64];
         ZAVString s(kText8);
         s.SetExternalBuffer(kUnicodeTypeUTF8, buffer, sizeof buffer);
         fault::rearm();
         unsigned char* given = nullptr;
         s.RemoveExternalBuffer(&given);
     }},
};

class ConversionAndAccess : public FaultInjectionStringTest {};
TEST_P(ConversionAndAccess, ReportEveryHostFailure) {
    sweepBoth();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionString, ConversionAndAccess, testing::ValuesIn(kConversionAndAccess),
                         OperationName());

/// `member` run on a string holding "abc" beside another string alive, both made before the count starts.
std::function<void()> onAbcBesideOther(std::function<void(ZAVString&)> member) {
    return [member] {
        ZAVString other(kOther16);
        ZAVString s(kText8);
        fault::rearm();
        member(s);
    };
}

const Case kAppending[] = {
    {"Append(UTF-8)", onAbcBesideOther([](ZAVString& s) { s.Append(kOther8, 2); })},
    {"Append(UTF-16)", onAbcBesideOther([](ZAVString& s) { s.Append(kOther16, 2); })},
    {"Append(UTF-32)", onAbcBesideOther([](ZAVString& s) { s.Append(kOther32, 2); })},
    {"operator+=(const unsigned char*)", onAbcBesideOther([](ZAVString& s) { s += kOther8; })},
    {"operator+=(const unsigned short*)", onAbcBesideOther([](ZAVString& s) { s += kOther16; })},
    {"operator+=(const std::uint32_t*)", onAbcBesideOther([](ZAVString& s) { s += kOther32; })},
    {"Append(IQRXString*)",
     [] {
         ZAVString source(kOther32);
         ZAVString s(kText8);
         fault::rearm();
         s.Append(source.InArg());
     }},
    {"operator+=(IQRXString*)",
     [] {
         ZAVString source(kOther8);
         ZAVString s(kText16);
         fault::rearm();
         s += source.InArg();
     }},
    {"operator+=(const ZAVString&)",
     [] {
         ZAVString source(kOther8);
         ZAVString s(kText32);
         fault::rearm();
         s += source;
     }},
};

class Appending : public FaultInjectionStringTest {};
TEST_P(Appending, ReportsEveryHostFailure) {
    sweepBoth();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionString, Appending, testing::ValuesIn(kAppending), OperationName());

/// `member` run on a string holding "abc" and another holding "b", made before the count starts.
std::function<void()> withOther(std::function<void(ZAVString&, ZAVString&)> member) {
    return [member] {
        ZAVString other(kOther16);
        ZAVString s(kText8);
        fault::rearm();
        member(s, other);
    };
}

const Case kComparisonAndSearch[] = {
    {"Compare(UTF-8)", withOther([](ZAVString& s, ZAVString&) { s.Compare(kOther8, 2, 1); })},
    {"Compare(UTF-16)", withOther([](ZAVString& s, ZAVString&) { s.Compare(kOther16, 2, 1); })},
    {"Compare(UTF-32)", withOther([](ZAVString& s, ZAVString&) { s.Compare(kOther32, 2, 1); })},
    {"Compare(IQRXString*)", withOther([](ZAVString& s, ZAVString& o) { s.Compare(o.InArg(), 1); })},
    {"FindString(IQRXString*)", withOther([](ZAVString& s, ZAVString& o) { s.FindString(o.InArg(), 0); })},
    {"FindString(UTF-8)", withOther([](ZAVString& s, ZAVString&) { s.FindString(kOther8, 0); })},
    {"FindString(UTF-16)", withOther([](ZAVString& s, ZAVString&) { s.FindString(kOther16, 0); })},
    {"FindString(UTF-32)", withOther([](ZAVString& s, ZAVString&) { s.FindString(kOther32, 0); })},
    {"FindStringReverse(IQRXString*)",
     withOther([](ZAVString& s, ZAVString& o) { s.FindStringReverse(o.InArg(), 2); })},
    {"FindStringReverse(UTF-8)",
     withOther([](ZAVString& s, ZAVString&) { s.FindStringReverse(kOther8, 2); })},
    {"FindStringReverse(UTF-16)",
     withOther([](ZAVString& s, ZAVString&) { s.FindStringReverse(kOther16, 2); })},
    {"FindStringReverse(UTF-32)",
     withOther([](ZAVString& s, ZAVString&) { s.FindStringReverse(kOther32, 2); })},
    {"operator==(const unsigned char*)", withOther([](ZAVString& s, ZAVString&) { (void)(s == kOther8); })},
    {"operator==(const unsigned short*)", withOther([](ZAVString& s, ZAVString&) { (void)(s == kOther16); })},
    {"operator==(const std::uint32_t*)", withOther([](ZAVString& s, ZAVString&) { (void)(s == kOther32); })},
    {"operator==(IQRXString*)", withOther([](ZAVString& s, ZAVString& o) { (void)(s == o.InArg()); })},
    {"operator==(const ZAVString&)", withOther([](ZAVString& s, ZAVString& o) { (void)(s == o); })},
    {"operator!=(const unsigned char*)", withOther([](ZAVString& s, ZAVString&) { (void)(s != kOther8); })},
    {"operator!=(const unsigned short*)", withOther([](ZAVString& s, ZAVString&) { (void)(s != kOther16); })},
    {"operator!=(const std::uint32_t*)", withOther([](ZAVString& s, ZAVString&) { (void)(s != kOther32); })},
    {"operator!=(IQRXString*)", withOther([](ZAVString& s, ZAVString& o) { (void)(s != o.InArg()); })},
    {"operator!=(const ZAVString&)", withOther([](ZAVString& s, ZAVString& o) { (void)(s != o); })},
    {"operator<(const unsigned char*)", withOther([](ZAVString& s, ZAVString&) { (void)(s < kOther8); })},
    {"operator<(const unsigned short*)", withOther([](ZAVString& s, ZAVString&) { (void)(s < kOther16); })},
    {"operator<(const std::uint32_t*)", withOther([](ZAVString& s, ZAVString&) { (void)(s < kOther32); })},
    {"operator<(IQRXString*)", withOther([](ZAVString& s, ZAVString& o) { (void)(s < o.InArg()); })},
    {"operator<(const ZAVString&)", withOther([](ZAVString& s, ZAVString& o) { (void)(s < o); })},
    {"operator>(const unsigned char*)", withOther([](ZAVString& s, ZAVString&) { (void)(s > kOther8); })},
    {"operator>(const unsigned short*)", withOther([](ZAVString& s, ZAVString&) { (void)(s > kOther16); })},
    {"operator>(const std::uint32_t*)", withOther([](ZAVString& s, ZAVString&) { (void)(s > kOther32); })},
    {"operator>(IQRXString*)", withOther([](ZAVString& s, ZAVString& o) { (void)(s > o.InArg()); })},
    {"operator>(const ZAVString&)", withOther([](ZAVString& s, ZAVString& o) { (void)(s > o); })},
};

class ComparisonAndSearch : public FaultInjectionStringTest {};
TEST_P(ComparisonAndSearch, ReportEveryHostFailure) {
    sweepBoth();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionString, ComparisonAndSearch, testing::ValuesIn(kComparisonAndSearch),
                         OperationName());

/// `join` run on the operands "abc" and "b", made before the count starts.
std::function<void()> withOperands(std::function<void(ZAVString&, ZAVString&)> join) {
    return [join] {
        ZAVString left(kText8);
        ZAVString right(kOther16);
        fault::rearm();
        join(left, right);
    };
}

const Case kConcatenation[] = {
    {"operator+(ZAVString, ZAVString)",
     withOperands([](ZAVString& l, ZAVString& r) { ZAVString j = l + r; })},
    {"operator+(const unsigned char*, ZAVString)",
     withOperands([](ZAVString&, ZAVString& r) { ZAVString j = kText8 + r; })},
    {"operator+(const unsigned short*, ZAVString)",
     withOperands([](ZAVString&, ZAVString& r) { ZAVString j = kText16 + r; })},
    {"operator+(const std::uint32_t*, ZAVString)",
     withOperands([](ZAVString&, ZAVString& r) { ZAVString j = kText32 + r; })},
    {"operator+(ZAVString, const unsigned char*)",
     withOperands([](ZAVString& l, ZAVString&) { ZAVString j = l + kOther8; })},
    {"operator+(ZAVString, const unsigned short*)",
     withOperands([](ZAVString& l, ZAVString&) { ZAVString j = l + kOther16; })},
    {"operator+(ZAVString, const std::uint32_t*)",
     withOperands([](ZAVString& l, ZAVString&) { ZAVString j = l + kOther32; })},
};

class Concatenation : public FaultInjectionStringTest {};
TEST_P(Concatenation, ReportsEveryHostFailureAndLeaksNothing) {
    sweepBoth();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionString, Concatenation, testing::ValuesIn(kConcatenation),
                         OperationName());

} // namespace
