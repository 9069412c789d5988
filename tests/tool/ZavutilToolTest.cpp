// SPDX-License-Identifier: Apache-2.0
// Tests of the zavutil command-line tool: the built executable run as a child process, its output read back.
#include "ZAVVersion.h"
#include "ZavutilRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using namespace zavtest;

class ZavutilToolTest : public ZavutilFixture {};

TEST_F(ZavutilToolTest, VersionIsTheProjectVersion) {
    const ToolRun run = zavutil({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), std::vector<std::string>{std::string("zavutil ") + ZAVUTILLIB_VERSION});
}

TEST_F(ZavutilToolTest, EveryCommandHasHelp) {
    for (const char* command : {"tc", "maxdur", "url", "name", "mobid", "stamp", "volume", "ls", "demo"}) {
        SCOPED_TRACE(command);
        const ToolRun run = zavutil({command, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(command), std::string::npos);
    }
    const ToolRun ls = zavutil({"ls", "--help"});
    EXPECT_NE(ls.out.find("--pattern"), std::string::npos);
    EXPECT_NE(ls.out.find("Windows form"), std::string::npos) << "the form of paths is said in --help";
}

TEST_F(ZavutilToolTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"nosuchcommand"},
        {"tc", "01:00:00:00"},
        {"tc", "01:00:00", "--rate", "30"},
        {"tc", "01:00:00:00:00", "--rate", "30"},
        {"tc", "1h", "--rate", "30"},
        {"tc", "00:60:00:00", "--rate", "30"},
        {"tc", "00:00:00:30", "--rate", "30"},
        {"tc", "01:00:00:00", "--rate", "0"},
        {"tc", "01:00:00:00", "--rate", "thirty"},
        {"maxdur"},
        {"maxdur", "--rate", "9943"},
        {"url"},
        {"mobid"},
        {"stamp"},
        {"stamp", "2004-05-06", "--time", "0"},
        {"volume"},
        {"ls"},
        {"ls", "a", "--count", "--dates"},
    };
    for (const auto& arguments : cases) {
        std::string trace;
        for (const auto& argument : arguments) {
            trace += argument + " ";
        }
        SCOPED_TRACE(trace);
        expectUsageError(zavutil(arguments));
    }
}

