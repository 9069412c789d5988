// SPDX-License-Identifier: Apache-2.0
// Start-up and shutdown against a recording factory: order, arguments, failures, counting, the log path.
#include "ZAVStartup.h"
#include "QRXHost.h"
#include "RecordingFactory.h"
#include "startup/ZAVGlobals.h"
#include "startup/ZAVStartupInternal.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zavtest::codeName;
using zavtest::RecordingFactory;

// 21 December 2005 and 2 March 2007 at noon UTC: the same local date in every time zone from UTC-11 to
// UTC+11.
constexpr std::time_t k21December2005 = 1135166400;
constexpr std::time_t k2March2007 = 1172836800;

std::time_t gNow = k21December2005;
std::optional<std::string> gTemp;

std::time_t fixedClock() {
    return gNow;
}
const char* fakeEnvironment(const char* name) {
    return std::string(name) == "TEMP" && gTemp ? gTemp->c_str() : nullptr;
}

struct Assertion {
    std::string condition;
    std::string file;
    int line;
};
std::vector<Assertion> gAssertions;

void recordAssertion(const char* condition, const char* file, int line) {
    gAssertions.push_back({condition, file, line});
}

/// The operations in order, without the string objects' CreateInstance calls (checked on their own).
std::vector<std::string> hostCalls(const RecordingFactory& host) {
    std::vector<std::string> names;
    for (const std::string& name : host.operations()) {
        if (name != "ClassObject.CreateInstance") {
            names.push_back(name);
        }
    }
    return names;
}

unsigned char* bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(&text[0]);
}

/// The class identifier that the reference host's string definition names.
QRXID referenceStringClassID() {
    IQRXComponentFactory* factory = nullptr;
    QRXCreateComponentFactory(&factory);
    IQRXDefinition* definition = nullptr;
    factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition));
    QRXID classID{};
    definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID);
    definition->Release();
    factory->Release();
    return classID;
}

class ZAVStartupTest : public testing::Test {
protected:
    void SetUp() override {
        gNow = k21December2005;
        gTemp.reset();
        gAssertions.clear();
        _previousClock = UTIL::setStartupClock(&fixedClock);
        _previousEnvironment = UTIL::setStartupEnvironment(&fakeEnvironment);
        _previousHandler = ZAVSetAssertHandler(&recordAssertion);
    }
    void TearDown() override {
        while (UTIL::initCount() > 0) {
            ZAVTerminate();
        }
        UTIL::setStartupClock(_previousClock);
        UTIL::setStartupEnvironment(_previousEnvironment);
        ZAVSetAssertHandler(_previousHandler);
    }

    /// Expects the library stopped: count 0, no services, every recording object released.
    void expectStopped(const RecordingFactory& host) {
        EXPECT_EQ(UTIL::initCount(), 0);
        EXPECT_EQ(gpStringFactory, nullptr);
        EXPECT_EQ(gpLogger, nullptr);
        EXPECT_EQ(host.liveObjects(), 0u);
    }

    RecordingFactory _host;
    UTIL::ZAVClockFunction _previousClock = nullptr;
    UTIL::ZAVEnvironmentFunction _previousEnvironment = nullptr;
    ZAVAssertHandler _previousHandler = nullptr;
};

