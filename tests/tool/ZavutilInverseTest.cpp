// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil's conversions back: the timecode of a frame count, the text of a MobID, the seconds of a
// time stamp and the path of a file URL, each through the built tool and back through its forward command.
#include "ZavutilRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace zavtest;

class ZavutilInverseTest : public ZavutilFixture {
protected:
    /// Expects `run` to have succeeded with exactly `lines` on standard output and nothing on standard error.
    static void expectLines(const ToolRun& run, const std::vector<std::string>& lines) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), lines);
        EXPECT_EQ(run.err, "");
    }
};

TEST_F(ZavutilInverseTest, TimecodeOfFramesRoundTripsThroughTc) {
    const struct {
        const char* rate;
        const char* counting; ///< "--drop", "--no-drop" or "" (the default: every frame counted)
        const char* frames;
        const char* timecode;
    } cases[] = {
        {"30", "--drop", "0", "00:00:00;00"},
        {"30", "--drop", "1799", "00:00:59;29"},
        {"30", "--drop", "1800", "00:01:00;02"}, // a minute not divisible by ten starts at frame 2
        {"30", "--drop", "17981", "00:09:59;29"},
        {"30", "--drop", "17982", "00:10:00;00"}, // every tenth minute starts at frame 0
        {"29.97", "--drop", "107892", "01:00:00;00"},
        {"30", "--drop", "12947039", "119:59:59;29"}, // the last frame of maxdur
        {"59.94", "--drop", "3600", "00:01:00;04"},
        {"60", "--drop", "25894079", "119:59:59;59"},
        {"30", "", "107892", "00:59:56:12"},
        {"30", "--no-drop", "1800", "00:01:00:00"},
        {"60", "", "3600", "00:01:00:00"},
        {"25", "--no-drop", "90000", "01:00:00:00"},
        {"23.976", "", "2073599", "23:59:59:23"},
        {"120", "", "119", "00:00:00:119"},
        {"120", "", "120", "00:00:01:000"},
        {"9942", "", "4294943999", "119:59:59:9941"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> counting;
        if (*c.counting != '\0') {
            counting.push_back(c.counting);
        }
        std::vector<std::string> toLabel = {"tc", "--frames", c.frames, "--rate", c.rate};
        toLabel.insert(toLabel.end(), counting.begin(), counting.end());
        std::vector<std::string> toFrames = {"tc", c.timecode, "--rate", c.rate};
        toFrames.insert(toFrames.end(), counting.begin(), counting.end());
        SCOPED_TRACE(joined(toLabel));
        expectLines(zavutil(toLabel), {c.timecode});
        expectLines(zavutil(toFrames), {c.frames});
    }
}

TEST_F(ZavutilInverseTest, TimecodeOfFramesAsJson) {
    const nlohmann::json drop =
        parseJson(zavutil({"tc", "--frames", "107892", "--rate", "29.97", "--drop", "--json"}).out);
    EXPECT_EQ(drop,
              nlohmann::json::parse(R"({"frames":107892,"rate":30,"drop":true,"timecode":"01:00:00;00"})"));
    const nlohmann::json every = parseJson(zavutil({"tc", "--frames", "107892", "-r", "30", "-j"}).out);
    EXPECT_EQ(every["drop"], false);
    EXPECT_EQ(every["timecode"], "00:59:56:12");
    // The label's own JSON gives the count back.
    EXPECT_EQ(
        parseJson(
            zavutil({"tc", drop["timecode"].get<std::string>(), "--rate", "30", "--json"}).out)["frames"],
        107892);
}

TEST_F(ZavutilInverseTest, FrameCountsOutsideTheDurationAreRefused) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"tc", "--frames", "-1", "--rate", "30"}, "out of range (0 to 12959999): -1"},
        {{"tc", "--frames", "12960000", "--rate", "30"}, "out of range (0 to 12959999): 12960000"},
        {{"tc", "--frames", "12947040", "--rate", "30", "--drop"}, "out of range (0 to 12947039): 12947040"},
        {{"tc", "--frames", "25894080", "--rate", "59.94", "--drop"}, "out of range (0 to 25894079)"},
        {{"tc", "--frames", "4294944000", "--rate", "9942"}, "out of range (0 to 4294943999)"},
        {{"tc", "--frames", "99999999999999999999999", "--rate", "25"}, "out of range (0 to 10799999)"},
        {{"tc", "--frames", "0x10", "--rate", "30"}, "from 0 to 12959999: '0x10'"},
        {{"tc", "--frames", "+1", "--rate", "30"}, "'+1'"},
        {{"tc", "--frames", "", "--rate", "30"}, "''"},
        {{"tc", "--frames", "1.5", "--rate", "30"}, "'1.5'"},
        {{"tc", "--frames", "10", "--rate", "0"}, "from 1 to 9942"},
        {{"tc", "--frames", "10"}, "--rate"},
        {{"tc", "--frames", "10", "--rate", "30", "01:00:00:00"}, "excludes"},
        {{"tc", "--frames", "10", "--rate", "30", "--drop", "--no-drop"}, "excludes"},
        {{"tc", "--rate", "30"}, "a timecode or --frames is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        expectUsageError(zavutil(c.arguments), c.message);
    }
    // The range is told before the library starts: a log directory that cannot be opened does not hide it.
    expectUsageError(
        zavutil({"tc", "--frames", "-1", "-r", "30", "--log-dir", _tree.path("none").u8string()}),
        "out of range (0 to 12959999)");
}