TEST_F(ZavutilToolTest, TimecodeGivesTheFrameCount) {
    const struct {
        const char* timecode;
        const char* rate;
        bool drop;
        const char* frames;
    } cases[] = {
        // The first hour, with and without drop-frame counting.
        {"01:00:00:00", "30", true, "107892"},
        {"01:00:00:00", "30", false, "108000"},
        // The first minute rollover: 00:01:00;02 is the first label of minute 1.
        {"00:01:00:02", "30", true, "1800"},
        {"00:00:59:29", "30", true, "1799"},
        // The tenth minute keeps all its frames.
        {"00:10:00:00", "30", true, "17982"},
        {"00:17:00:02", "30", true, "30570"},
        // The last frame of the day.
        {"23:59:59:29", "30", true, "2589407"},
        {"23:59:59:29", "30", false, "2591999"},
        // 60 frames per second drops four.
        {"00:01:00:04", "60", true, "3600"},
        {"01:00:00:00", "60", true, "215784"},
        // Other rates count every frame (drop-frame there is refused).
        {"01:02:03:04", "25", false, "93079"},
        {"12:34:56:07", "24", false, "1087111"},
        {"00:01:00:00", "29", false, "1740"},
        {"00:00:00:00", "60", true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timecode) + " at " + c.rate + (c.drop ? " drop" : ""));
        std::vector<std::string> arguments = {"tc", c.timecode, "--rate", c.rate};
        if (c.drop) {
            arguments.push_back("--drop");
        }
        const ToolRun run = zavutil(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>{c.frames});
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(ZavutilToolTest, SemicolonBeforeTheFramesMeansDropFrame) {
    EXPECT_EQ(zavutil({"tc", "01:00:00;00", "--rate", "30"}).lines(), std::vector<std::string>{"107892"});
    EXPECT_EQ(zavutil({"tc", "00:17:00;02", "--rate", "30"}).lines(), std::vector<std::string>{"30570"});
    EXPECT_EQ(zavutil({"tc", "01:00:00:00", "--rate", "30"}).lines(), std::vector<std::string>{"108000"});
}

TEST_F(ZavutilToolTest, MaxdurGivesTheFramesOf120Hours) {
    const struct {
        const char* rate;
        const char* frames;
        const char* dropFrames; ///< null: the rate has no drop-frame counting
    } cases[] = {{"24", "10368000", nullptr},         {"25", "10800000", nullptr},
                 {"29", "12528000", nullptr},         {"30", "12960000", "12947040"},
                 {"50", "21600000", nullptr},         {"60", "25920000", "25894080"},
                 {"9942", "4294944000", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const ToolRun run = zavutil({"maxdur", "--rate", c.rate});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>{c.frames});
        EXPECT_EQ(zavutil({"maxdur", "--rate", c.rate, "--no-drop"}).lines(),
                  std::vector<std::string>{c.frames});
        const ToolRun drop = zavutil({"maxdur", "--rate", c.rate, "--drop"});
        if (c.dropFrames == nullptr) {
            expectUsageError(drop, "drop-frame");
        } else {
            EXPECT_EQ(drop.lines(), std::vector<std::string>{c.dropFrames});
        }
    }
}

TEST_F(ZavutilToolTest, UrlAndNameGiveOneLinePerPath) {
    const struct {
        const char* path;
        const char* url;
        const char* name;
    } cases[] = {
        {"C:\\Media\\clip 01.mxf", "file:///C%3A/Media/clip%2001.mxf", "clip 01"},
        {"dir/a?b", "file:///dir%2Fa%3Fb", "a?b"},
        {"100%", "file:///100%25", "100%"},
        {"C:\\dir\\", "file:///C%3A/dir/", ""},
        {"abc", "file:///abc", "abc"},
        {"archive.tar.gz", "file:///archive.tar.gz", "archive.tar"},
        {"C:\\dir.old\\readme", "file:///C%3A/dir.old/readme", "readme"},
        {"D:name.ext", "file:///D%3Aname.ext", "name"},
        {"a/b\\c.d", "file:///a%2Fb/c.d", "c"},
    };
    std::vector<std::string> arguments = {"url"};
    std::vector<std::string> urls, names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolRun url = zavutil({"url", c.path});
        EXPECT_EQ(url.status, 0) << url.err;
        EXPECT_EQ(url.lines(), std::vector<std::string>{c.url});
        const ToolRun name = zavutil({"name", c.path});
        EXPECT_EQ(name.status, 0) << name.err;
        EXPECT_EQ(name.lines(), std::vector<std::string>{c.name});
        arguments.push_back(c.path);
        urls.push_back(c.url);
        names.push_back(c.name);
    }
    EXPECT_EQ(zavutil(arguments).lines(), urls);
    arguments[0] = "name";
    EXPECT_EQ(zavutil(arguments).lines(), names);
}

TEST_F(ZavutilToolTest, AnEmptyPathIsAUsageErrorOfUrlAndName) {
    // Nothing is converted when one path of several is empty.
    for (const char* command : {"url", "name"}) {
        SCOPED_TRACE(command);
        expectUsageError(zavutil({command, ""}), "empty");
        expectUsageError(zavutil({command, "abc", "", "def"}), "empty");
    }
}

