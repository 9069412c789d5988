// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil's command line as users meet it: its log, its errors and exit codes, its numbers, rates
// and time stamps, and its output for scripts and terminals. The built tool runs as a child process.
#include "ZavutilRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace zavtest;
namespace fs = std::filesystem;

// Where the builds differ in these tests, in one place:
// - the default log directory comes from XDG_STATE_HOME (else HOME) natively, from LOCALAPPDATA on Windows;
// - user rights (a directory another user may not read, a log file of another user) are tested natively
//   only: the Windows build runs under wine, where the one user may do everything;
// - the escapes of names on a terminal are tested natively only, on a pseudo-terminal: Windows refuses most
//   such names, and under wine the tests get no console whose text they could read back.
#if defined(_WIN32)
constexpr const char* kLogBaseVariable = "LOCALAPPDATA";
#else
constexpr const char* kLogBaseVariable = "XDG_STATE_HOME";
#endif

class ZavutilCliTest : public ZavutilFixture {};

TEST_F(ZavutilCliTest, LogGoesToTheUsersOwnDirectoryUnlessOneIsNamed) {
    const fs::path base = _tree.makeDirectory("state");
    const ScopedEnvironment unnamed("ZAVUTIL_LOG_DIR", nullptr);
    const ScopedEnvironment platform(kLogBaseVariable, base.u8string().c_str());
    const fs::path own = base / "zavutil";
    ASSERT_FALSE(fs::exists(own));
    const ToolRun run = zavutil({"tc", "00:00:01:00", "--rate", "25"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(own / todaysLogName()));
#if !defined(_WIN32)
    struct stat status {};
    ASSERT_EQ(stat(own.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "the directory is the user's alone";
#endif

    // The variable, then --log-dir, win over the default.
    const fs::path named = _tree.makeDirectory("named");
    const fs::path option = _tree.makeDirectory("option");
    const ScopedEnvironment variable("ZAVUTIL_LOG_DIR", named.u8string().c_str());
    ASSERT_EQ(zavutil({"tc", "00:00:01:00", "--rate", "25"}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(named / todaysLogName()));
    ASSERT_EQ(zavutil({"tc", "00:00:01:00", "--rate", "25", "--log-dir", option.u8string()}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(option / todaysLogName()));
}

#if !defined(_WIN32)
TEST_F(ZavutilCliTest, DefaultLogDirectoryFallsBackToTheHomeDirectory) {
    const fs::path home = _tree.makeDirectory("home");
    const ScopedEnvironment unnamed("ZAVUTIL_LOG_DIR", nullptr);
    const ScopedEnvironment state("XDG_STATE_HOME", "relative/ignored");
    const ScopedEnvironment homeVariable("HOME", home.c_str());
    ASSERT_EQ(zavutil({"tc", "00:00:01:00", "--rate", "25"}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(home / ".local/state/zavutil" / todaysLogName()));
    EXPECT_FALSE(fs::exists(_tree.path("relative")));
}
#endif

TEST_F(ZavutilCliTest, LogThatCannotBeOpenedIsToldOnceWithTheReasonAndTheCommandRuns) {
    // A directory where the log file should be: no user can open it as a file.
    const fs::path logs = _tree.makeDirectory("logs");
    _tree.makeDirectory("logs/" + todaysLogName());
    const ToolRun run = zavutil({"tc", "00:00:01:00", "--rate", "25", "--log-dir", logs.u8string()});
    zavtest::expectLogWarning(run, todaysLogName(), kWindowsBuild ? "cannot be opened" : "is not a regular file");
    EXPECT_NE(run.err.find(logs.u8string()), std::string::npos) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>{"25"});
    // A directory that does not exist.
    const std::string missing = _tree.path("no/such").u8string();
    const std::string mobid(64, '0');
    const ToolRun mobidRun = zavutil({"mobid", mobid, "--log-dir", missing});
    zavtest::expectLogWarning(mobidRun, missing, "cannot be opened");
    EXPECT_FALSE(mobidRun.out.empty());
    // A wrong command line is told as such, alone.
    expectUsageError(zavutil({"mobid", "00", "--log-dir", missing}), "not a MobID");
    expectUsageError(zavutil({"tc", "1:2", "--rate", "25", "--log-dir", missing}), "not a timecode");
}

#if !defined(_WIN32)
/// The prefix that runs the tool as another user (nobody) when the tests run as root; empty otherwise, when
/// taking the rights away from the files does the same.
std::string asAnotherUser() {
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

/// A directory any user may write, for the other user's log.
fs::path sharedDirectory(const TempTree& tree) {
    const fs::path shared = tree.makeDirectory("shared");
    fs::permissions(shared, fs::perms::all);
    return shared;
}

TEST_F(ZavutilCliTest, UnreadableDirectoryIsAccessDenied) {
    const std::string other = asAnotherUser();
    const ScopedEnvironment logDir("ZAVUTIL_LOG_DIR", sharedDirectory(_tree).c_str());
    const std::string media = makeTree();
    fs::permissions(_tree.path("media/clips"), other.empty() ? fs::perms::none : fs::perms::owner_all);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"ls", media, "clips"},
                                                      {"ls", media, "clips", "--count"},
                                                      {"ls", media + "/clips", "--json"},
                                                      {"ls", media, "clips", "-0"}}) {
        SCOPED_TRACE(joined(arguments));
        expectFailure(zavutil(arguments, "", other), "ERROR_ACCESS_DENIED (access denied)", "clips");
    }
    fs::permissions(_tree.path("media/clips"), fs::perms::owner_all);
    // The parent, which that user may read, lists as before.
    const ToolRun parent = zavutil({"ls", media}, "", other);
    EXPECT_EQ(parent.status, 0) << parent.err;
    EXPECT_EQ(parent.lines(), std::vector<std::string>{"clips"});
}

TEST_F(ZavutilCliTest, AnotherUsersLogFileStopsNoCommandOfTheirOwn) {
    const std::string other = asAnotherUser();
    const fs::path shared = sharedDirectory(_tree);
    // Planted by another user at the log's name, in any case, in a directory every user may write.
    std::string planted = todaysLogName();
    for (char& c : planted) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::string& name : {todaysLogName(), planted}) {
        ASSERT_TRUE(TempTree::makeFileAt(shared / name, ""));
        fs::permissions(shared / name, fs::perms::owner_read);
    }
    // Named as the log directory, the run logs into the user's own directory there.
    const ScopedEnvironment logDir("ZAVUTIL_LOG_DIR", shared.c_str());
    const ToolRun shared_run = zavutil({"tc", "00:00:01:00", "--rate", "25"}, "", other);
    EXPECT_EQ(shared_run.status, 0) << shared_run.err;
    EXPECT_EQ(shared_run.err, "");
    EXPECT_EQ(shared_run.lines(), std::vector<std::string>{"25"});
    const std::string uid = other.empty() ? std::to_string(geteuid()) : "65534";
    EXPECT_TRUE(fs::is_regular_file(shared / ("ZAVLogger-" + uid) / todaysLogName()));
    EXPECT_EQ(fs::file_size(shared / todaysLogName()), 0u);
    // By default each user logs in a directory of their own.
    const fs::path state = _tree.makeDirectory("state");
    fs::permissions(state, fs::perms::all);
    const std::string own = "env -u ZAVUTIL_LOG_DIR XDG_STATE_HOME=" + quoted(state.u8string()) + " ";
    const ToolRun run = zavutil({"tc", "00:00:01:00", "--rate", "25"}, "", other + own);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>{"25"});
    // The state directory is shared (others may write it): the log is in that user's own directory in it.
    EXPECT_TRUE(fs::is_regular_file(state / "zavutil" / todaysLogName()) ||
                fs::is_regular_file(state / "zavutil" / ("ZAVLogger-" + uid) / todaysLogName()));
}
#endif

TEST_F(ZavutilCliTest, UnknownCommandsAndOptionsAreNamedWithTheClosestValidOne) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"bogus"}, "zavutil: unknown command bogus; commands: tc, maxdur, url"},
        {{"TC", "01:00:00:00", "--rate", "25"}, "zavutil: unknown command TC; did you mean tc?"},
        {{"stmp", "--time", "0"}, "zavutil: unknown command stmp; did you mean stamp?"},
        {{"--bogus"}, "zavutil: unknown option --bogus; options: --help, --version, --log-dir"},
        {{"tc", "01:00:00:00", "--rat", "25"}, "zavutil: tc: unknown option --rat; did you mean --rate?"},
        {{"ls", "x", "--patern", "*"}, "zavutil: ls: unknown option --patern; did you mean --pattern?"},
        {{"ls", "x", "-q"}, "zavutil: ls: unknown option -q; options: --help, --pattern"},
        // Each option once, though the command and the top level both have --help.
        {{"demo", "--zzzzzz"}, "zavutil: demo: unknown option --zzzzzz; options: --help, --version, --log-dir"},
        {{"tc", "01:00:00:00"}, "zavutil: tc: --rate is required"},
        {{}, "zavutil: a command is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const ToolRun run = zavutil(c.arguments);
        expectUsageError(run, c.message);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}