TEST_F(ZavutilInverseTest, MobidPrintsItsTextWhichReadsBackTheSame) {
    for (const std::string given : {
             "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
             "060A2B340101010501010F2013000000c0ffee00Deadbeef8001020304050607",
             "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         }) {
        SCOPED_TRACE(given);
        std::string text = given.substr(0, 64);
        for (char& c : text) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const ToolRun first = zavutil({"mobid", given});
        ASSERT_EQ(first.status, 0) << first.err;
        const std::vector<std::string> lines = first.lines();
        ASSERT_EQ(lines.size(), 10u) << first.out;
        EXPECT_EQ(lines.back(), "text: " + text) << "labelled, upper case";
        // The text read again gives the same MobID, field by field.
        expectLines(zavutil({"mobid", text}), lines);
        const nlohmann::json json = parseJson(zavutil({"mobid", given, "--json"}).out);
        EXPECT_EQ(json["mobid"], given) << "the input as given";
        EXPECT_EQ(json["text"], text);
        const nlohmann::json again =
            parseJson(zavutil({"mobid", json["text"].get<std::string>(), "--json"}).out);
        EXPECT_EQ(again["SMPTELabel"], json["SMPTELabel"]);
        EXPECT_EQ(again["material"], json["material"]);
    }
    EXPECT_NE(zavutil({"mobid", "--help"}).out.find("exit status 2"), std::string::npos)
        << "--help says that malformed text is a wrong command line";
}

TEST_F(ZavutilInverseTest, StampPrintsItsSecondsSince1970) {
    const struct {
        const char* text;
        const char* seconds;
        const char* dayStart; ///< the seconds of the text's day at 00:00:00: the stamp of --time SECONDS
    } cases[] = {
        {"2004-05-06 07:08:09", "1083827289", "1083801600"},
        {"2000-02-29 00:00:00", "951782400", "951782400"},
        {"1970-01-01 00:00:00", "0", "0"},
        {"1969-12-31 23:59:59", "-1", "-86400"},
        {"1901-12-13 20:45:52", "-2147483648", nullptr}, // the first second; its day starts before it
        {"2038-01-19 03:14:07", "2147483647", "2147472000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectLines(zavutil({"stamp", c.text}), {c.text, c.seconds});
        const nlohmann::json json = parseJson(zavutil({"stamp", c.text, "--json"}).out);
        EXPECT_EQ(json["seconds"], std::stoll(c.seconds));
        EXPECT_EQ(json["timeOfDayKept"], true);
        // The seconds back to a stamp: the date comes back, the time of day does not.
        const ToolRun back = zavutil({"stamp", "--time", c.seconds});
        const std::string date = std::string(c.text).substr(0, 10);
        if (c.dayStart != nullptr) {
            expectLines(back, {date + " 00:00:00", c.dayStart});
        } else {
            EXPECT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(back.lines(), std::vector<std::string>{date + " 00:00:00"});
        }
        const nlohmann::json time = parseJson(zavutil({"stamp", "--time", c.seconds, "--json"}).out);
        EXPECT_EQ(time["stamp"], date + " 00:00:00");
        EXPECT_EQ(time["timeOfDayKept"], false);
        EXPECT_EQ(time["seconds"], c.dayStart != nullptr ? nlohmann::json(std::stoll(c.dayStart)) : nullptr);
    }
    EXPECT_NE(zavutil({"stamp", "--help"}).out.find("keeps the date only"), std::string::npos)
        << "--help says that --time drops the time of day";
}

TEST_F(ZavutilInverseTest, StampsOutsideTheSecondsRangeHaveNone) {
    for (const char* text :
         {"1901-12-13 20:45:51", "2038-01-19 03:14:08", "0001-01-01 00:00:00", "9999-12-31 23:59:59"}) {
        SCOPED_TRACE(text);
        // Still a stamp, and a success: the stamp alone, and a note that its seconds do not fit.
        const ToolRun run = zavutil({"stamp", text});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>{text});
        const std::vector<std::string> note = linesOf(run.err);
        ASSERT_EQ(note.size(), 1u) << run.err;
        EXPECT_EQ(note[0].rfind("zavutil: stamp: ", 0), 0u) << note[0];
        EXPECT_NE(note[0].find("1901-12-13 20:45:52 to 2038-01-19 03:14:07"), std::string::npos) << note[0];
        const ToolRun json = zavutil({"stamp", text, "--json"});
        EXPECT_EQ(json.status, 0);
        EXPECT_EQ(json.err, "") << "the JSON says null";
        EXPECT_TRUE(parseJson(json.out)["seconds"].is_null()) << json.out;
    }
}

TEST_F(ZavutilInverseTest, PathOfTheUrlOfAPathIsThePath) {
    const std::vector<std::string> paths = {
        "C:\\Media\\clip 01.mxf",
        "D:name.ext",
        "C:\\dir\\",
        "C:\\my dir\\\\",
        "a/b\\c.d",
        "100%",
        "C:\\odd #%{}|^~[]`;?@=&<>.wav",
        "C:\\say \"hi\"\\\"q\".wav", // quotes, one after a backslash
        "\\\\server\\share\\reel 1\\take.wav",
        u8"C:\\M\u00E9dias\\\u65E5\u672C \U0001F3AC.wav",
        u8"\\\\serveur\\partag\u00E9\\\U0001D11E \u00FC.mxf",
    };
    std::vector<std::string> urls;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const ToolRun url = zavutil({"url", path});
        ASSERT_EQ(url.status, 0) << url.err;
        ASSERT_EQ(url.lines().size(), 1u) << url.out;
        urls.push_back(url.lines().front());
        expectLines(zavutil({"path", urls.back()}), {path});
    }
    // Several URLs: one path per line, or one JSON array in their order.
    std::vector<std::string> arguments = {"path"};
    arguments.insert(arguments.end(), urls.begin(), urls.end());
    expectLines(zavutil(arguments), paths);
    arguments.push_back("--json");
    const nlohmann::json json = parseJson(zavutil(arguments).out);
    ASSERT_TRUE(json.is_array()) << json;
    ASSERT_EQ(json.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(json[i], (nlohmann::json{{"url", urls[i]}, {"path", paths[i]}}));
    }
    EXPECT_EQ(parseJson(zavutil({"path", urls.front(), "-j"}).out),
              (nlohmann::json{{"url", urls.front()}, {"path", paths.front()}}))
        << "one URL: one object";
}