TEST_F(ZavutilToolTest, MobidPrintsTheFieldsLabelled) {
    const std::vector<std::string> expected = {
        "SMPTELabel: 000102030405060708090A0B",
        "length: 0C",
        "instanceHigh: 0D",
        "instanceMid: 0E",
        "instanceLow: 0F",
        "material.Data1: 10111213",
        "material.Data2: 1415",
        "material.Data3: 1617",
        "material.Data4: 18191A1B1C1D1E1F",
        "text: 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"};
    const std::string upper = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    std::string lower = upper;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string& text : {upper, lower}) {
        SCOPED_TRACE(text);
        const ToolRun run = zavutil({"mobid", text});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), expected);
    }
}

TEST_F(ZavutilToolTest, MobidOfMalformedTextIsAUsageError) {
    const std::string good = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    // Exactly 64 digits: fewer, more, or anything after them is refused.
    for (const std::string& text : {good.substr(0, 63), "G" + good.substr(1), std::string(""), good + "trailing",
                                    good + "0", good + " ", "0x" + good.substr(2), " " + good.substr(1)}) {
        SCOPED_TRACE(text);
        expectUsageError(zavutil({"mobid", text}), "not a MobID");
    }
}

TEST_F(ZavutilToolTest, StampOfTextAndOfTime) {
    const struct {
        std::vector<std::string> arguments;
        const char* stamp;
        const char* seconds; ///< the stamp's seconds since 1970, the start of the day for --time
    } cases[] = {
        {{"stamp", "2004-05-06 07:08:09"}, "2004-05-06 07:08:09", "1083827289"},
        {{"stamp", "2004-05-06", "07:08:09"}, "2004-05-06 07:08:09", "1083827289"}, // words joined by a space
        {{"stamp", "2004-05-06T07:08:09"}, "2004-05-06 07:08:09", "1083827289"},
        {{"stamp", "--time", "0"}, "1970-01-01 00:00:00", "0"},
        {{"stamp", "--time", "86399"}, "1970-01-01 00:00:00", "0"},
        {{"stamp", "--time", "951782400"}, "2000-02-29 00:00:00", "951782400"},
        {{"stamp", "--time", "1000000000"}, "2001-09-09 00:00:00", "999993600"},
        {{"stamp", "--time", "2147483647"}, "2038-01-19 00:00:00", "2147472000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ToolRun run = zavutil(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), (std::vector<std::string>{c.stamp, c.seconds}));
    }
}

TEST_F(ZavutilToolTest, StampOfShortTextIsAUsageError) {
    for (const char* text : {"2004-05-06", "2004-05-06 ", "2004-05-06 07:08:"}) {
        SCOPED_TRACE(text);
        expectUsageError(zavutil({"stamp", text}), text);
    }
}

TEST_F(ZavutilToolTest, JsonGivesOneDocumentPerRun) {
    nlohmann::json tc = parseJson(zavutil({"tc", "01:00:00;00", "--rate", "30", "--json"}).out);
    EXPECT_EQ(tc["frames"], 107892);
    EXPECT_EQ(tc["rate"], 30);
    EXPECT_EQ(tc["drop"], true);
    EXPECT_EQ(tc["timecode"], "01:00:00;00");

    EXPECT_EQ(parseJson(zavutil({"maxdur", "--rate", "60", "--drop", "--json"}).out)["frames"], 25894080);

    // Several inputs: one array, on one line, its objects in the order of the inputs.
    const ToolRun urls = zavutil({"url", "C:\\Media\\clip 01.mxf", "tab\there", "--json"});
    ASSERT_EQ(urls.lines().size(), 1u) << urls.out;
    const nlohmann::json array = parseJson(urls.out);
    ASSERT_TRUE(array.is_array());
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0]["path"], "C:\\Media\\clip 01.mxf");
    EXPECT_EQ(array[0]["url"], "file:///C%3A/Media/clip%2001.mxf");
    EXPECT_EQ(array[1]["path"], "tab\there"); // the tab is escaped
    EXPECT_EQ(array[1]["url"], "file:///tab%09here");
    EXPECT_NE(urls.out.find("\\t"), std::string::npos) << urls.out;
    EXPECT_TRUE(parseJson(zavutil({"url", "abc", "--json"}).out).is_object()) << "one input, one object";

    const nlohmann::json names = parseJson(zavutil({"name", "take.1.wav", "--json"}).out);
    EXPECT_EQ(names["name"], "take.1");

    const nlohmann::json mobid = parseJson(
        zavutil({"mobid", "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "--json"}).out);
    EXPECT_EQ(mobid["SMPTELabel"], "000102030405060708090A0B");
    EXPECT_EQ(mobid["instanceLow"], "0F");
    EXPECT_EQ(mobid["material"]["Data1"], "10111213");
    EXPECT_EQ(mobid["material"]["Data4"], "18191A1B1C1D1E1F");

    const nlohmann::json stamp = parseJson(zavutil({"stamp", "2004-05-06 07:08:09", "--json"}).out);
    EXPECT_EQ(stamp["stamp"], "2004-05-06 07:08:09");
    EXPECT_EQ(stamp["year"], 2004);
    EXPECT_EQ(stamp["second"], 9);
    EXPECT_EQ(parseJson(zavutil({"stamp", "--time", "951782400", "--json"}).out)["day"], 29);
}

std::string localIso(std::time_t time) {
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", std::localtime(&time));
    return text;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool isSerial(const std::string& text) {
    if (text.size() != 9 || text[4] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

TEST_F(ZavutilToolTest, VolumeShowsRootLabelSerialAndKind) {
    const std::string media = makeTree();
    const ToolRun run = zavutil({"volume", media});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.lines();
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], libraryForm("media"));
    EXPECT_TRUE(isSerial(lines[2])) << lines[2];
    const std::vector<std::string> kinds = {"fixed", "removable", "remote", "cdrom", "unknown"};
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), lines[3]), kinds.end()) << lines[3];

    const nlohmann::json json = parseJson(zavutil({"volume", media, "--json"}).out);
    EXPECT_EQ(json["root"], lines[0]);
    EXPECT_EQ(json["label"], lines[1]);
    EXPECT_EQ(json["serial"], lines[2]);
    EXPECT_EQ(json["kind"], lines[3]);
}

