// Start-up, shutdown and the module logger under host failures: each host call failing in turn.
#include "FaultHost.h"
#include "HostFixture.h"
#include "startup/ZAVGlobals.h"
#include "ZAVLogger.h"
#include "ZAVStartup.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <functional>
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
    // The start-up message's Log is not looked at: its failure still gives a started library.
    const std::uint32_t points = fault::sweep("ZAVInitialize",
                                              [&] {
                                                  const std::int32_t result = start();
                                                  fault::disarm();
                                                  if (result == 0) {
                                                      ZAVTerminate();
                                                  }
                                                  CheckResult(result);
                                              },
                                              {{"Log"}});
    EXPECT_GE(points, 10u);
    // A creation that succeeds without an object: a definition is required (E_POINTER), a string object
    // is required (ZAV_E_NOSTRING); a missing class object or sink must fail the start-up without a crash.
    fault::sweep("ZAVInitialize",
                 [&] {
                     const std::int32_t result = start();
                     fault::disarm();
                     if (result == 0) {
                         ZAVTerminate();
                     }
                     CheckResult(result);
                 },
                 {{}, true, {{"GetDefinition", E_POINTER}, {"CreateInstance", ZAV_E_NOSTRING}}});
    // After every failed start-up the next one runs in full.
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(ZAVTerminate(), 0);
}

TEST_F(FaultInjectionStartupTest, LaterStartUpsCountOnlyAndTheLastShutdownIgnoresTheSink) {
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(fault::sweep("ZAVInitialize when started",
                           [&] {
                               CheckResult(start());
                               fault::disarm();
                               ZAVTerminate();
                           }),
              0u);
    EXPECT_EQ(ZAVTerminate(), 0);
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

TEST_F(FaultInjectionStartupTest, LoggerMembersReportEveryHostFailure) {
    ASSERT_EQ(start(), 0);
    const unsigned char kFormat8[] = "value %d";
    const unsigned short kFormat16[] = {'v', 'a', 'l', 'u', 'e', ' ', '%', 'd', 0};
    const std::uint32_t kFormat32[] = {'v', 'a', 'l', 'u', 'e', ' ', '%', 'd', 0};
    const unsigned char kName8[] = "Codec";
    const auto named = [&](std::function<void(ZAVLogger&)> member) {
        return [&, member] {
            ZAVString name(kName8);
            name.ConvertTo(kUnicodeTypeUTF16);
            ZAVLogger logger(name.InArg());
            fault::rearm();
            member(logger);
        };
    };
    // The sink's results of the writes are not looked at.
    const fault::Outcome writes{{"LogV", "LogVUTF16", "LogVUTF32"}};
    const auto constructFromUTF16 = [&] {
        ZAVString name(kName8);
        name.ConvertTo(kUnicodeTypeUTF16);
        fault::rearm();
        ZAVLogger logger(name.InArg());
    };
    fault::sweep("ZAVLogger(IQRXString*) from UTF-16", constructFromUTF16);
    fault::sweep("ZAVLogger(IQRXString*) from UTF-8", [&] {
        ZAVString name(kName8);
        fault::rearm();
        ZAVLogger logger(name.InArg());
    });
    fault::sweep("ZAVLogger(const ZAVLogger&)", named([](ZAVLogger& l) { ZAVLogger copy(l); }));
    fault::sweep("ZAVLogger::operator=", named([](ZAVLogger& l) {
                     ZAVLogger other;
                     other = l;
                 }));
    fault::sweep("ZAVLogger::SetName", [&] {
        ZAVLogger logger;
        ZAVString name(kName8);
        name.ConvertTo(kUnicodeTypeUTF32);
        fault::rearm();
        logger.SetName(name.InArg());
    });
    fault::sweep("ZAVLogger::SetLogLevel", named([](ZAVLogger& l) { l.SetLogLevel(16); }));
    fault::sweep("ZAVLogger::GetLogLevel", named([](ZAVLogger& l) { l.GetLogLevel(); }));
    fault::sweep("ZAVLogger::Write(UTF-8)",
                 named([&](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat8, 1); }), writes);
    fault::sweep("ZAVLogger::Write(UTF-16)",
                 named([&](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat16, 2); }), writes);
    fault::sweep("ZAVLogger::Write(UTF-32)",
                 named([&](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat32, 3); }), writes);
    // Creations that succeed without an object are reported as ZAV_E_NOSTRING.
    const fault::Outcome noString{{}, true, {{"CreateInstance", ZAV_E_NOSTRING}}};
    fault::sweep("ZAVLogger(IQRXString*) from UTF-16", constructFromUTF16, noString);
    fault::sweep(
        "ZAVLogger::SetName",
        [&] {
            ZAVLogger logger;
            ZAVString name(kName8);
            name.ConvertTo(kUnicodeTypeUTF32);
            fault::rearm();
            logger.SetName(name.InArg());
        },
        noString);
    fault::sweep("ZAVLogger::Write(UTF-16)",
                 named([&](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat16, 2); }), noString);
    fault::sweep("ZAVLogger::Write(UTF-32)",
                 named([&](ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat32, 3); }), noString);
    EXPECT_EQ(ZAVTerminate(), 0);
}

} // namespace