TEST_F(ZavutilInverseTest, PathDecodesEscapesOfEitherCase) {
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///C%3a/x%c3%a9%C3%A9", u8"C:\\x\u00E9\u00E9"},
        {"FILE:///C%3A/a", "C:\\a"},
        {"File:///a%2Fb/c", "a/b\\c"},
        {"file:///100%25", "100%"},
        {"file:///%F0%9F%8E%AC", u8"\U0001F3AC"},
        {"file:///C%3A/M%C3%A9dia/%C3%BCn%C3%AFcode%20%F0%9F%8E%AC.wav",
         u8"C:\\M\u00E9dia\\\u00FCn\u00EFcode \U0001F3AC.wav"},
        {"file:///plain:text", "plain:text"}, // characters that need no escape stay as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        expectLines(zavutil({"path", c.url}), {c.path});
    }
}

TEST_F(ZavutilInverseTest, EscapedBytesMustSpellUtf8) {
    // A URL on the command line means characters: escapes whose bytes are no UTF-8 are refused, the
    // characters they spell taken.
    for (const char* url : {"file:///caf%E9.wav", "file:///a%C3%28", "file:///C:/a%C3", "file:///C:/a%FF",
                            "file:///C:/a%ED%A0%80", "file:///a%C0%AF", "file:///a%F4%90%80%80"}) {
        SCOPED_TRACE(url);
        expectUsageError(zavutil({"path", url, "file:///C%3A/b"}), std::string("malformed escape in a file URL"));
    }
    expectLines(zavutil({"path", "file:///caf%C3%A9.wav", "file:///%F0%9F%8E%AC%e2%82%ac"}),
                {"caf\xC3\xA9.wav", "\xF0\x9F\x8E\xAC\xE2\x82\xAC"});
}

