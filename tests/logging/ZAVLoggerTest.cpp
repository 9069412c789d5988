// SPDX-License-Identifier: Apache-2.0
// ZAVLogger on a started library: naming, copies, the shared level and the three Write forms, read back from
// the real log file.
#include "ZAVLogger.h"
#include "HostFixture.h"
#include "RecordingFactory.h"
#include "startup/ZAVGlobals.h"
#include "ZAVStartup.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using zavtest::u16;
using zavtest::u32;
using zavtest::u8;

using UTIL::ZAVLogger;
using UTIL::ZAVString;
using zavtest::codeName;

std::vector<std::string> gAssertions;
void recordAssertion(const char* condition, const char*, int) {
    gAssertions.push_back(condition);
}

class ZAVLoggerTest : public zavtest::StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        gAssertions.clear();
        _previousHandler = ZAVSetAssertHandler(&recordAssertion);
    }
    void TearDown() override {
        ZAVSetAssertHandler(_previousHandler);
        StartedLibrary::TearDown();
    }

    /// The messages written after start-up, each as "[level] module: text".
    std::vector<std::string> messages() const {
        static const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} (.*))");
        std::vector<std::string> found;
        const std::string text = logText();
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            std::smatch match;
            const std::string whole = text.substr(start, end - start);
            found.push_back(std::regex_match(whole, match, line) ? match[1].str() : "<malformed> " + whole);
            start = end + 1;
        }
        if (!found.empty() && found.front() == "[16] ZAVUtilLib: ZAVUtilLib initialized") {
            found.erase(found.begin());
        }
        return found;
    }
    /// Stops the library before the test ends (TearDown then has nothing to stop).
    void stopLibrary() {
        ZAVTerminate();
        _started = false;
    }

    ZAVAssertHandler _previousHandler = nullptr;
};

TEST_F(ZAVLoggerTest, StartupWroteItsFirstLine) {
    const std::string text = logText();
    EXPECT_NE(text.find("[16] ZAVUtilLib: ZAVUtilLib initialized\n"), std::string::npos) << text;
}

TEST_F(ZAVLoggerTest, NameFromUTF16TextIsWrittenInTheWidthOfEachFormat) {
    ZAVString name(u16(u"Codec").data());
    ASSERT_EQ(name.GetUnicodeType(), kUnicodeTypeUTF16);
    ZAVLogger logger(name.InArg());
    logger.Write(kDebugLevelWarning, u8("utf-8 %d"), 8);
    logger.Write(kDebugLevelWarning, u16(u"utf-16 %d").data(), 16);
    logger.Write(kDebugLevelWarning, u32(U"utf-32 %d").data(), 32);
    EXPECT_EQ(messages(), (std::vector<std::string>{"[2] Codec: utf-8 8", "[2] Codec: utf-16 16",
                                                    "[2] Codec: utf-32 32"}));
}

TEST_F(ZAVLoggerTest, NonASCIINameKeepsItsCharactersInEveryForm) {
    ZAVString name(u32(U"Vid\u00E9o\U0001F3AC").data());
    ZAVLogger logger(name.InArg());
    logger.Write(kDebugLevelError, u8("a"));
    logger.Write(kDebugLevelError, u16(u"b").data());
    logger.Write(kDebugLevelError, u32(U"c").data());
    const std::string module = "Vid\xC3\xA9o\xF0\x9F\x8E\xAC";
    EXPECT_EQ(messages(), (std::vector<std::string>{"[1] " + module + ": a", "[1] " + module + ": b",
                                                    "[1] " + module + ": c"}));
}

TEST_F(ZAVLoggerTest, UnnamedLoggerWritesANullNameInUTF8AndAnEmptyOneInTheWideForms) {
    ZAVLogger logger;
    logger.Write(kDebugLevelWarning, u8("narrow"));
    logger.Write(kDebugLevelWarning, u16(u"wide").data());
    logger.Write(kDebugLevelWarning, u32(U"wider").data());
    EXPECT_EQ(messages(), (std::vector<std::string>{"[2] (null): narrow", "[2] : wide", "[2] : wider"}));
}

