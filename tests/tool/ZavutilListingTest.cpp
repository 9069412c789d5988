// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil ls with details and recursion: -l, -R, --utc and the JSON records, every date right from
// 1601 to 30828, and a directory below that cannot be read.
#include "EntryOracle.h"
#include "ZavutilRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "ZAVWindows.h"
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using namespace zavtest;

// Each test builds a small tree through the fixture, runs zavutil as a separate process and
// compares its exit status and output with literal text or with what the operating system reports.
// Entry times have to be set after the tree is complete and before the tool runs, since a listing
// shows whatever the file system holds at that moment. localIso works out expected local times
// without using the tool, and the date range test first reads back what the file system kept
// before it demands exact text. Changed permissions and directories outside the fixture's tree are
// put right before the results are judged.
class ZavutilListingTest : public ZavutilFixture {
protected:
    /// makeTree's files with known times: clip 01.mxf at 2038-01-19T03:14:08Z (past 32-bit seconds), take.1.wav
    /// at 1969-12-31T23:59:59Z (before 1970), the others and reel1 at 2026-12-22T15:04:05Z.
    std::string makeTimedTree() {
        // The tree comes first, since creating an entry changes the modification time of the
        // directory that holds it and would overwrite the times set below for reel1 and clips.
        const std::string media = makeTree();
        const struct {
            const char* path;
            std::int64_t seconds;
        } times[] = {{"media/clips/clip 01.mxf", 2147483648},  {"media/clips/take.1.wav", -1},
                     {"media/clips/clip 02.mxf", 1797951845}, {"media/clips/reel1/a.wav", 1797951845},
                     {"media/clips/reel1", 1797951845},       {"media/clips", 1797951845}};
        for (const auto& entry : times) {
            // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
            // cannot stand in a function that returns a string.
            EXPECT_TRUE(setEntryTimes(_tree.path(entry.path), {entry.seconds, 0}, {entry.seconds, 0})) << entry.path;
        }
        return media;
    }
};

