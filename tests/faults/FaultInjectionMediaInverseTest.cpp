// SPDX-License-Identifier: Apache-2.0
// The conversions back from text under host failures: each host call of a URL's path failing in turn.
#include "FaultHost.h"
#include "ZAVMedia.h"
#include "ZAVString.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace zavtest;

/// The library's string class object comes from the fault-injecting host for the duration of each test.
class FaultInjectionMediaInverseTest : public fault::StringClassTest {
protected:
    /// A new host string (through the fault host) holding ASCII `text` in `type`, made with injection off.
    static IQRXString* hostString(_qrxUnicodeType type, const char* text) {
        fault::disarm();
        IQRXString* string = nullptr;
        UTIL::ZAVString::CreateString(&string);
        CheckResult(string->AssignUTF8(type, reinterpret_cast<const unsigned char*>(text),
                                       static_cast<std::uint32_t>(std::strlen(text) + 1)));
        return string;
    }
};

const _qrxUnicodeType kTypes[] = {kUnicodeTypeUTF8, kUnicodeTypeUTF16, kUnicodeTypeUTF32, kUnicodeTypeWCHAR};

TEST_F(FaultInjectionMediaInverseTest, PathOfAUrlThrowsTheFailedCodeAndLeavesTheSlotAlone) {
    for (_qrxUnicodeType type : kTypes) {
        const std::string name = "MakeFilePathFromURLPath, URL type " + std::to_string(type);
        bool touched = false;
        fault::sweep(name, [&] {
            UTIL::ZAVString url(hostString(type, "file:///C%3A/Media/clip%2001.mxf"), 1);
            IQRXString* result = nullptr;
            fault::rearm();
            try {
                CheckResult(UTIL::MakeFilePathFromURLPath(url.InArg(), &result));
            } catch (...) {
                touched = touched || result != nullptr;
                throw;
            }
            UTIL::ZAVString owner(result, 1);
        });
        EXPECT_FALSE(touched) << "a failed call filled the slot";
        // CreateString hands on an empty slot, which the function must not use as an object.
        fault::sweep(name,
                     [&] {
                         UTIL::ZAVString url(hostString(type, "file:///C%3A/Media/clip%2001.mxf"), 1);
                         IQRXString* result = nullptr;
                         fault::rearm();
                         const std::int32_t code = UTIL::MakeFilePathFromURLPath(url.InArg(), &result);
                         UTIL::ZAVString owner(result, 1);
                         CheckResult(code);
                     },
                     {{}, true});
    }
}

TEST_F(FaultInjectionMediaInverseTest, PathToUrlToPathThrowsTheFailedCodeAndLeavesNothingAlive) {
    for (_qrxUnicodeType type : kTypes) {
        fault::sweep("path to URL to path, path type " + std::to_string(type), [&] {
            UTIL::ZAVString path(hostString(type, "C:\\Media\\clip 01.mxf"), 1);
            fault::rearm();
            UTIL::ZAVString url;
            CheckResult(UTIL::MakeURLPathFromFilePath(path.InArg(), url.OutArg()));
            UTIL::ZAVString back;
            CheckResult(UTIL::MakeFilePathFromURLPath(url.InArg(), back.OutArg()));
            fault::disarm();
            EXPECT_TRUE(back == path);
        });
    }
}

} // namespace
