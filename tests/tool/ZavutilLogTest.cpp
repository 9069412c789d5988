// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil's log as hostile users and failing systems meet it: no log when asked, a log that fails
// soft, standard descriptors closed at start, the demo's own tree, and values shown safely on a terminal.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace zavtest;
namespace fs = std::filesystem;

class ZavutilLogTest : public ZavutilFixture {
protected:
    /// The log files in the fixture's tree, at any depth.
    std::vector<fs::path> logFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(_tree.root())) {
            if (entry.path().filename().u8string().rfind("ZAVLogger", 0) == 0 && entry.is_regular_file()) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

/// Today's log file name, as the library names it.
std::string todaysLogName() {
    const std::time_t now = std::time(nullptr);
    char date[16];
    std::strftime(date, sizeof date, "%m_%d_%y", std::localtime(&now));
    return std::string("ZAVLogger") + date + ".log";
}

TEST_F(ZavutilLogTest, NoLogWritesNoFileAndOptionsWorkBeforeTheCommandInEitherForm) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--no-log", "tc", "00:00:01:00", "--rate", "30"},
          {"tc", "00:00:01:00", "--rate", "30", "--no-log"}}) {
        SCOPED_TRACE(joined(arguments));
        const ToolRun run = zavutil(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.lines(), std::vector<std::string>{"30"});
    }
    EXPECT_TRUE(logFiles().empty());
    // --opt=value before the command names the log directory.
    const fs::path logs = _tree.makeDirectory("logs");
    const ToolRun run = zavutil({"--log-dir=" + logs.u8string(), "tc", "00:00:01:00", "--rate", "30"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>{"30"});
    EXPECT_TRUE(fs::is_regular_file(logs / todaysLogName()));
}

#if !defined(_WIN32)
// Natively only: Windows keeps no environment variable with an empty value, has no file size limit of the
// process, no descriptors 0 to 2 to leave closed and no umask.

TEST_F(ZavutilLogTest, AnEmptyLogDirectoryVariableMeansNoLog) {
    const ScopedEnvironment empty("ZAVUTIL_LOG_DIR", "");
    const ToolRun run = zavutil({"url", "C:\\a b.mxf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.lines(), std::vector<std::string>{"file:///C%3A/a%20b.mxf"});
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(ZavutilLogTest, ALogAtTheFileSizeLimitIsToldOnceAndTheCommandsResultStands) {
    const fs::path log = _tree.makeFile(todaysLogName(), std::string(4095, 'x') + "\n");
    // At the limit every write fails with EFBIG: without care the process dies of SIGXFSZ (status 153).
    const ToolRun run = zavutil({"stamp", "--time", "0"}, "", "ulimit -f 4; ");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"1970-01-01 00:00:00", "0"}));
    const std::vector<std::string> warnings = linesOf(run.err);
    ASSERT_EQ(warnings.size(), 1u) << run.err;
    EXPECT_EQ(warnings[0], "zavutil: warning: " + log.u8string() + ": a line cannot be written: File too large");
    EXPECT_EQ(fs::file_size(log), 4096u);
    // A command that fails keeps its own status.
    const ToolRun failing = zavutil({"ls", _tree.path("missing").u8string()}, "", "ulimit -f 4; ");
    EXPECT_EQ(failing.status, 1) << failing.err;
    EXPECT_EQ(linesOf(failing.err).size(), 2u) << failing.err;
}

TEST_F(ZavutilLogTest, StandardDescriptorsClosedAtStartNeverReachTheLog) {
    // With standard output and error closed, the log's directory and file would take descriptors 1 and 2,
    // and the tool's output and notes would land in the log.
    const std::string command = quoted(toolPath()) + " stamp 2100-01-01 00:00:00 >&- 2>&-";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string text = readFile(_tree.path(todaysLogName()));
    EXPECT_NE(text.find("ZAVUtilLib initialized"), std::string::npos) << text;
    EXPECT_EQ(text.find("2100"), std::string::npos) << text;
    EXPECT_EQ(text.find("zavutil:"), std::string::npos) << text;
}

TEST_F(ZavutilLogTest, DemoUnderAnOpenUmaskMakesAPrivateTreeAndRemovesIt) {
    const fs::path temp = _tree.makeDirectory("tmp");
    fs::permissions(temp, fs::perms::all);
    const std::string prefix = "umask 000; TMPDIR=" + quoted(temp.u8string()) + " ";
    const ToolRun run = zavutil({"demo"}, "", prefix);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("sample tree     " + temp.u8string() + "/zavutil-demo-"), std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::is_empty(temp));
    // A temporary directory where none can be made is a failure, with nothing left behind.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string other = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const ToolRun refused = zavutil({"demo", "--no-log"}, "", prefix + other);
    fs::permissions(temp, fs::perms::owner_all);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("a temporary directory cannot be made: Permission denied"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(fs::is_empty(temp));
    // A umask that takes the owner's own rights too still gives a tree that the run can fill and remove.
    fs::permissions(temp, fs::perms::all);
    const ToolRun masked =
        zavutil({"demo", "--no-log"}, "", "umask 777; TMPDIR=" + quoted(temp.u8string()) + " " + other);
    EXPECT_EQ(masked.status, 0) << masked.err;
    EXPECT_NE(masked.out.find("clip 01.mxf"), std::string::npos) << masked.out;
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(ZavutilLogTest, ValuesOnATerminalCannotDriveIt) {
    const std::string title = "\x1B]0;TITLE\x07";
    const std::string media = makeTree();
    _tree.makeFile("media/.zavlabel", title + "\n");
    const ScopedEnvironment drive("ZAV_DRIVE_M", media.c_str()); // the label is the drive's
    const struct {
        std::vector<std::string> arguments;
        std::string line; ///< the line of interest on the terminal
    } cases[] = {
        {{"volume", "M:\\"}, "\\033]0;TITLE\\a"},
        {{"path", "file:///C%3A/%1B%5D0%3BTITLE%07.mxf"}, "C:\\\\\\033]0;TITLE\\a.mxf"},
        {{"name", "C:\\rev\xE2\x80\xAEvaw.exe"}, "rev\\342\\200\\256vaw"},
        {{"name", "C:\\zero\xE2\x80\x8Bwidth.txt", "C:\\isolate\xE2\x81\xA6.txt"}, "zero\\342\\200\\213width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const ToolRun terminal = zavutilOnTerminal(c.arguments);
        EXPECT_EQ(terminal.status, 0) << terminal.err;
        const std::vector<std::string> lines = terminal.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << terminal.out;
        EXPECT_EQ(terminal.out.find('\x1B'), std::string::npos);
    }
    // A pipe or a file gets the bytes.
    EXPECT_EQ(zavutil({"volume", "M:\\"}).lines().at(1), title);
    EXPECT_EQ(zavutil({"path", "file:///C%3A/%1B%5D0%3BTITLE%07.mxf"}).lines().at(0), "C:\\" + title + ".mxf");
}

TEST_F(ZavutilLogTest, ALineOnStandardErrorComesAfterTheOutputBeforeItOnOnePipe) {
    const std::string command = quoted(toolPath()) + " stamp 2100-01-01 00:00:00 --log-dir /proc 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, got);
    }
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    // The log's warning comes before anything is printed, the stamp's note after its line.
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0].rfind("zavutil: warning: the log file cannot be opened", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "2100-01-01 00:00:00");
    EXPECT_EQ(lines[2].rfind("zavutil: stamp: 2100-01-01 00:00:00 has no seconds", 0), 0u) << lines[2];
}
#endif

} // namespace