TEST_F(ZavutilToolTest, VolumeOfAMissingRootFails) {
    const std::string missing = _tree.path("missing").u8string();
    expectFailure(zavutil({"volume", missing}), "ZAV_E_DIRNOTFOUND", missing);
    expectFailure(zavutil({"ls", missing}), "ZAV_E_DIRNOTFOUND", missing);
    // A relative root is taken from the current directory, which holds no "media".
    expectFailure(zavutil({"volume", "media"}), "ZAV_E_DIRNOTFOUND", "media");
}

TEST_F(ZavutilToolTest, LsListsTheEntriesOfARealTree) {
    const std::string media = makeTree();
    // The same directory from the root of its drive with slashes (/x: on Windows the current drive's root).
    std::string slashed = media;
    if (kWindowsBuild) {
        ASSERT_EQ(media.substr(1, 2), ":\\") << media;
        slashed = media.substr(2);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
    }
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {{"ls", media}, {"clips"}},
        {{"ls", media, "clips"}, {"clip 01.mxf", "clip 02.mxf", "reel1", "take.1.wav"}},
        {{"ls", media, "clips", "--pattern", "*.mxf"}, {"clip 01.mxf", "clip 02.mxf"}},
        {{"ls", media, "clips", "--pattern", "*.mov"}, {}},
        {{"ls", media, "clips", "--count"}, {"4"}},
        {{"ls", media, "clips", "--pattern", "clip ??.*", "--count"}, {"2"}},
        {{"ls", media, "clips/reel1"}, {"a.wav"}},
        {{"ls", media + "/clips/reel1"}, {"a.wav"}},
        {{"ls", slashed + "/clips/reel1"}, {"a.wav"}},
        {{"ls", slashed, "clips", "--pattern", "*.mxf"}, {"clip 01.mxf", "clip 02.mxf"}},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& argument : c.arguments) {
            trace += argument + " ";
        }
        SCOPED_TRACE(trace);
        const ToolRun run = zavutil(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sorted(run.lines()), c.lines);
    }
}