TEST_F(ZAVLoggerTest, FormatAndArgumentsArePassedOnUnchanged) {
    ZAVString name(u8("ZAVUtilLib"));
    ZAVLogger logger(name.InArg());
    logger.Write(kDebugLevelWarning, u8("The directory %S does not exist, %s(%d)"), u16(u"C:\\media").data(),
                 u8("ZAVVolume.cpp"), 212);
    logger.Write(kDebugLevelError, u16(u"%s then %S, err = %d").data(), u16(u"wide").data(), u8("narrow"), 3);
    logger.Write(kDebugLevelError, u32(U"%s then %S, %%n%n").data(), u32(U"wider").data(), u8("narrow"),
                 static_cast<int*>(nullptr));
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[2] ZAVUtilLib: The directory C:\\media does not exist, ZAVVolume.cpp(212)",
                              "[1] ZAVUtilLib: wide then narrow, err = 3",
                              "[1] ZAVUtilLib: wider then narrow, %n%n",
                          }));
}

TEST_F(ZAVLoggerTest, SetNameReplacesTheName) {
    ZAVString first(u8("First"));
    ZAVString second(u16(u"Second").data());
    ZAVLogger logger(first.InArg());
    logger.SetName(second.InArg());
    logger.Write(kDebugLevelError, u8("x"));
    ZAVLogger unnamed;
    unnamed.SetName(first.InArg());
    unnamed.Write(kDebugLevelError, u8("y"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[1] Second: x", "[1] First: y"}));
}

TEST_F(ZAVLoggerTest, SetNameWithNullIsReportedAndLeavesTheLoggerUnnamed) {
    ZAVString name(u8("Named"));
    ZAVLogger logger(name.InArg());
    EXPECT_THROW_CODE(logger.SetName(nullptr), ZAV_E_NOSTRING);
    EXPECT_EQ(gAssertions, (std::vector<std::string>{"moduleName != NULL"}));
    logger.Write(kDebugLevelError, u8("after"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[1] (null): after"}));
}

TEST_F(ZAVLoggerTest, CopiesHaveTheirOwnNames) {
    ZAVString sourceName(u8("Source"));
    ZAVString targetName(u8("Target"));
    ZAVString otherName(u8("Other"));
    auto source = std::make_unique<ZAVLogger>(sourceName.InArg());
    ZAVLogger target(targetName.InArg());
    target = *source;
    ZAVLogger copy(*source);
    source->SetName(otherName.InArg()); // changes neither copy
    target.Write(kDebugLevelError, u8("assigned"));
    copy.Write(kDebugLevelError, u8("copied"));
    source.reset(); // the copies outlive their source
    target.Write(kDebugLevelError, u8("still"));

    ZAVLogger& self = target;
    target = self;
    target.Write(kDebugLevelError, u8("self"));

    const ZAVLogger unnamed;
    target = unnamed;
    target.Write(kDebugLevelError, u8("unnamed"));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"[1] Source: assigned", "[1] Source: copied", "[1] Source: still",
                                        "[1] Source: self", "[1] (null): unnamed"}));
}

TEST_F(ZAVLoggerTest, LevelBelongsToTheOneSink) {
    ZAVLogger first;
    ZAVLogger second;
    EXPECT_EQ(second.GetLogLevel(), 16u);
    first.SetLogLevel(3);
    EXPECT_EQ(second.GetLogLevel(), 3u);
    EXPECT_EQ(gpLogger->GetLogLevel(), 3u);
    second.Write(kDebugLevelInfo, u8("filtered out"));
    second.Write(static_cast<_qrxDebugLevel>(3), u8("at the level"));
    second.Write(kDebugLevelWarning, u16(u"below").data());
    EXPECT_EQ(messages(), (std::vector<std::string>{"[3] (null): at the level", "[2] : below"}));
}

TEST_F(ZAVLoggerTest, SinkReceivesTheLevelTheFormatAndTheNameInTheWidthOfTheFormat) {
    stopLibrary();
    zavtest::RecordingFactory host;
    ASSERT_EQ(ZAVInitialize(host.factory()), 0);
    const unsigned char* format = u8("The directory %S does not exist, %s(%d)");
    const std::vector<unsigned short> format16 = u16(u"wide");
    const std::vector<std::uint32_t> format32 = u32(U"wider");
    {
        ZAVString name(u16(u"Codec").data());
        ZAVLogger named(name.InArg());
        ZAVLogger unnamed;
        host.clearCalls();
        named.Write(kDebugLevelWarning, format, u16(u"C:\\x").data(), u8("ZAVVolume.cpp"), 3);
        unnamed.Write(kDebugLevelError, format);
        named.Write(kDebugLevelError, format16.data());
        named.Write(kDebugLevelInfo, format32.data());
    }
    const std::vector<zavtest::FactoryCall> narrow = host.callsOf("Logger.LogV");
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[0].value, 2u);
    EXPECT_EQ(narrow[0].module, "Codec");
    EXPECT_EQ(narrow[0].format, static_cast<const void*>(format));
    EXPECT_TRUE(narrow[1].moduleNull);
    EXPECT_EQ(narrow[1].value, 1u);
    const std::vector<zavtest::FactoryCall> wide = host.callsOf("Logger.LogVUTF16");
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].module, "Codec");
    EXPECT_EQ(wide[0].format, static_cast<const void*>(format16.data()));
    const std::vector<zavtest::FactoryCall> wider = host.callsOf("Logger.LogVUTF32");
    ASSERT_EQ(wider.size(), 1u);
    EXPECT_EQ(wider[0].module, "Codec");
    EXPECT_EQ(wider[0].value, 16u);
    EXPECT_EQ(wider[0].format, static_cast<const void*>(format32.data()));
    ZAVTerminate();
}