TEST_F(ZavutilCliTest, ExitCodesFollowOneRule) {
    const ToolRun help = zavutil({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status: 0 success; 1 the operation failed"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("2 the command line is wrong"), std::string::npos) << help.out;

    const std::string media = makeTree();
    // Malformed arguments of every command exit with 2.
    const std::vector<std::vector<std::string>> usage = {
        {"tc", "1:2", "--rate", "25"},
        {"tc", "00:00:00:00", "--rate", "25x"},
        {"maxdur", "--rate", ""},
        {"mobid", "XYZ"},
        {"stamp", "yesterday"},
        {"stamp", "--time", "soon"},
        {"url", ""},
        {"name", ""},
        {"ls", media, "--count", "--null"},
    };
    for (const auto& arguments : usage) {
        SCOPED_TRACE(joined(arguments));
        expectUsageError(zavutil(arguments));
    }
    // Operations that fail exit with 1.
    expectFailure(zavutil({"ls", media, "nodir"}), "ZAV_E_DIRNOTFOUND", "nodir");
    expectFailure(zavutil({"volume", "relative"}), "ZAV_E_DIRNOTFOUND", "relative");
}

TEST_F(ZavutilCliTest, FailedWriteToStandardOutputExitsWithOne) {
    const std::string media = makeTree();
    // The device refuses every write (wine maps Z:\dev\full to it).
    const std::string full = kWindowsBuild ? "Z:\\dev\\full" : "/dev/full";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"ls", media, "clips"},
                                                      {"ls", media, "clips", "--json"},
                                                      {"tc", "00:00:01:00", "--rate", "25"},
                                                      {"url", "a", "b", "--json"},
                                                      {"--help"},
                                                      {"ls", "--help"},
                                                      {"--version"}}) {
        SCOPED_TRACE(joined(arguments));
        const ToolRun run = zavutil(arguments, full);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("standard output cannot be written: No space left on device"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.rfind("zavutil: ", 0), 0u) << run.err;
    }
}

