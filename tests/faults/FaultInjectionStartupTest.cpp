// SPDX-License-Identifier: Apache-2.0
// Start-up, shutdown and the module logger under host failures: each host call failing in turn.
#include "FaultHost.h"
#include "HostFixture.h"
#include "OperationName.h"
#include "ZAVLogger.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace zavtest;
using UTIL::ZAVLogger;
using UTIL::ZAVString;

/// A fault-injecting factory and a log directory of the test's own; the library is not started.
class FaultInjectionStartupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fault::createFactory(&_factory), 0);
        _directory = freshTestDirectory("logs");
    }
    void TearDown() override {
        EXPECT_EQ(gpStringFactory, nullptr);
        EXPECT_EQ(gpLogger, nullptr);
        if (_factory != nullptr) {
            _factory->Release();
        }
        EXPECT_EQ(fault::liveObjects(), 0u);
    }

    /// ZAVInitialize on the fault host with the test's log directory.
    std::int32_t start() {
        std::string directory = _directory;
        return ZAVInitialize(_factory, reinterpret_cast<unsigned char*>(&directory[0]));
    }

    IQRXComponentFactory* _factory = nullptr;
    std::string _directory;
};

TEST_F(FaultInjectionStartupTest, AFailedStartUpReturnsTheCodeAndReleasesEverything) {
    // A start-up that succeeds is shut down again: each step begins with the library not started.
    const auto startUp = [&] {
        const std::int32_t result = start();
        fault::disarm();
        if (result == 0) {
            ZAVTerminate();
        }
        CheckResult(result);
    };
    // The start-up message's Log is not looked at: its failure still gives a started library.
    const std::uint32_t points = fault::sweep("ZAVInitialize", startUp, {{"Log"}});
    EXPECT_GE(points, 10u);
    // A creation that succeeds without an object: a definition is required (E_POINTER), a string object
    // is required (ZAV_E_NOSTRING); a missing class object or sink must fail the start-up without a crash.
    fault::sweep("ZAVInitialize", startUp,
                 {{}, true, {{"GetDefinition", E_POINTER}, {"CreateInstance", ZAV_E_NOSTRING}}});
    // After every failed start-up the next one runs in full.
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(ZAVTerminate(), 0);
}

TEST_F(FaultInjectionStartupTest, ALaterStartUpCountsOnly) {
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(fault::sweep("ZAVInitialize when started",
                           [&] {
                               CheckResult(start());
                               fault::disarm();
                               ZAVTerminate();
                           }),
              0u);
    EXPECT_EQ(ZAVTerminate(), 0);
}

TEST_F(FaultInjectionStartupTest, TheLastShutdownIgnoresTheSink) {
    // The last shutdown does not look at the sink's Shutdown result and releases both services.
    fault::sweep("ZAVTerminate",
                 [&] {
                     fault::disarm();
                     CheckResult(start());
                     fault::rearm();
                     CheckResult(ZAVTerminate());
                 },
                 {{"Shutdown"}});
}

const unsigned char kFormat8[] = "value %d";
const unsigned short kFormat16[] = {'v', 'a', 'l', 'u', 'e', ' ', '%', 'd', 0};
const std::uint32_t kFormat32[] = {'v', 'a', 'l', 'u', 'e', ' ', '%', 'd', 0};
const unsigned char kName8[] = "Codec";

/// `member` run on a logger named "Codec" (from UTF-16), made before the count starts.
std::function<void()> named(std::function<void(ZAVLogger&)> member) {
    return [member] {
        ZAVString name(kName8);
        name.ConvertTo(kUnicodeTypeUTF16);
        ZAVLogger logger(name.InArg());
        fault::rearm();
        member(logger);
    };
}

/// One logger member swept on a started library; `objectless` sweeps its creations that succeed without an
/// object as well, which are reported as ZAV_E_NOSTRING.
struct LoggerCase {
    const char* name;
    std::function<void()> operation;
    fault::Outcome outcome = {};
    bool objectless = false;
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const LoggerCase& c, std::ostream* os) {
    *os << c.name;
}

// The sink's results of the writes are not looked at.
const fault::Outcome kWrites{{"LogV", "LogVUTF16", "LogVUTF32"}};

const LoggerCase kLoggerMembers[] = {
    {"ZAVLogger(IQRXString*) from UTF-16",
     [] {
         ZAVString name(kName8);
         name.ConvertTo(kUnicodeTypeUTF16);
         fault::rearm();
         ZAVLogger logger(name.InArg());
     },
     {},
     true},
    {"ZAVLogger(IQRXString*) from UTF-8",
     [] {
         ZAVString name(kName8);
         fault::rearm();
         ZAVLogger logger(name.InArg());
     }},
    {"ZAVLogger(const ZAVLogger&)", named([](ZAVLogger& l) { ZAVLogger copy(l); })},
    {"ZAVLogger::operator=", named([](ZAVLogger& l) {
         ZAVLogger other;
         other = l;
     })},
    {"ZAVLogger::SetName",
     [] {
         ZAVLogger logger;
         ZAVString name(kName8);
         name.ConvertTo(kUnicodeTypeUTF32);
         fault::rearm();
         logger.SetName(name.InArg());
     },
     {},
     true},
    {"ZAVLogger::SetLogLevel", named([](ZAVLogger& l) { l.SetLogLevel(16); })},
    {"ZAVLogger::GetLogLevel", named([](ZAVLogger& l) { l.GetLogLevel(); })},
    {"ZAVLogger::Write(UTF-8)", named([](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat8, 1); }), kWrites},
    {"ZAVLogger::Write(UTF-16)", named([](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat16, 2); }), kWrites,
     true},
    {"ZAVLogger::Write(UTF-32)", named([](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat32, 3); }), kWrites,
     true},
};

class LoggerMembers : public FaultInjectionStartupTest, public testing::WithParamInterface<LoggerCase> {};
TEST_P(LoggerMembers, ReportEveryHostFailure) {
    const LoggerCase& c = GetParam();
    ASSERT_EQ(start(), 0);
    fault::sweep(c.name, c.operation, c.outcome);
    if (c.objectless) {
        fault::sweep(c.name, c.operation, {{}, true, {{"CreateInstance", ZAV_E_NOSTRING}}});
    }
    EXPECT_EQ(ZAVTerminate(), 0);
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionStartup, LoggerMembers, testing::ValuesIn(kLoggerMembers),
                         OperationName());

} // namespace