TEST_F(ZavutilInverseTest, UrlsThatAreNoFileUrlsAreAWrongCommandLine) {
    const struct {
        const char* url;
        const char* message;
    } cases[] = {
        {"http://host/a", "not a file:/// URL with a path"},
        {"file://host/a", "not a file:/// URL"},
        {"file:///", "not a file:/// URL"},
        {"C:\\Media\\clip.mxf", "not a file:/// URL"},
        {"", "not a file:/// URL"},
        {"file:///a%2", "malformed escape"},
        {"file:///a%G0", "malformed escape"},
        {"file:///a%", "malformed escape"},
        {"file:///a%00b", "malformed escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const ToolRun run = zavutil({"path", c.url});
        expectUsageError(run, c.message);
        EXPECT_NE(run.err.find(std::string("'") + c.url + "'"), std::string::npos) << "names the URL";
    }
    // One bad URL among good ones: nothing is printed, and the bad one is named.
    const ToolRun mixed = zavutil({"path", "file:///C%3A/a", "file:///b%zz", "file:///C%3A/c", "--json"});
    expectUsageError(mixed, "'file:///b%zz'");
    EXPECT_EQ(mixed.err.find("C%3A"), std::string::npos) << mixed.err;

    const ToolRun help = zavutil({"path", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("exit status 2"), std::string::npos) << "--help says how a bad URL ends";
    EXPECT_NE(zavutil({"--help"}).out.find("path"), std::string::npos);
    expectUsageError(zavutil({"path"}), "url");
}

TEST_F(ZavutilInverseTest, PathRunsWithoutTheLogWhenItCannotBeOpened) {
    const std::string missing = _tree.path("no/such/dir").u8string();
    const ToolRun run = zavutil({"path", "file:///C%3A/a", "--log-dir", missing});
    zavtest::expectLogWarning(run, missing, "cannot be opened");
    EXPECT_EQ(run.lines(), std::vector<std::string>{"C:\\a"});
}

} // namespace