TEST_F(ZAVStartupTest, FirstStartupCallsTheHostInOrderWithItsArguments) {
    std::string directory = "C:\\logs";
    ASSERT_EQ(codeName(ZAVInitialize(_host.factory(), bytes(directory))), codeName(0));

    EXPECT_EQ(UTIL::initCount(), 1);
    EXPECT_EQ(static_cast<const void*>(gpStringFactory), _host.lastClassObject());
    EXPECT_EQ(static_cast<const void*>(gpLogger), _host.lastSink());
    EXPECT_EQ(hostCalls(_host),
              (std::vector<std::string>{"GetDefinition", "Definition.GetAttribute", "GetClassObject",
                                        "CreateComponent", "Logger.SetLogFile", "Logger.SetLogLevel",
                                        "Logger.Log", "Definition.Release"}));

    const zavtest::FactoryCall definition = _host.callsOf("GetDefinition").at(0);
    EXPECT_EQ(definition.id, kStringDefinitionID);
    EXPECT_EQ(definition.iid, kDefinitionIID);
    EXPECT_TRUE(definition.outPresetNull);
    const zavtest::FactoryCall attribute = _host.callsOf("Definition.GetAttribute").at(0);
    EXPECT_EQ(attribute.id, kClassIDAttributeID);
    EXPECT_EQ(attribute.iid, kClassIDAttributeTypeID);
    EXPECT_EQ(attribute.value, 16u);
    const zavtest::FactoryCall classObject = _host.callsOf("GetClassObject").at(0);
    EXPECT_EQ(classObject.id, referenceStringClassID());
    EXPECT_EQ(classObject.iid, kClassFactoryIID);
    const zavtest::FactoryCall sink = _host.callsOf("CreateComponent").at(0);
    EXPECT_EQ(sink.id, kLoggerClassID);
    EXPECT_TRUE(sink.outerNull);
    EXPECT_EQ(sink.iid, kLoggerIID);
    for (const zavtest::FactoryCall& create : _host.callsOf("ClassObject.CreateInstance")) {
        EXPECT_TRUE(create.selfFirst);
        EXPECT_TRUE(create.outerNull);
        EXPECT_EQ(create.iid, kStringIID);
    }
    EXPECT_EQ(_host.callsOf("Logger.SetLogFile").at(0).text, "C:\\logs\\ZAVLogger12_21_05.log");
    EXPECT_EQ(_host.callsOf("Logger.SetLogLevel").at(0).value, 16u);
    const zavtest::FactoryCall message = _host.callsOf("Logger.Log").at(0);
    EXPECT_EQ(message.value, 16u);
    EXPECT_EQ(message.module, "ZAVUtilLib");
    EXPECT_EQ(message.text, "ZAVUtilLib initialized");
    EXPECT_TRUE(_host.callsOf("Factory.AddRef").empty());

    _host.clearCalls();
    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_EQ(hostCalls(_host),
              (std::vector<std::string>{"Logger.Shutdown", "Logger.Release", "ClassObject.Release"}));
    expectStopped(_host);
}

TEST_F(ZAVStartupTest, LogFilePathIsTheDirectoryOneBackslashAndTheDatedName) {
    const struct {
        const char* directory;
        const char* temp;
        const char* expected;
    } cases[] = {
        {"C:\\logs", nullptr, "C:\\logs\\ZAVLogger12_21_05.log"},
        {"C:\\logs\\", nullptr, "C:\\logs\\\\ZAVLogger12_21_05.log"},
        {"", nullptr, "\\ZAVLogger12_21_05.log"},
        {" C:\\spaced dir ", nullptr, " C:\\spaced dir \\ZAVLogger12_21_05.log"},
        {"C:\\logs", "C:\\tmp", "C:\\logs\\ZAVLogger12_21_05.log"},
        {nullptr, "C:\\tmp", "C:\\tmp\\ZAVLogger12_21_05.log"},
        {nullptr, "", "\\ZAVLogger12_21_05.log"},
        {nullptr, nullptr, "ZAVLogger12_21_05.log"},
        {"C:\\caf\xC3\xA9", nullptr, "C:\\caf\xC3\xA9\\ZAVLogger12_21_05.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("directory ") + (c.directory ? c.directory : "(none)") + ", TEMP " +
                     (c.temp ? c.temp : "(unset)"));
        if (c.temp != nullptr) {
            gTemp = c.temp;
        } else {
            gTemp.reset();
        }
        EXPECT_EQ(UTIL::makeLogFilePath(reinterpret_cast<const unsigned char*>(c.directory)), c.expected);
    }
}

TEST_F(ZAVStartupTest, DateIsTwoDigitMonthDayAndYear) {
    gNow = k2March2007;
    EXPECT_EQ(UTIL::makeLogFilePath(reinterpret_cast<const unsigned char*>("D:")),
              "D:\\ZAVLogger03_02_07.log");
}