TEST_F(ZavutilCliTest, NumbersAreDecimalAndInRange) {
    const struct {
        std::vector<std::string> arguments;
        const char* out; ///< null: refused with exit 2 and `message`
        const char* message;
    } cases[] = {
        {{"tc", "00:00:01:00", "--rate", "030"}, "30", ""},
        {{"tc", "00:00:01:00", "--rate", "0x1e"}, nullptr, "from 1 to 9942"},
        {{"tc", "00:00:01:00", "--rate", "036"}, "36", ""},
        {{"tc", "00:00:01:00", "--rate", "+30"}, nullptr, "'+30'"},
        {{"tc", "00:00:01:00", "--rate", " 30"}, nullptr, "' 30'"},
        {{"tc", "00:00:01:00", "--rate", ""}, nullptr, "''"},
        {{"tc", "00:00:01:00", "--rate", "0"}, nullptr, "from 1 to 9942"},
        {{"tc", "00:00:01:00", "--rate", "9943"}, nullptr, "from 1 to 9942"},
        {{"tc", "00:00:01:00", "--rate", "99999999999999999999999"}, nullptr, "from 1 to 9942"},
        {{"maxdur", "--rate", "9942"}, "4294944000", ""},
        {{"stamp", "--time", "010"}, "1970-01-01 00:00:00\n0", ""},
        {{"stamp", "--time", ""}, nullptr, "from -2147483648 to 2147483647"},
        {{"stamp", "--time", "0x10"}, nullptr, "from -2147483648 to 2147483647"},
        {{"stamp", "--time", "-2147483648"}, "1901-12-13 00:00:00", ""}, // its midnight has no 32-bit seconds
        {{"stamp", "--time", "2147483647"}, "2038-01-19 00:00:00\n2147472000", ""},
        {{"stamp", "--time", "2147483648"}, nullptr, "out of range (-2147483648 to 2147483647): 2147483648"},
        {{"stamp", "--time", "-2147483649"}, nullptr, "out of range (-2147483648 to 2147483647)"},
        {{"stamp", "--time", "4294967295"}, nullptr, "out of range (-2147483648 to 2147483647)"},
        // Digits past 2^64 never wrap around to a value in range, on either side of zero.
        {{"tc", "--frames", "18446744073709551616", "-r", "25"}, nullptr, "out of range (0 to 10799999)"},
        {{"tc", "--frames", "18446744073709551615", "-r", "25"}, nullptr, "out of range (0 to 10799999)"},
        {{"tc", "--frames", "9223372036854775808", "-r", "25"}, nullptr, "out of range (0 to 10799999)"},
        {{"stamp", "--time", "-18446744073709551616"}, nullptr, "out of range (-2147483648 to 2147483647)"},
        {{"stamp", "--time", "18446744073709551616"}, nullptr, "out of range (-2147483648 to 2147483647)"},
        {{"stamp", "--time", "-9223372036854775808"}, nullptr, "out of range (-2147483648 to 2147483647)"},
        {{"stamp", "--time", "-4294967296"}, nullptr, "out of range (-2147483648 to 2147483647)"},
        // One rule for signs: a minus sign in every number, -0 is 0, no plus sign, nothing after the sign.
        {{"tc", "--frames", "-0", "-r", "25"}, "00:00:00:00", ""},
        {{"tc", "--frames=-0", "-r", "25"}, "00:00:00:00", ""},
        {{"tc", "--frames", "-00", "-r", "25"}, "00:00:00:00", ""},
        {{"stamp", "--time", "-0"}, "1970-01-01 00:00:00\n0", ""},
        {{"tc", "--frames", "-1", "-r", "25"}, nullptr, "out of range (0 to 10799999): -1"},
        {{"tc", "--frames", "+0", "-r", "25"}, nullptr, "must be a decimal number from 0 to 10799999: '+0'"},
        {{"stamp", "--time", "+5"}, nullptr, "must be a decimal number from -2147483648 to 2147483647: '+5'"},
        {{"stamp", "--time", "-"}, nullptr, "must be a decimal number"},
        {{"stamp", "--time", "--5"}, nullptr, "must be a decimal number"},
        {{"stamp", "--time", "- 5"}, nullptr, "must be a decimal number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const ToolRun run = zavutil(c.arguments);
        if (c.out == nullptr) {
            expectUsageError(run, c.message);
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.lines(), linesOf(c.out));
        }
    }
    EXPECT_EQ(parseJson(zavutil({"stamp", "--time", "010", "--json"}).out)["time"], 10);
}