TEST_F(ZavutilListingTest, LongListingGivesModeSizeAndTimeInUtc) {
    const std::string media = makeTimedTree();
    const ToolRun run = zavutil({"ls", media, "clips", "-l", "--utc"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Entries come in name order with the directory among the files. A directory leaves the size
    // column blank but keeps its width, so the times still line up, and a.wav is absent because
    // nothing asks for recursion.
    EXPECT_EQ(run.lines(), (std::vector<std::string>{
                               "-a----                5  2038-01-19T03:14:08Z  clip 01.mxf",
                               "-a----                5  2026-12-22T15:04:05Z  clip 02.mxf",
                               "d-----                   2026-12-22T15:04:05Z  reel1",
                               "-a----                5  1969-12-31T23:59:59Z  take.1.wav",
                           }));
    // --utc is refused without -l.
    expectUsageError(zavutil({"ls", media, "--utc"}), "--utc");
    expectUsageError(zavutil({"ls", media, "-l", "--dates"}), "--dates");
}

TEST_F(ZavutilListingTest, RecursiveListingGivesPathsInTheWindowsFormDirectoryByDirectory) {
    const std::string media = makeTree();
    const ToolRun run = zavutil({"ls", media, "-R"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A directory is listed whole before anything below it: take.1.wav, still in clips, precedes
    // reel1\a.wav, where a depth-first walk would put a.wav straight after reel1.
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"clips", "clips\\clip 01.mxf", "clips\\clip 02.mxf",
                                                     "clips\\reel1", "clips\\take.1.wav", "clips\\reel1\\a.wav"}));
    EXPECT_EQ(zavutil({"ls", media, "-R", "--count"}).lines(), std::vector<std::string>{"6"});
    // The number of threads must not show in the output, so the whole text is compared with the
    // default run's, order included. 8 is accepted and 9 refused.
    EXPECT_EQ(zavutil({"ls", media, "-R", "--threads", "1"}).out, run.out);
    EXPECT_EQ(zavutil({"ls", media, "-R", "--threads", "8"}).out, run.out);
    expectUsageError(zavutil({"ls", media, "-R", "--threads", "9"}), "--threads");
    // The pattern ignores case and filters what is printed, not where the walk goes: clips and
    // reel1 do not match, yet the files in them are found.
    EXPECT_EQ(zavutil({"ls", media, "-R", "-p", "*.WAV"}).lines(),
              (std::vector<std::string>{"clips\\take.1.wav", "clips\\reel1\\a.wav"}));
    const nlohmann::json count = parseJson(zavutil({"ls", media, "clips", "-R", "--count", "--json"}).out);
    // The starting directory is not counted: two clips, reel1, take.1.wav and reel1\a.wav make 5,
    // against 6 from the root, where clips is an entry too.
    EXPECT_EQ(count["count"], 5);
}

TEST_F(ZavutilListingTest, JsonRecordsCarryKindSizeTimesAndAttributes) {
    const std::string media = makeTimedTree();
    const ToolRun run = zavutil({"ls", media, "clips", "-R", "-l", "--utc", "--json", "-p", "*.*"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parseJson(run.out);
    EXPECT_EQ(json["dir"], "clips");
    const nlohmann::json& entries = json["entries"];
    // Fatal, since the indexes up to 4 below rely on this size.
    ASSERT_EQ(entries.size(), 5u) << run.out; // reel1 matches *.* as on Windows
    // Comparing the whole object also catches a field added or dropped. The path equals the name
    // here because paths are relative to the listed directory, clips.
    const nlohmann::json first = {{"name", "clip 01.mxf"},
                                  {"path", "clip 01.mxf"},
                                  {"kind", "file"},
                                  {"size", 5},
                                  {"modified", "2038-01-19T03:14:08Z"},
                                  {"modified_ns", 2147483648000000000},
                                  {"attributes", {"ARCHIVE"}}};
    EXPECT_EQ(entries[0], first);
    EXPECT_EQ(entries[2]["kind"], "directory");
    EXPECT_EQ(entries[2]["attributes"], nlohmann::json({"DIRECTORY"}));
    // take.1.wav, one second before 1970, so the count is negative: -1 * 1000000000.
    EXPECT_EQ(entries[3]["modified_ns"], -1000000000);
    EXPECT_EQ(entries[4]["path"], "reel1\\a.wav");
    EXPECT_EQ(entries[4]["name"], "a.wav");
}

/// The local time of `seconds` with its offset, as the system gives it (the oracle of the tool's text).
std::string localIso(std::int64_t seconds) {
#if defined(_WIN32)
    // FILETIME counts 100-nanosecond steps from 1601, which lies 11644473600 seconds before 1970.
    // For -1 the sum is 11644473599, still positive, so the cast to unsigned loses nothing.
    const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600) * 10000000u;
    FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utcFields;
    SYSTEMTIME local;
    FileTimeToSystemTime(&utc, &utcFields);
    SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &local);
    FILETIME localTime;
    SystemTimeToFileTime(&local, &localTime);
    // The local clock reading, converted as if it were UTC, minus the true instant gives the
    // offset; 600000000 steps are one minute, so a zone at -03:30 yields -210.
    const std::int64_t offset =
        (static_cast<std::int64_t>((static_cast<std::uint64_t>(localTime.dwHighDateTime) << 32) |
                                   localTime.dwLowDateTime) -
         static_cast<std::int64_t>(ticks)) / 600000000;
    char text[48];
    // The sign is printed apart from the digits: -210 is formatted from 210 as 03 and 30, while
    // dividing the negative value would give two negative parts.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02d:%02d", local.wYear, local.wMonth,
                  local.wDay, local.wHour, local.wMinute, local.wSecond, offset < 0 ? '-' : '+',
                  static_cast<int>((offset < 0 ? -offset : offset) / 60),
                  static_cast<int>((offset < 0 ? -offset : offset) % 60));
    return text;
#else
    const auto time = static_cast<std::time_t>(seconds);
    struct tm fields {};
    localtime_r(&time, &fields);
    char text[48];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &fields);
    std::string out = text;
    // strftime's %z writes -0330; the colon goes before the last two digits to give -03:30.
    return out.insert(out.size() - 2, ":");
#endif
}

TEST_F(ZavutilListingTest, LocalTimesCarryTheOffsetThatHeldAtThatInstant) {
#if !defined(_WIN32)
    // A zone with a half-hour offset and daylight saving time; the Windows build keeps the system's own zone.
    const ScopedEnvironment zone("TZ", "America/St_Johns");
    // localtime_r need not reread TZ by itself, so localIso could otherwise answer for the
    // previous zone.
    tzset();
#endif
    const std::string media = makeTimedTree();
    const ToolRun run = zavutil({"ls", media, "clips", "-l", "-p", "clip*"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), (std::vector<std::string>{
                               "-a----                5  " + localIso(2147483648) + "  clip 01.mxf",
                               "-a----                5  " + localIso(1797951845) + "  clip 02.mxf",
                           }));
#if !defined(_WIN32)
    // Checks the oracle itself against a fixed value: 15:04:05Z less three and a half hours is
    // 11:34:05.
    EXPECT_EQ(localIso(1797951845), "2026-12-22T11:34:05-03:30");
#endif
}