TEST_F(ZAVStartupTest, OneArgumentFormTakesTheDirectoryFromTemp) {
    gTemp = "C:\\tmp";
    ASSERT_EQ(codeName(ZAVInitialize(_host.factory())), codeName(0));
    EXPECT_EQ(_host.callsOf("Logger.SetLogFile").at(0).text, "C:\\tmp\\ZAVLogger12_21_05.log");
    gTemp.reset();
    ZAVTerminate();
    ASSERT_EQ(codeName(ZAVInitialize(_host.factory())), codeName(0));
    EXPECT_EQ(_host.callsOf("Logger.SetLogFile").at(1).text, "ZAVLogger12_21_05.log");
}

TEST_F(ZAVStartupTest, EachFailingStepIsReturnedAndReleasesWhatWasObtained) {
    constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80001234u);
    const std::vector<std::string> upToSink = {"GetDefinition", "Definition.GetAttribute", "GetClassObject",
                                               "CreateComponent"};
    auto join = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<std::string> releaseAll = {"Definition.Release", "Logger.Shutdown", "Logger.Release",
                                                 "ClassObject.Release"};
    const struct {
        const char* operation;
        bool givesNoObject;
        std::int32_t expected;
        std::vector<std::string> calls;
    } cases[] = {
        {"GetDefinition", false, kFailure, {"GetDefinition"}},
        {"GetDefinition", true, E_POINTER, {"GetDefinition"}},
        {"Definition.GetAttribute",
         false,
         kFailure,
         {"GetDefinition", "Definition.GetAttribute", "Definition.Release"}},
        {"GetClassObject",
         false,
         kFailure,
         {"GetDefinition", "Definition.GetAttribute", "GetClassObject", "Definition.Release"}},
        {"CreateComponent", false, kFailure, join(upToSink, {"Definition.Release", "ClassObject.Release"})},
        {"CreateComponent", true, E_POINTER, join(upToSink, {"Definition.Release", "ClassObject.Release"})},
        // No string class object: the path's string cannot be made.
        {"GetClassObject", true, ZAV_E_NOSTRING,
         join(upToSink, {"Definition.Release", "Logger.Shutdown", "Logger.Release"})},
        // The path's string object cannot be made.
        {"ClassObject.CreateInstance", false, kFailure, join(upToSink, releaseAll)},
        {"Logger.SetLogFile", false, kFailure, join(join(upToSink, {"Logger.SetLogFile"}), releaseAll)},
        {"Logger.SetLogLevel", false, kFailure,
         join(join(upToSink, {"Logger.SetLogFile", "Logger.SetLogLevel"}), releaseAll)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.givesNoObject ? " gives no object" : " fails"));
        RecordingFactory host;
        if (c.givesNoObject) {
            host.setGivesNoObject(c.operation);
        } else {
            host.setFailure(c.operation, c.expected);
        }
        std::string directory = "C:\\logs";
        EXPECT_EQ(codeName(ZAVInitialize(host.factory(), bytes(directory))), codeName(c.expected));
        EXPECT_EQ(hostCalls(host), c.calls);
        EXPECT_TRUE(host.callsOf("Logger.Log").empty());
        expectStopped(host);

        // The next start-up runs in full.
        RecordingFactory healthy;
        EXPECT_EQ(codeName(ZAVInitialize(healthy.factory(), bytes(directory))), codeName(0));
        EXPECT_EQ(UTIL::initCount(), 1);
        EXPECT_EQ(healthy.callsOf("Logger.Log").size(), 1u);
        ZAVTerminate();
        expectStopped(healthy);
    }
}

TEST_F(ZAVStartupTest, ExceptionOtherThanAResultCodeGivesUnexpected) {
    _host.setHook("Logger.SetLogLevel", [] { throw std::runtime_error("host failure"); });
    EXPECT_EQ(codeName(ZAVInitialize(_host.factory())), codeName(E_UNEXPECTED));
    EXPECT_EQ(hostCalls(_host),
              (std::vector<std::string>{"GetDefinition", "Definition.GetAttribute", "GetClassObject",
                                        "CreateComponent", "Logger.SetLogFile", "Definition.Release",
                                        "Logger.Shutdown", "Logger.Release", "ClassObject.Release"}));
    expectStopped(_host);
}