TEST_F(ZavutilCliTest, RatesByNameCountAsTheirTimebase) {
    const struct {
        const char* rate;
        int timebase; ///< 0: refused
    } cases[] = {
        {"23.976", 24}, {"23.98", 24},   {"24", 24},     {"25", 25},    {"29.97", 30},  {"29.970", 30},
        {"30", 30},     {"30.0", 30},    {"47.952", 48}, {"48", 48},    {"50", 50},     {"59.94", 60},
        {"60", 60},     {"119.88", 120}, {"29.9", 0},    {"29.971", 0}, {"25.5", 0},    {"30.", 0},
        {".5", 0},      {"0.0", 0},      {"29.97.0", 0}, {"29,97", 0},  {"23.9760", 0}, {"9942.5", 0},
        // Fractions as media probes write them: exact whole or NTSC rates only.
        {"30000/1001", 30}, {"24000/1001", 24}, {"60000/1001", 60}, {"25/1", 25},   {"50/2", 25},
        {"9942/1", 9942},   {"2997/100", 0},    {"30001/1001", 0},  {"0/0", 0},     {"25/0", 0},
        {"9943/1", 0},      {"/1001", 0},       {"30000/", 0},      {"1/2", 0},     {"-25/1", 0},
        {"30000/1001/1", 0}, {"18446744073709551616/1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const ToolRun run = zavutil({"tc", "00:00:01:00", "--rate", c.rate, "--json"});
        if (c.timebase == 0) {
            expectUsageError(run, std::string("or a fraction N/D such as 30000/1001: '") + c.rate + "'");
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json json = parseJson(run.out);
        EXPECT_EQ(json["rate"], c.timebase);
        EXPECT_EQ(json["frames"], c.timebase);
    }
    // Drop frame as the notation or --drop says, at the fractional rate's timebase.
    EXPECT_EQ(zavutil({"tc", "01:00:00;00", "-r", "29.97"}).lines(), std::vector<std::string>{"107892"});
    EXPECT_EQ(zavutil({"tc", "01:00:00:00", "-r", "29.97"}).lines(), std::vector<std::string>{"108000"});
    EXPECT_EQ(zavutil({"tc", "01:00:00:00", "-r", "59.94", "--drop"}).lines(),
              std::vector<std::string>{"215784"});
    const ToolRun help = zavutil({"tc", "--help"});
    EXPECT_NE(help.out.find("29.97 is 30"), std::string::npos) << help.out;
}

TEST_F(ZavutilCliTest, LabelsThatDropFrameCountingSkipsAreRefused) {
    const struct {
        std::vector<std::string> arguments;
        const char* before;
        const char* after;
    } refused[] = {
        {{"tc", "00:01:00;00", "--rate", "30"}, "00:00:59;29", "00:01:00;02"},
        {{"tc", "00:01:00;01", "--rate", "29.97"}, "00:00:59;29", "00:01:00;02"},
        {{"tc", "00:01:00:00", "--rate", "30", "--drop"}, "00:00:59;29", "00:01:00;02"},
        {{"tc", "05:59:00;03", "--rate", "60"}, "05:58:59;59", "05:59:00;04"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(joined(c.arguments));
        expectUsageError(zavutil(c.arguments),
                         std::string("the nearest labels are ") + c.before + " and " + c.after);
    }
    // The labels around them, the tenth minute and other rates count as before, and frames keep rising.
    const struct {
        std::vector<std::string> arguments;
        const char* frames;
    } accepted[] = {
        {{"tc", "00:00:59;29", "--rate", "30"}, "1799"},  {{"tc", "00:01:00;02", "--rate", "30"}, "1800"},
        {{"tc", "00:10:00;00", "--rate", "30"}, "17982"}, {{"tc", "00:01:00:00", "--rate", "25"}, "1500"},
        {{"tc", "00:01:00:00", "--rate", "24"}, "1440"},  {{"tc", "00:01:00:00", "--rate", "30"}, "1800"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(joined(c.arguments));
        const ToolRun run = zavutil(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>{c.frames});
    }
    expectUsageError(zavutil({"tc", "00:01:00;02", "--rate", "30", "--no-drop"}), "--no-drop");
}

TEST_F(ZavutilCliTest, DropFrameIsRefusedWhereTheRateHasNone) {
    const std::vector<std::string> refused[] = {
        {"tc", "00:01:00;00", "--rate", "25"},      {"tc", "00:00:01:00", "--rate", "25", "--drop"},
        {"tc", "00:00:01;00", "--rate", "23.976"},  {"tc", "--frames", "5", "--rate", "24", "--drop"},
        {"maxdur", "--rate", "50", "--drop"},       {"maxdur", "--rate", "120", "--drop"},
        {"tc", "00:00:01;00", "--rate", "24000/1001"},
    };
    for (const auto& arguments : refused) {
        SCOPED_TRACE(joined(arguments));
        expectUsageError(zavutil(arguments), "drop-frame, which exists at the timebases 30 and 60 only");
    }
    // The rates that have it, in each notation.
    EXPECT_EQ(zavutil({"tc", "00:10:00;00", "--rate", "30000/1001"}).lines(), std::vector<std::string>{"17982"});
    EXPECT_EQ(zavutil({"maxdur", "--rate", "60", "--drop"}).lines(), std::vector<std::string>{"25894080"});
}

TEST_F(ZavutilCliTest, TimecodesStayBelowTheMaximumDuration) {
    const struct {
        const char* timecode;
        const char* rate;
        const char* drop; ///< the flag of maxdur
    } cases[] = {
        {"119:59:59:29", "30", "--no-drop"},     {"119:59:59;29", "30", "--drop"},
        {"119:59:59;59", "59.94", "--drop"},     {"119:59:59:24", "25", "--no-drop"},
        {"119:59:59:23", "23.976", "--no-drop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timecode) + " at " + c.rate);
        const ToolRun last = zavutil({"tc", c.timecode, "--rate", c.rate});
        ASSERT_EQ(last.status, 0) << last.err;
        const ToolRun maximum = zavutil({"maxdur", "--rate", c.rate, c.drop});
        ASSERT_EQ(maximum.status, 0) << maximum.err;
        EXPECT_EQ(std::stoull(last.out) + 1, std::stoull(maximum.out)) << "the last label is the last frame";
    }
    expectUsageError(zavutil({"tc", "120:00:00:00", "--rate", "30"}), "out of range");
    expectUsageError(zavutil({"maxdur", "--rate", "30", "--drop", "--no-drop"}));
    const nlohmann::json json = parseJson(zavutil({"maxdur", "-r", "29.97", "--drop", "-j"}).out);
    EXPECT_EQ(json["rate"], 30);
    EXPECT_EQ(json["drop"], true);
    EXPECT_EQ(json["frames"], 12947040);
}

TEST_F(ZavutilCliTest, StampsAreStrict) {
    const struct {
        const char* text;
        const char* stamp; ///< null: refused with exit 2 and `message`
        const char* message;
    } cases[] = {
        {"2024-02-29 13:45:07", "2024-02-29 13:45:07\n1709214307", ""},
        {"2000-02-29T23:59:59", "2000-02-29 23:59:59\n951868799", ""},
        {"0001-01-01 00:00:00", "0001-01-01 00:00:00", ""}, // no 32-bit seconds: the stamp alone
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59", ""},
        {"99999-02-29 13:45:07", nullptr, "not a time stamp YYYY-MM-DD HH:MM:SS"},
        {"abcd-ef-gh ij:kl:mn", nullptr, "not a time stamp"},
        {"2004:05:06 07:08:09", nullptr, "not a time stamp"},
        {"2004-05-06 07:08:09.75", nullptr, "not a time stamp"},
        {"2004-05-06t07:08:09", nullptr, "not a time stamp"},
        {"2004-5-6 7:8:9", nullptr, "not a time stamp"},
        {"", nullptr, "not a time stamp"},
        {"2023-02-29 00:00:00", nullptr, "day 29 is not a day of 2023-02 (01 to 28)"},
        {"1900-02-29 00:00:00", nullptr, "day 29 is not a day of 1900-02"},
        {"2023-04-31 00:00:00", nullptr, "day 31 is not a day of 2023-04 (01 to 30)"},
        {"2023-01-00 00:00:00", nullptr, "day 00"},
        {"2023-13-01 00:00:00", nullptr, "month 13 is not 01 to 12"},
        {"2023-00-01 00:00:00", nullptr, "month 00"},
        {"2023-02-28 25:61:61", nullptr, "time 25:61:61 out of range"},
        {"2023-02-28 24:00:00", nullptr, "out of range"},
        {"2023-02-28 23:60:00", nullptr, "out of range"},
        {"2023-02-28 23:59:60", nullptr, "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ToolRun run = zavutil({"stamp", c.text});
        if (c.stamp == nullptr) {
            expectUsageError(run, c.message);
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.lines(), linesOf(c.stamp));
        }
    }
    const nlohmann::json text = parseJson(zavutil({"stamp", "2004-05-06T07:08:09", "-j"}).out);
    EXPECT_EQ(text["hour"], 7);
    EXPECT_EQ(text["timeOfDayKept"], true);
    const nlohmann::json time = parseJson(zavutil({"stamp", "--time", "86399", "-j"}).out);
    EXPECT_EQ(time["hour"], 0);
    EXPECT_EQ(time["timeOfDayKept"], false) << "a time value keeps only its date";
}

TEST_F(ZavutilCliTest, ShortOptions) {
    const std::string media = makeTree();
    EXPECT_EQ(zavutil({"tc", "00:00:01:00", "-r", "25"}).lines(), std::vector<std::string>{"25"});
    EXPECT_EQ(zavutil({"tc", "00:00:01:00", "-r25"}).lines(), std::vector<std::string>{"25"});
    EXPECT_EQ(zavutil({"maxdur", "-jr", "25"}).lines(),
              zavutil({"maxdur", "--json", "--rate", "25"}).lines());
    EXPECT_EQ(zavutil({"ls", media, "clips", "-p", "*.mxf"}).lines(),
              zavutil({"ls", media, "clips", "--pattern", "*.mxf"}).lines());
    EXPECT_EQ(parseJson(zavutil({"name", "a.b", "-j"}).out)["name"], "a");
}

TEST_F(ZavutilCliTest, SlashFirstArgumentsArePaths) {
    // On Windows too: only - and -- begin an option.
    const struct {
        const char* command;
        const char* out;
    } cases[] = {{"name", "file"}, {"url", "file:///%2Fusr%2Flocal%2Ffile.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const ToolRun run = zavutil({c.command, "/usr/local/file.txt"});
        EXPECT_EQ(run.status, 0) << run.err;
        if (kWindowsBuild) {
            EXPECT_EQ(run.lines(), std::vector<std::string>{c.out});
        } else {
            // The native tool reads /usr/local/file.txt through the drive mapping (Z:\usr\local\file.txt).
            EXPECT_EQ(run.lines().size(), 1u) << run.out;
        }
    }
    EXPECT_EQ(zavutil({"name", "/usr/local/file.txt"}).lines(), std::vector<std::string>{"file"});
}

TEST_F(ZavutilCliTest, NullSeparatesNames) {
    const std::string media = makeTree();
    const ToolRun run = zavutil({"ls", media, "clips", "-p", "clip*", "-0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const bool inOrder = run.out == std::string("clip 01.mxf\0clip 02.mxf\0", 24) ||
                         run.out == std::string("clip 02.mxf\0clip 01.mxf\0", 24);
    EXPECT_TRUE(inOrder) << run.out;
    expectUsageError(zavutil({"ls", media, "--null", "--json"}));
}

TEST_F(ZavutilCliTest, JsonIsValidUtf8WhateverTheNames) {
    const std::string media = makeTree();
    // A name the system gives in no valid UTF-8 (natively a byte 0xFF, on Windows a lone surrogate).
#if defined(_WIN32)
    const fs::path odd = _tree.path("media/clips/reel1") / fs::path(std::wstring(L"bad\xD800.wav"));
#else
    const fs::path odd = _tree.path("media/clips/reel1") / fs::path(std::string("bad\xFF.wav"));
#endif
    const bool made = TempTree::makeFileAt(odd, "x");
    const ToolRun ls = zavutil({"ls", media, "clips/reel1", "--json"});
    ASSERT_EQ(ls.status, 0) << ls.err;
    // A byte that is not UTF-8 is written as \udcXX, which Python's surrogateescape reads back as the byte
    // and a strict parser refuses as a lone surrogate: read as \u00XX here, the whole must parse.
    std::string strict = ls.out;
    for (std::size_t at = strict.find("\\udc"); at != std::string::npos; at = strict.find("\\udc", at)) {
        strict.replace(at, 4, "\\u00");
    }
    const nlohmann::json json = parseJson(strict); // the parser refuses text that is not UTF-8
    ASSERT_TRUE(json["entries"].is_array());
    if (made && !kWindowsBuild) {
        EXPECT_NE(ls.out.find("bad\\udcff.wav"), std::string::npos) << ls.out;
    }
    EXPECT_EQ(json["entries"].size(), made ? 2u : 1u) << ls.out;
    // Names that JSON escapes come back exact (Windows refuses quotes, backslashes and control characters).
    std::vector<std::string> names = {u8"it's \u00FC \U0001F3AC.wav", "plain.wav"};
    if (!kWindowsBuild) {
        names.push_back("q\"b\\t\t\x01\x7F.wav");
    }
    _tree.makeDirectory("media/escapes");
    for (const std::string& name : names) {
        ASSERT_TRUE(TempTree::makeFileAt(_tree.path("media/escapes") / fs::u8path(name), "x")) << name;
    }
    std::vector<std::string> listed;
    const nlohmann::json escapes = parseJson(zavutil({"ls", media, "escapes", "-j"}).out);
    for (const auto& entry : escapes["entries"]) {
        listed.push_back(entry["name"]);
    }
    std::sort(names.begin(), names.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    // Arguments that are not UTF-8 come back valid too, their bytes written as a listing writes them.
    const ToolRun url = zavutil({"url",
                                 "a\xFF"
                                 "b",
                                 "c", "s\xED\xA0\x80", "--json"});
    ASSERT_EQ(url.status, 0) << url.err;
    if (!kWindowsBuild) { // the Windows build reads its arguments as UTF-16, in which no byte stands alone
        EXPECT_NE(url.out.find("\"a\\udcffb\""), std::string::npos) << url.out;
        // A surrogate's bytes are no UTF-8: each is written as a byte of its own.
        EXPECT_NE(url.out.find("\"s\\udced\\udca0\\udc80\""), std::string::npos) << url.out;
    }
    std::string strictUrl = url.out;
    for (std::size_t at = strictUrl.find("\\udc"); at != std::string::npos; at = strictUrl.find("\\udc", at)) {
        strictUrl.replace(at, 4, "\\u00");
    }
    EXPECT_EQ(parseJson(strictUrl).size(), 3u) << url.out;
}

TEST_F(ZavutilCliTest, LsStreamsOneJsonDocument) {
    const std::string media = makeTree();
    _tree.makeDirectory("media/many");
    for (int i = 0; i < 300; ++i) {
        _tree.makeFile("media/many/file" + std::to_string(i) + ".wav");
    }
    const ToolRun run = zavutil({"ls", media, "many", "--json", "--dates"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines().size(), 1u);
    const nlohmann::json json = parseJson(run.out);
    EXPECT_EQ(json["entries"].size(), 300u);
    EXPECT_TRUE(json["entries"][0]["modified"].is_string());
}

#if !defined(_WIN32)
TEST_F(ZavutilCliTest, ControlCharactersAreEscapedOnATerminal) {
    const std::string media = makeTree();
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"tab\there.wav", "tab\\there.wav"},
        {"line\nend.wav", "line\\nend.wav"},
        {"one\x01.wav", "one\\001.wav"},
        {"del\x7F.wav", "del\\177.wav"},
        {"back\\slash.wav", "back\\slash.wav"}, // alone it needs no escape
        {"back\\slash\x01.wav", "back\\\\slash\\001.wav"}, // beside one, doubled
        {"c1\u0085.wav", "c1\\302\\205.wav"},
        {"last\u009F.wav", "last\\302\\237.wav"},   // the last C1 control
        {"nbsp\u00A0.wav", "nbsp\u00A0.wav"},         // the first character after them
        {"ov\xC0\xAF.wav", "ov\\300\\257.wav"},      // an overlong form, byte by byte
        {"sur\xED\xA0\x80.wav", "sur\\355\\240\\200.wav"}, // a surrogate's bytes
        {u8"\u00FCn\u00EFcode.wav", u8"\u00FCn\u00EFcode.wav"},
    };
    _tree.makeDirectory("media/odd");
    std::vector<std::string> names, shown;
    for (const auto& c : cases) {
        ASSERT_TRUE(TempTree::makeFileAt(_tree.path("media/odd") / fs::path(c.name), "x"));
        names.push_back(c.name);
        shown.push_back(c.shown);
    }
    std::sort(names.begin(), names.end());
    std::sort(shown.begin(), shown.end());
    // Into a file or pipe the names are as they are (NUL-separated, since one holds a line end).
    const ToolRun plain = zavutil({"ls", media, "odd", "-0"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> got;
    for (std::size_t start = 0, end; (end = plain.out.find('\0', start)) != std::string::npos;
         start = end + 1) {
        got.push_back(plain.out.substr(start, end - start));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, names);
    // On a terminal each name is one line of escapes.
    const ToolRun terminal = zavutilOnTerminal({"ls", media, "odd"});
    EXPECT_EQ(terminal.status, 0) << terminal.err;
    std::vector<std::string> lines = terminal.lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, shown) << terminal.out;
    const ToolRun dates = zavutilOnTerminal({"ls", media, "odd", "--dates", "-p", "*.*"});
    EXPECT_NE(dates.out.find("\tone\\001.wav\n"), std::string::npos) << dates.out;
    // JSON and NUL-separated output stay exact on a terminal.
    const ToolRun json = zavutilOnTerminal({"ls", media, "odd", "-p", "tab*", "-j"});
    EXPECT_EQ(parseJson(json.out)["entries"][0]["name"], "tab\there.wav");
    EXPECT_EQ(zavutilOnTerminal({"ls", media, "odd", "-p", "tab*", "-0"}).out,
              std::string("tab\there.wav") + '\0');
}
#endif

} // namespace