TEST_F(ZavutilToolTest, LsWithAPatternFarTooLongIsRefused) {
    // Refused before any matching; 30,000 units fit a Windows command line (32,767).
    const std::string media = makeTree();
    const ToolRun run = zavutil({"ls", media, "clips", "--pattern", std::string(30000, '?')});
    expectFailure(run, "ERROR_FILENAME_EXCED_RANGE", "clips");
}

TEST_F(ZavutilToolTest, LsWithDatesGivesTheLocalModificationTime) {
    const std::string media = makeTree();
    const std::time_t winter = 1700000000; // 2023-11-14 22:13:20 UTC
    const std::time_t summer = 1688888888; // 2023-07-09 07:48:08 UTC
    zavtest::TempTree::setLastWriteTime(_tree.path("media/clips/clip 01.mxf"), winter);
    zavtest::TempTree::setLastWriteTime(_tree.path("media/clips/take.1.wav"), summer);
    const ToolRun run = zavutil({"ls", media, "clips", "--pattern", "*.*", "--dates"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = sorted(run.lines());
    ASSERT_EQ(lines.size(), 4u) << run.out; // reel1 matches *.* as on Windows
    EXPECT_NE(std::find(lines.begin(), lines.end(), localIso(winter) + "\tclip 01.mxf"), lines.end())
        << run.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), localIso(summer) + "\ttake.1.wav"), lines.end())
        << run.out;

    const nlohmann::json json =
        parseJson(zavutil({"ls", media, "clips", "--pattern", "*.wav", "--dates", "--json"}).out);
    EXPECT_EQ(json["root"], libraryForm("media"));
    EXPECT_EQ(json["dir"], "clips");
    EXPECT_EQ(json["pattern"], "*.wav");
    ASSERT_EQ(json["entries"].size(), 1u);
    EXPECT_EQ(json["entries"][0]["name"], "take.1.wav");
    EXPECT_EQ(json["entries"][0]["modified"], localIso(summer));

    // Dates after 2038 too, up to the last second that the library's 32 bits hold (in UTC here).
    const zavtest::ScopedEnvironment utc("TZ", "UTC");
    zavtest::TempTree::setLastWriteTime(_tree.path("media/clips/clip 02.mxf"), 4102444800); // 2100-01-01
    zavtest::TempTree::setLastWriteTime(_tree.path("media/clips/take.1.wav"), 4294967294);   // 2106-02-07
    const ToolRun late = zavutil({"ls", media, "clips", "--pattern", "*.*", "--dates"});
    ASSERT_EQ(late.status, 0) << late.err;
    const std::vector<std::string> lateLines = late.lines();
    EXPECT_NE(std::find(lateLines.begin(), lateLines.end(), "2100-01-01T00:00:00\tclip 02.mxf"), lateLines.end())
        << late.out;
    EXPECT_NE(std::find(lateLines.begin(), lateLines.end(), "2106-02-07T06:28:14\ttake.1.wav"), lateLines.end())
        << late.out;
}

TEST_F(ZavutilToolTest, LsJsonOfAnEmptyListingAndOfACount) {
    const std::string media = makeTree();
    const nlohmann::json none =
        parseJson(zavutil({"ls", media, "clips", "--pattern", "*.mov", "--json"}).out);
    EXPECT_TRUE(none["entries"].is_array());
    EXPECT_TRUE(none["entries"].empty());
    const nlohmann::json count = parseJson(zavutil({"ls", media, "clips", "--count", "--json"}).out);
    EXPECT_EQ(count["count"], 4);
}

