// SPDX-License-Identifier: Apache-2.0
// Runs the built zavutil as a child process and reads back what it wrote: the runner and fixture that the
// suites of tests/tool/ share (each is given ZAVUTIL_PATH by the build).
#pragma once

#include "TempTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "ZAVWindows.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zavtest {

// The builds differ here only: the Windows build's tool is started with a wide command line (every
// character of an argument arrives) and reads paths as they are; the native tool is run by the shell and
// reads a native path through the drive mapping.
inline const bool kWindowsBuild = UTIL::fs::currentSystem() != UTIL::fs::System::Posix;

#if defined(_WIN32)
/// Starts the program `words[0]` with the arguments that follow (UTF-8; a byte that is not UTF-8 becomes the
/// lone surrogate U+DC00 + byte) on one wide command line, without a command interpreter. Standard output is
/// read from a pipe into `out`, or, when `outTarget` is given, goes to that file or device; standard error
/// goes to `err` (made or emptied); standard input reads NUL. The exit code; -1 (and a test failure) when
/// the tool cannot be started.
int runWithWideCommandLine(const std::vector<std::string>& words, std::string& out,
                           const std::filesystem::path& outTarget, const std::filesystem::path& err);

/// `utf8Text` as UTF-16 (a byte that is not UTF-8 becomes U+DC00 + byte).
std::wstring wide(const std::string& utf8Text);
/// The wide command line of the program `words[0]` and its arguments, each quoted as CommandLineToArgvW
/// and the C runtime read it back.
std::wstring commandLineOf(const std::vector<std::string>& words);
/// Starts the program `words[0]` with the arguments that follow on one wide command line (commandLineOf),
/// with these inheritable handles as its standard input, output and error. False when it cannot start.
bool startWithHandles(const std::vector<std::string>& words, HANDLE input, HANDLE output, HANDLE error,
                      PROCESS_INFORMATION* pProcess);
/// Waits for the process started so to exit and closes its handles; its exit code, or -1.
int waitForExit(PROCESS_INFORMATION& process);
#else
/// Runs the tool with `arguments`, standard output on a new pseudo-terminal (raw, so that line ends arrive
/// as written; a descriptor of it that cannot write when `stdoutWritable` is false), standard error in the
/// file `err` or, when `err` is empty, on the terminal too, standard input on /dev/null. What the terminal
/// received goes to `received`; returns the exit status, -1 (and a test failure) when the tool cannot be
/// run.
int runOnPseudoTerminal(const std::vector<std::string>& arguments, const std::filesystem::path& err,
                        bool stdoutWritable, std::string& received);
#endif

/// What a terminal showed after one run of the tool that had it for standard output and standard error.
struct TerminalRun {
    int status = -1;
    /// The terminal's lines as UTF-16, without trailing blanks; the blank lines after the last text left off.
    std::vector<UTIL::fs::Text16> lines;
};

/// Runs the tool with `arguments`, standard output and standard error on one terminal, and reads back what
/// the terminal shows. The builds differ here only: in the Windows build the terminal is a console (a
/// pseudo console the test attaches to), whose screen is read back as the UTF-16 characters it holds;
/// natively it is a pseudo-terminal, whose UTF-8 bytes are read as UTF-16. With `stdoutWritable` false the
/// tool's standard output is a handle of that terminal that cannot write.
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, bool stdoutWritable = true);

/// The built tool. Under wine the build tree's POSIX path is reached through drive Z:.
inline std::string toolPath() {
    std::string path = ZAVUTIL_PATH;
    if (kWindowsBuild && path.front() == '/') {
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        path = "Z:" + path;
    }
    return path;
}

/// Today's log file name, as the library names it.
inline std::string todaysLogName() {
    const std::time_t now = std::time(nullptr);
    char date[16];
    std::strftime(date, sizeof date, "%m_%d_%y", std::localtime(&now));
    return std::string("ZAVLogger") + date + ".log";
}

/// One argument quoted for the POSIX shell that std::system runs.
inline std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (const char c : argument) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The lines of `text`, without line ends (the Windows build's text mode writes CR LF).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

/// "a b c" of `arguments`, for SCOPED_TRACE.
inline std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += (text.empty() ? "" : " ") + argument;
    }
    return text;
}

