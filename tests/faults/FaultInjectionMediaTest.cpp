// SPDX-License-Identifier: Apache-2.0
// The media and path conversions under host failures: each of their host calls failing in turn.
#include "FaultHost.h"
#include "OperationName.h"
#include "ZAVMedia.h"
#include "ZAVString.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

namespace {

using namespace zavtest;

/// One conversion swept on text of one encoding.
struct Case {
    const char* name;
    _qrxUnicodeType type;
    std::int32_t (*function)(IQRXString*, IQRXString**) = nullptr; ///< a path function; null for the stamp
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

/// Each conversion and text type is a test of its own; the library's string class object comes from the
/// fault-injecting host for its duration.
class FaultInjectionMediaTest : public fault::StringClassTest, public testing::WithParamInterface<Case> {};

const Case kTimeStampTexts[] = {
    {"ConvertTimeString(UTF-8 text)", kUnicodeTypeUTF8},
    {"ConvertTimeString(UTF-16 text)", kUnicodeTypeUTF16},
    {"ConvertTimeString(UTF-32 text)", kUnicodeTypeUTF32},
    {"ConvertTimeString(WCHAR text)", kUnicodeTypeWCHAR},
};

class TimeStampText : public FaultInjectionMediaTest {};
TEST_P(TimeStampText, ReturnsTheFailedCodeAndLeavesTheStampAlone) {
    const Case& c = GetParam();
    fault::sweep(c.name, [&] {
        UTIL::ZAVString text(fault::hostString(c.type, "2004-05-06 07:08:09"), 1);
        UTIL::aafTimeStamp_t stamp;
        std::memset(&stamp, 0xA5, sizeof stamp);
        const UTIL::aafTimeStamp_t before = stamp;
        fault::rearm();
        const std::int32_t result = UTIL::ConvertTimeString(text.InArg(), &stamp);
        fault::disarm();
        if (result < 0) {
            EXPECT_EQ(std::memcmp(&stamp, &before, sizeof stamp), 0)
                << "a failed conversion changed the stamp";
        }
        CheckResult(result);
    });
    fault::sweep(c.name,
                 [&] {
                     UTIL::ZAVString text(fault::hostString(c.type, "2004-05-06 07:08:09"), 1);
                     UTIL::aafTimeStamp_t stamp{};
                     fault::rearm();
                     CheckResult(UTIL::ConvertTimeString(text.InArg(), &stamp));
                 },
                 {{}, true, {{"CreateInstance", ZAV_E_NOSTRING}}});
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionMedia, TimeStampText, testing::ValuesIn(kTimeStampTexts),
                         OperationName());

const Case kPathFunctions[] = {
    {"MakeURLPathFromFilePath(UTF-8 path)", kUnicodeTypeUTF8, UTIL::MakeURLPathFromFilePath},
    {"MakeURLPathFromFilePath(UTF-16 path)", kUnicodeTypeUTF16, UTIL::MakeURLPathFromFilePath},
    {"MakeURLPathFromFilePath(UTF-32 path)", kUnicodeTypeUTF32, UTIL::MakeURLPathFromFilePath},
    {"MakeURLPathFromFilePath(WCHAR path)", kUnicodeTypeWCHAR, UTIL::MakeURLPathFromFilePath},
    {"ZAVSplitPath(UTF-8 path)", kUnicodeTypeUTF8, UTIL::ZAVSplitPath},
    {"ZAVSplitPath(UTF-16 path)", kUnicodeTypeUTF16, UTIL::ZAVSplitPath},
    {"ZAVSplitPath(UTF-32 path)", kUnicodeTypeUTF32, UTIL::ZAVSplitPath},
    {"ZAVSplitPath(WCHAR path)", kUnicodeTypeWCHAR, UTIL::ZAVSplitPath},
};

class UrlAndFileName : public FaultInjectionMediaTest {};
TEST_P(UrlAndFileName, ThrowTheFailedCodeAndLeaveTheSlotAlone) {
    const Case& c = GetParam();
    fault::sweep(c.name, [&] {
        UTIL::ZAVString path(fault::hostString(c.type, "C:\\Media\\clip 01.mxf"), 1);
        IQRXString* result = nullptr;
        fault::rearm();
        try {
            CheckResult(c.function(path.InArg(), &result));
        } catch (...) {
            EXPECT_EQ(result, nullptr) << "a failed call filled the slot";
            throw;
        }
        UTIL::ZAVString owner(result, 1);
    });
    // CreateString hands on an empty slot, which the functions must not use as an object.
    fault::sweep(c.name,
                 [&] {
                     UTIL::ZAVString path(fault::hostString(c.type, "C:\\Media\\clip 01.mxf"), 1);
                     IQRXString* result = nullptr;
                     fault::rearm();
                     const std::int32_t code = c.function(path.InArg(), &result);
                     UTIL::ZAVString owner(result, 1);
                     CheckResult(code);
                 },
                 {{}, true});
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionMedia, UrlAndFileName, testing::ValuesIn(kPathFunctions),
                         OperationName());

} // namespace