TEST_F(ZavutilToolTest, LsIntoAMissingDirectoryFails) {
    const std::string media = makeTree();
    expectFailure(zavutil({"ls", media, "nodir"}), "ZAV_E_DIRNOTFOUND", "nodir");
    expectFailure(zavutil({"ls", media, "clips/take.1.wav"}), "ZAV_E_DIRNOTFOUND", "take.1.wav");
}

TEST_F(ZavutilToolTest, LsPrintsNamesInUtf8) {
    const std::string media = makeTree();
    const std::string name = u8"\u00FCn\u00EFcode \u00E9.wav";
    _tree.makeFile("media/clips/reel1/" + name, "media");
    const ToolRun run = zavutil({"ls", media, "clips/reel1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sorted(run.lines()), (std::vector<std::string>{"a.wav", name}));
    const nlohmann::json json =
        parseJson(zavutil({"ls", media, "clips/reel1", "--pattern", "*code*", "--json"}).out);
    ASSERT_EQ(json["entries"].size(), 1u);
    EXPECT_EQ(json["entries"][0]["name"], name);
}

TEST_F(ZavutilToolTest, ArgumentsBeyondAsciiReachTheToolAndComeBackInUtf8) {
    // A root, a directory, patterns and a path with an accent, CJK, a character outside the BMP and spaces:
    // each arrives whole, and standard output and standard error give the same UTF-8 back, in both builds.
    const std::string top = u8"M\u00E9dias \u65E5\u672C \U0001F3AC";
    const std::string sub = u8"\u00C9t\u00E9 2024";
    const std::string accented = u8"clip \u00E9.wav";
    const std::string wide = u8"\u5F71\u7247 \U0001D11E.mxf";
    _tree.makeDirectory(top + "/" + sub);
    for (const std::string& file : {accented, wide, std::string("plain.wav")}) {
        _tree.makeFile(top + "/" + sub + "/" + file, "x");
    }
    const std::string root = _tree.path(top).u8string();
    ToolRun run = zavutil({"ls", root, sub});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sorted(run.lines()), (std::vector<std::string>{accented, "plain.wav", wide})); // which, not order
    EXPECT_EQ(zavutil({"ls", root}).lines(), std::vector<std::string>{sub});
    const struct {
        std::string pattern;
        std::string name;
    } patterns[] = {{u8"*\u00E9*", accented}, {u8"*\U0001D11E*", wide}, {u8"\u5F71? *.mxf", wide}};
    for (const auto& c : patterns) {
        SCOPED_TRACE(c.pattern);
        run = zavutil({"ls", root, sub, "--pattern", c.pattern});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>{c.name});
        const nlohmann::json json = parseJson(zavutil({"ls", root, sub, "-p", c.pattern, "--json"}).out);
        ASSERT_EQ(json["entries"].size(), 1u) << json;
        EXPECT_EQ(json["entries"][0]["name"], c.name);
    }
    const std::string file = (_tree.path(top) / fs::u8path(sub) / fs::u8path(wide)).make_preferred().u8string();
    EXPECT_EQ(zavutil({"name", file}).lines(), std::vector<std::string>{u8"\u5F71\u7247 \U0001D11E"});
    const std::string missing = u8"nodir \u00E9 \U0001F3AC";
    expectFailure(zavutil({"ls", root, missing}), "ZAV_E_DIRNOTFOUND", missing);
}