TEST_F(ZAVLoggerTest, FailingSetLogLevelOfTheSinkIsThrown) {
    stopLibrary();
    zavtest::RecordingFactory host;
    ASSERT_EQ(ZAVInitialize(host.factory()), 0);
    constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80005678u);
    host.setFailure("Logger.SetLogLevel", kFailure);
    ZAVLogger logger;
    EXPECT_THROW_CODE(logger.SetLogLevel(3), kFailure);
    EXPECT_EQ(host.callsOf("Logger.SetLogLevel").back().value, 3u);
    ZAVTerminate();
}

TEST_F(ZAVLoggerTest, NamingFromUTF8TextNeedsNoStartedLibrary) {
    IQRXString* utf8 = nullptr;
    IQRXString* utf16 = nullptr;
    {
        ZAVString name8(u8("Early"));
        ZAVString name16(u16(u"Early").data());
        utf8 = name8.InArg();
        utf16 = name16.InArg();
        utf8->AddRef();
        utf16->AddRef();
    }
    stopLibrary();
    {
        ZAVLogger logger(utf8);
        ZAVLogger copy(logger);
        EXPECT_THROW_CODE(ZAVLogger{utf16}, ZAV_E_NOSTRING);
    }
    utf8->Release();
    utf16->Release();
}

TEST_F(ZAVLoggerTest, WithoutAStartedLibraryTheAssertionIsReportedAndNothingIsWritten) {
    stopLibrary();
    ZAVLogger logger;
    logger.SetLogLevel(1);
    EXPECT_EQ(logger.GetLogLevel(), 0u);
    logger.Write(kDebugLevelError, u8("dropped"));
    EXPECT_THROW_CODE(logger.Write(kDebugLevelError, u16(u"dropped").data()), ZAV_E_NOSTRING);
    EXPECT_THROW_CODE(logger.Write(kDebugLevelError, u32(U"dropped").data()), ZAV_E_NOSTRING);
    EXPECT_EQ(gAssertions, std::vector<std::string>(5, "gpLogger != NULL"));
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

} // namespace