TEST_F(ZavutilListingTest, DatesFrom1601To30828AreExactWhereTheFileSystemKeepsThem) {
    const fs::path wide = wideTimeDirectory();
    // The hash of the fixture's root in the name keeps runs with different roots apart when they
    // share the wide directory.
    const fs::path base = wide.empty() ? _tree.makeDirectory("wide") : wide / ("zavutil-" + std::to_string(std::hash<std::string>()(_tree.root().u8string())));
    fs::create_directories(base);
    // The limits of the range: 100 nanoseconds after the start of 1601, 2^32 seconds, and the
    // largest signed 64-bit count of 100-nanosecond steps, 9223372036854775807, which is
    // 922337203685.4775807 seconds after 1601.
    const struct {
        const char* name;
        UTIL::ZAVTime time;
        const char* modified;
        const char* nanoseconds;
    } cases[] = {
        {"a-1601", {-11644473600, 100}, "1601-01-01T00:00:00Z", "-11644473599999999900"},
        {"b-2106", {4294967296, 0}, "2106-02-07T06:28:16Z", "4294967296000000000"},
        {"c-30828", {910692730085, 477580700}, "30828-09-14T02:48:05Z", "910692730085477580700"},
    };
    int kept = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(TempTree::makeFileAt(base / c.name, "x"));
        ASSERT_TRUE(setEntryTimes(base / c.name, c.time, c.time));
        ReportedEntry reported;
        ASSERT_TRUE(reportedEntry(base / c.name, c.name, reported));
        // A file system may store a different time from the one set, so this counts the entries
        // whose seconds came back unchanged.
        kept += reported.lastWrite.seconds == c.time.seconds ? 1 : 0;
    }
    const ToolRun run = zavutil({"ls", base.u8string(), "-l", "--utc", "--json"});
    // Removed before the status is checked, as a failed ASSERT leaves the test at once. An empty
    // path removes nothing, which leaves the fallback directory in the fixture's tree alone.
    fs::remove_all(wide.empty() ? fs::path() : base);
    ASSERT_EQ(run.status, 0) << run.err;
    if (kept == static_cast<int>(std::size(cases))) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Compared as text because the first and last nanosecond counts do not fit a signed
            // 64-bit integer.
            EXPECT_NE(run.out.find(std::string("\"modified\":\"") + c.modified + "\",\"modified_ns\":" + c.nanoseconds),
                      std::string::npos)
                << run.out;
        }
    }
    // Where a file system keeps every such time (tmpfs), each must have come back.
    EXPECT_TRUE(wide.empty() || kept == static_cast<int>(std::size(cases)));
}

#if !defined(_WIN32)
TEST_F(ZavutilListingTest, ADirectoryBelowThatCannotBeReadIsNamedAndTheRestListed) {
    // Run as another user (nobody) when the tests run as root, who could read it anyway.
    const std::string other = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const fs::path logs = _tree.makeDirectory("logs");
    // Open to all, so that the tool can write its log here when it runs as the other user.
    fs::permissions(logs, fs::perms::all);
    const ScopedEnvironment logDir("ZAVUTIL_LOG_DIR", logs.c_str());
    const std::string media = makeTree();
    // An ordinary user loses access to its own directory with no permissions at all; under root,
    // owner-only rights already shut out the other user.
    fs::permissions(_tree.path("media/clips/reel1"), other.empty() ? fs::perms::none : fs::perms::owner_all);
    const ToolRun run = zavutil({"ls", media, "-R"}, "", other);
    // Restored before the checks, so the directory can be read and removed again whatever they
    // find.
    fs::permissions(_tree.path("media/clips/reel1"), fs::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    // reel1 itself still appears, since its name is read from clips; only its content, a.wav, is
    // missing.
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"clips", "clips\\clip 01.mxf", "clips\\clip 02.mxf",
                                                     "clips\\reel1", "clips\\take.1.wav"}));
    const std::vector<std::string> errors = linesOf(run.err);
    ASSERT_EQ(errors.size(), 1u) << run.err;
    EXPECT_EQ(errors[0], "zavutil: ls: ERROR_ACCESS_DENIED (access denied): clips\\reel1");
}
#endif

} // namespace