TEST_F(ZavutilToolTest, DemoCompletesAndLeavesItsLogFile) {
    const fs::path logs = _tree.makeDirectory("logs");
    const ToolRun run = zavutil({"demo", "--log-dir", logs.u8string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> fields;
    for (const std::string& line : run.lines()) {
        const std::size_t gap = line.find("  ");
        if (gap != std::string::npos && line[0] != ' ') {
            const std::size_t value = line.find_first_not_of(' ', gap);
            fields[line.substr(0, gap)] = value == std::string::npos ? "" : line.substr(value);
        }
    }
    EXPECT_NE(run.out.find("clip 01.mxf"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("file:///"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("clip%2001.mxf"), std::string::npos) << run.out;
    EXPECT_NE(fields["timecode"].find("107892"), std::string::npos) << run.out;
    ASSERT_FALSE(fields["sample tree"].empty()) << run.out;
    EXPECT_FALSE(fs::exists(fs::u8path(fields["sample tree"]))) << "the sample tree is removed";
    const std::string logFile = fields["log file"];
    ASSERT_FALSE(logFile.empty()) << run.out;
    EXPECT_EQ(fs::u8path(logFile).parent_path(), logs);
    const std::string log = readFile(fs::u8path(logFile));
    EXPECT_NE(log.find("ZAVUtilLib initialized"), std::string::npos) << log;
    EXPECT_NE(log.find("demo listed 4 entries"), std::string::npos) << log;
}

TEST_F(ZavutilToolTest, DemoUrlsAreThoseOfUrlForTheSameFiles) {
#if defined(_WIN32)
    const std::string prefix; // the user's temporary directory
    const char separator = '\\';
#else
    // Names that Windows cannot hold: a backslash, read as a separator, and a "?", read as a query.
    const fs::path temp = _tree.makeDirectory("a\\b q?x");
    const std::string prefix = "TMPDIR=" + quoted(temp.u8string()) + " ";
    const char separator = '/';
#endif
    const ToolRun run = zavutil({"demo", "--no-log"}, "", prefix);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.lines();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[0].rfind("sample tree     ", 0), 0u) << run.out;
    const std::string reel = lines[0].substr(16) + separator + "clips" + separator + "reel1" + separator;
    std::size_t urls = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::size_t gap = lines[i].find("  ");
        if (lines[i][0] == ' ' || gap == std::string::npos || lines[i + 1].rfind("    url ", 0) != 0) {
            continue;
        }
        const std::string name = lines[i].substr(gap + 2);
        SCOPED_TRACE(name);
        const ToolRun url = zavutil({"url", reel + name});
        ASSERT_EQ(url.status, 0) << url.err;
        EXPECT_EQ("    url         " + url.lines().at(0), lines[i + 1]);
        ++urls;
    }
    EXPECT_EQ(urls, 4u) << run.out;
}

TEST_F(ZavutilToolTest, LogDirectoryThatCannotBeOpenedIsToldAndTheCommandRuns) {
    const std::string missing = _tree.path("no/such/dir").u8string();
    const ToolRun run = zavutil({"tc", "01:00:00:00", "--rate", "30", "--log-dir", missing});
    zavtest::expectLogWarning(run, missing, "cannot be opened");
    EXPECT_EQ(run.lines(), std::vector<std::string>{"108000"});
}

TEST_F(ZavutilToolTest, PathsOfUrlAndNameAreReadInTheWindowsForm) {
    const std::string media = makeTree();
    const std::string file = _tree.path("media/clips/clip 01.mxf").make_preferred().u8string();
    const ToolRun native = zavutil({"url", file});
    EXPECT_EQ(native.status, 0) << native.err;
    EXPECT_EQ(native.out, zavutil({"url", libraryForm("media/clips/clip 01.mxf")}).out);
    EXPECT_EQ(native.lines().at(0).rfind("file:///", 0), 0u) << native.out;
    EXPECT_EQ(zavutil({"name", file}).lines(), std::vector<std::string>{"clip 01"});
}

TEST_F(ZavutilToolTest, NativeRootIsReadThroughTheDriveMapping) {
    const std::string media = makeTree();
    // The variable reaches the child process; the Windows build's tool reads paths as they are.
    const zavtest::ScopedEnvironment drive("ZAV_DRIVE_M", _tree.root().u8string().c_str());
    const ToolRun run = zavutil({"volume", media});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines().at(0), kWindowsBuild ? media : "M:\\media");
}

} // namespace