TEST_F(ZAVStartupTest, LaterStartupsOnlyCountAndTheLastShutdownReleases) {
    std::string first = "C:\\logs";
    ASSERT_EQ(ZAVInitialize(_host.factory(), bytes(first)), 0);
    _host.clearCalls();

    RecordingFactory other;
    std::string second = "D:\\elsewhere";
    EXPECT_EQ(codeName(ZAVInitialize(other.factory(), bytes(second))), codeName(0));
    EXPECT_EQ(codeName(ZAVInitialize(_host.factory())), codeName(0));
    EXPECT_EQ(UTIL::initCount(), 3);
    EXPECT_TRUE(other.calls().empty());
    EXPECT_TRUE(_host.calls().empty());

    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_EQ(UTIL::initCount(), 1);
    EXPECT_TRUE(_host.calls().empty());
    EXPECT_NE(gpLogger, nullptr);

    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_EQ(hostCalls(_host),
              (std::vector<std::string>{"Logger.Shutdown", "Logger.Release", "ClassObject.Release"}));
    expectStopped(_host);
}

TEST_F(ZAVStartupTest, TerminateWithoutStartupDoesNothing) {
    EXPECT_EQ(ZAVTerminate(), 0);
    expectStopped(_host);

    ASSERT_EQ(ZAVInitialize(_host.factory()), 0);
    EXPECT_EQ(ZAVTerminate(), 0);
    _host.clearCalls();
    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_TRUE(_host.calls().empty());
    expectStopped(_host);
}

TEST_F(ZAVStartupTest, StartupFromInsideAHostCallOfTheFirstOneOnlyCounts) {
    std::int32_t innerResult = -1;
    std::int32_t innerCount = -1;
    _host.setHook("Logger.SetLogLevel", [&] {
        innerResult = ZAVInitialize(_host.factory());
        innerCount = UTIL::initCount();
    });
    ASSERT_EQ(codeName(ZAVInitialize(_host.factory())), codeName(0));
    EXPECT_EQ(codeName(innerResult), codeName(0));
    EXPECT_EQ(innerCount, 2);
    EXPECT_EQ(UTIL::initCount(), 2);
    EXPECT_EQ(_host.callsOf("GetDefinition").size(), 1u);

    ZAVTerminate();
    EXPECT_NE(gpLogger, nullptr);
    ZAVTerminate();
    expectStopped(_host);
}

TEST_F(ZAVStartupTest, NullFactoryIsReportedAndChangesNothing) {
    EXPECT_EQ(codeName(ZAVInitialize(nullptr)), codeName(E_INVALIDARG));
    ASSERT_EQ(gAssertions.size(), 1u);
    EXPECT_EQ(gAssertions[0].condition, "pComponentFactory != NULL");
    EXPECT_NE(gAssertions[0].file.find("ZAVStartup.cpp"), std::string::npos);
    EXPECT_GT(gAssertions[0].line, 0);
    expectStopped(_host);

    ASSERT_EQ(ZAVInitialize(_host.factory()), 0);
    std::string directory = "C:\\logs";
    EXPECT_EQ(codeName(ZAVInitialize(nullptr, bytes(directory))), codeName(E_INVALIDARG));
    EXPECT_EQ(UTIL::initCount(), 1);
}

TEST_F(ZAVStartupTest, StoppedLibraryStartsAgainWithNewServicesAndDate) {
    ASSERT_EQ(ZAVInitialize(_host.factory()), 0);
    ZAVTerminate();

    gNow = k2March2007;
    std::string directory = "C:\\logs";
    ASSERT_EQ(ZAVInitialize(_host.factory(), bytes(directory)), 0);
    EXPECT_EQ(_host.callsOf("GetDefinition").size(), 2u);
    EXPECT_EQ(_host.callsOf("Logger.SetLogFile").at(1).text, "C:\\logs\\ZAVLogger03_02_07.log");
    EXPECT_EQ(static_cast<const void*>(gpLogger), _host.lastSink());
    ZAVTerminate();
    expectStopped(_host);
}

} // namespace
