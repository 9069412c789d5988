// The media and path conversions under host failures: each of their host calls failing in turn.
#include "FaultHost.h"
#include "FaultStringClass.h"
#include "startup/ZAVGlobals.h"
#include "ZAVMedia.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace zavtest;

/// The library's string class object comes from the fault-injecting host for the duration of each test.
class FaultInjectionMediaTest : public fault::StringClassTest {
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

TEST_F(FaultInjectionMediaTest, TimeStampTextReturnsTheFailedCodeAndLeavesTheStampAlone) {
    for (_qrxUnicodeType type : kTypes) {
        bool touched = false;
        fault::sweep("ConvertTimeString, text type " + std::to_string(type), [&] {
            UTIL::ZAVString text(hostString(type, "2004-05-06 07:08:09"), 1);
            UTIL::aafTimeStamp_t stamp;
            std::memset(&stamp, 0xA5, sizeof stamp);
            const UTIL::aafTimeStamp_t before = stamp;
            fault::rearm();
            const std::int32_t result = UTIL::ConvertTimeString(text.InArg(), &stamp);
            fault::disarm();
            if (result < 0 && std::memcmp(&stamp, &before, sizeof stamp) != 0) {
                touched = true;
            }
            CheckResult(result);
        });
        EXPECT_FALSE(touched) << "a failed conversion changed the stamp";
        fault::sweep("ConvertTimeString, text type " + std::to_string(type),
                     [&] {
                         UTIL::ZAVString text(hostString(type, "2004-05-06 07:08:09"), 1);
                         UTIL::aafTimeStamp_t stamp{};
                         fault::rearm();
                         CheckResult(UTIL::ConvertTimeString(text.InArg(), &stamp));
                     },
                     {{}, true, {{"CreateInstance", ZAV_E_NOSTRING}}});
    }
}

TEST_F(FaultInjectionMediaTest, UrlAndFileNameThrowTheFailedCodeAndLeaveTheSlotAlone) {
    using Function = std::int32_t (*)(IQRXString*, IQRXString**);
    const struct {
        const char* name;
        Function function;
    } functions[] = {{"MakeURLPathFromFilePath", UTIL::MakeURLPathFromFilePath},
                     {"ZAVSplitPath", UTIL::ZAVSplitPath}};
    for (const auto& each : functions) {
        for (_qrxUnicodeType type : kTypes) {
            bool touched = false;
            fault::sweep(std::string(each.name) + ", path type " + std::to_string(type), [&] {
                UTIL::ZAVString path(hostString(type, "C:\\Media\\clip 01.mxf"), 1);
                IQRXString* result = nullptr;
                fault::rearm();
                try {
                    CheckResult(each.function(path.InArg(), &result));
                } catch (...) {
                    touched = touched || result != nullptr;
                    throw;
                }
                UTIL::ZAVString owner(result, 1);
            });
            EXPECT_FALSE(touched) << "a failed call filled the slot";
            // CreateString hands on an empty slot, which the functions must not use as an object.
            fault::sweep(std::string(each.name) + ", path type " + std::to_string(type),
                         [&] {
                             UTIL::ZAVString path(hostString(type, "C:\\Media\\clip 01.mxf"), 1);
                             IQRXString* result = nullptr;
                             fault::rearm();
                             const std::int32_t code = each.function(path.InArg(), &result);
                             UTIL::ZAVString owner(result, 1);
                             CheckResult(code);
                         },
                         {{}, true});
        }
    }
}

} // namespace