/// What one run of the tool gave.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines() const { return linesOf(out); }
};

/// Parses `text` as one JSON document; fails the test when it is not one.
inline nlohmann::json parseJson(const std::string& text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(value.is_discarded()) << "not one JSON document: " << text;
    return value;
}

/// Runs the tool with `arguments`: natively through the shell, standard output and standard error into
/// files of `tree` that are read back; in the Windows build through runWithWideCommandLine, standard output
/// on a pipe. `stdoutTarget`, when given, receives standard output instead (a device such as /dev/full);
/// `prefix` goes before the command (setpriv ...; POSIX only).
inline ToolRun runZavutil(const TempTree& tree, const std::vector<std::string>& arguments,
                          const std::string& stdoutTarget = "", const std::string& prefix = "") {
    const std::filesystem::path err = tree.path("stderr.txt");
    ToolRun run;
#if defined(_WIN32)
    (void)prefix;
    std::vector<std::string> words = {toolPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    run.status = runWithWideCommandLine(words, run.out, std::filesystem::u8path(stdoutTarget), err);
#else
    const std::filesystem::path out = tree.path("stdout.txt");
    std::filesystem::remove(out);
    std::string command = prefix + quoted(toolPath());
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    command += " >" + quoted(stdoutTarget.empty() ? out.u8string() : stdoutTarget) + " 2>" +
               quoted(err.u8string());
    const int status = std::system(command.c_str());
    run.status = (status >> 8) & 0xFF; // the wait status
    run.out = readFile(out);
#endif
    run.err = readFile(err);
    return run;
}

/// A temporary tree of its own for each test; the tool's output goes to files in it, its log into it.
class ZavutilFixture : public testing::Test {
protected:
    /// runZavutil in the fixture's tree.
    ToolRun zavutil(const std::vector<std::string>& arguments, const std::string& stdoutTarget = "",
                    const std::string& prefix = "") {
        return runZavutil(_tree, arguments, stdoutTarget, prefix);
    }

#if !defined(_WIN32)
    /// Runs the tool with standard output on a new pseudo-terminal (raw, so that line ends arrive as written)
    /// and standard error in a file; what the terminal received is `out`.
    ToolRun zavutilOnTerminal(const std::vector<std::string>& arguments) {
        ToolRun run;
        const std::filesystem::path err = _tree.path("stderr.txt");
        run.status = runOnPseudoTerminal(arguments, err, true, run.out);
        run.err = readFile(err);
        return run;
    }
#endif

    /// A sample tree: media/clips/{clip 01.mxf, clip 02.mxf, take.1.wav, reel1/a.wav}. Returns the path of
    /// media in the platform's own form.
    std::string makeTree() {
        _tree.makeDirectory("media/clips/reel1");
        for (const char* file : {"clip 01.mxf", "clip 02.mxf", "take.1.wav", "reel1/a.wav"}) {
            _tree.makeFile(std::string("media/clips/") + file, "media");
        }
        return _tree.path("media").u8string();
    }

    /// The path of `relative` in the tree as the library shows it (the Windows form).
    std::string libraryForm(const std::string& relative) const {
        return utf8(_tree.windowsPath(relative));
    }

    TempTree _tree;
    /// The tool's log file goes into the tree unless a test names another directory.
    ScopedEnvironment _logDir{"ZAVUTIL_LOG_DIR", _tree.root().u8string().c_str()};
};

/// Expects a failure: status 1, nothing on standard output, one line on standard error that starts with
/// "zavutil: " and names `code` and `subject`.
inline void expectFailure(const ToolRun& run, const std::string& code, const std::string& subject) {
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("zavutil: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(code), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(subject), std::string::npos) << lines[0];
}

/// Expects a run that went on without its log: status 0, and one warning on standard error that names
/// `file` (the log file or its directory) and holds `reason`.
inline void expectLogWarning(const ToolRun& run, const std::string& file, const std::string& reason) {
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("zavutil: warning: the log file cannot be opened, going on without it: ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
}

/// Expects a usage error: status 2, nothing on standard output, a message on standard error that starts
/// with "zavutil: " and holds `text`.
inline void expectUsageError(const ToolRun& run, const std::string& text = "") {
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zavutil: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
}

} // namespace zavtest
