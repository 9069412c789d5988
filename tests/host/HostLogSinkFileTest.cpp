// SPDX-License-Identifier: Apache-2.0
// The reference host's log sink and its files: a line cut short is never continued, a log name planted in a
// directory that others may write to is not written through, and a refused file says why.
#include "HostFixture.h"
#include "HostSinkFixture.h"
#include "QRXHost.h"
#include "ZAVUtilLib.h"
#include "startup/ZAVStartupInternal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using zavtest::codeName;
using zavtest::readFile;
using zavtest::u8;

void writeFile(const std::string& path, const std::string& content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

/// The lines of `text` with the time stamp and level cut off the sink's own lines ("m: text"); other lines
/// stay as they are, and text after the last line feed is marked.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        const std::size_t module = line.find("] m: ");
        lines.push_back(module == std::string::npos ? line : line.substr(module + 2));
        start = end + 1;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start) + "<no line feed>");
    }
    return lines;
}

using HostLogSinkFileTest = zavtest::HostSinkTest;

TEST_F(HostLogSinkFileTest, FileThatDoesNotEndInALineEndGetsItsNextLineOnANewLine) {
    const struct {
        const char* name;
        const char* before;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty", "", {"m: one"}},
        {"whole line", "earlier\n", {"earlier", "m: one"}},
        {"cut line", "earlier\ncut", {"earlier", "cut", "m: one"}},
        {"carriage return", "earlier\r", {"earlier\r", "m: one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = _directory + "/" + c.name + ".log";
        writeFile(path, c.before);
        IQRXLogger* sink = makeSink();
        ASSERT_EQ(setLogFile(sink, path), 0);
        EXPECT_EQ(sink->Log(kDebugLevelInfo, u8("m"), u8("one")), 0);
        EXPECT_EQ(linesOf(readFile(path)), c.expected);
    }
}

TEST_F(HostLogSinkFileTest, RefusedFileSaysWhichFileAndWhy) {
    const std::string missing = _directory + "/missing/sink.log";
    EXPECT_EQ(codeName(setLogFile(_sink, missing)), codeName(QRX_E_FAIL));
    const std::string why = QRXLogFileFailure();
    EXPECT_NE(why.find("sink.log"), std::string::npos) << why;
    EXPECT_GT(why.size(), missing.size()) << why; // a reason follows the name
    ASSERT_EQ(setLogFile(_sink, _directory + "/sink.log"), 0);
    EXPECT_STREQ(QRXLogFileFailure(), "");
}

#if !defined(_WIN32)
// Natively only: Windows has no per-process file size limit, and its part of the rule (a file found without
// a final line end) is the test above, run in both builds.

/// Lowers the process's file size limit for the life of the object. SIGXFSZ keeps its default action, which
/// ends the process: the sink must never raise it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_previous);
        rlimit lowered = _previous;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &_previous); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _previous{};
};

TEST_F(HostLogSinkFileTest, LineCutByAFullFileIsNotContinuedByTheNextLine) {
    const std::string path = _directory + "/full.log";
    ASSERT_EQ(setLogFile(_sink, path), 0);
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("first")), 0);
    const std::string first = readFile(path);
    const std::string padding(300, 'x');
    {
        const FileSizeLimit limit(first.size() + 100); // room for a part of the next line only
        EXPECT_EQ(codeName(_sink->Log(kDebugLevelInfo, u8("m"), u8("cut %s"), u8(padding.c_str()))),
                  codeName(QRX_E_FILETOOLARGE));
        EXPECT_EQ(readFile(path).size(), first.size() + 100);
        EXPECT_EQ(codeName(_sink->Log(kDebugLevelInfo, u8("m"), u8("refused"))), codeName(QRX_E_FILETOOLARGE));
        const std::string why = QRXLogWriteFailure();
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_NE(why.find("File too large"), std::string::npos) << why;
    }
    // Room again: this sink starts its next line on a new line, and so does a sink that opens the file now.
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("after")), 0);
    const std::string cut = readFile(path);
    {
        const FileSizeLimit limit(cut.size() + 10);
        EXPECT_EQ(codeName(_sink->Log(kDebugLevelInfo, u8("m"), u8("cut again %s"), u8(padding.c_str()))),
                  codeName(QRX_E_FILETOOLARGE));
    }
    IQRXLogger* next = makeSink();
    ASSERT_EQ(setLogFile(next, path), 0);
    ASSERT_EQ(next->Log(kDebugLevelInfo, u8("m"), u8("next process")), 0);

    const std::vector<std::string> lines = linesOf(readFile(path));
    ASSERT_EQ(lines.size(), 5u) << readFile(path);
    EXPECT_EQ(lines[0], "m: first");
    EXPECT_EQ(lines[1].find("] m: cut xxx"), std::string::npos);
    EXPECT_NE(lines[1].find("m: cut x"), std::string::npos) << lines[1]; // the part that fitted, alone
    EXPECT_EQ(lines[2], "m: after");
    EXPECT_EQ(lines[3].size(), 10u) << lines[3];
    EXPECT_EQ(lines[4], "m: next process");
}

/// A directory of the test with mode `mode` (others may write to it, as /tmp).
std::string sharedDirectory(const std::string& parent, const char* name, mode_t mode) {
    const std::string directory = parent + "/" + name;
    EXPECT_EQ(mkdir(directory.c_str(), 0700), 0) << directory;
    EXPECT_EQ(chmod(directory.c_str(), mode), 0) << directory;
    return directory;
}

/// The process user's own directory that the sink uses in the shared directory `shared`.
std::string privateDirectory(const std::string& shared) {
    return shared + "/ZAVLogger-" + std::to_string(geteuid());
}

/// A user id that is not the process's, for the cases only root can make.
constexpr uid_t kNobody = 65534;

TEST_F(HostLogSinkFileTest, LogInASharedDirectoryGoesToTheUsersOwnDirectoryThere) {
    const bool root = geteuid() == 0;
    const std::string target = _directory + "/target.log"; // a file the planted names point at
    writeFile(target, "target\n");
    const std::string sticky = sharedDirectory(_directory, "sticky", 01777);
    const std::string group = sharedDirectory(_directory, "group", 0770);
    // Shared through the whole path: a private-looking directory in one that others may write without the
    // sticky bit (they can rename it away and put another in its place), a link to a shared one, and (as
    // root) a directory of another user that nobody else may write. The user's own directory in a sticky one
    // (as a directory of the user's in /tmp) cannot be swapped: not shared.
    const std::string open = sharedDirectory(_directory, "open", 0777);
    const std::string below = open + "/below";
    ASSERT_EQ(mkdir(below.c_str(), 0755), 0);
    const std::string ownInSticky = sticky + "/own";
    ASSERT_EQ(mkdir(ownInSticky.c_str(), 0755), 0);
    const std::string linked = _directory + "/linked";
    ASSERT_EQ(symlink(group.c_str(), linked.c_str()), 0);
    const std::string foreign = sharedDirectory(_directory, "foreign", 0755);
    if (root) {
        ASSERT_EQ(chown(foreign.c_str(), kNobody, kNobody), 0);
    } else {
        std::cout << "[ NOTE     ] not root: another user's directory cannot be made; that case shows only "
                     "a directory of the process's user\n";
    }
    const struct {
        const char* name;
        std::string directory; ///< as given
        std::string reached;   ///< the shared directory that holds the private one; empty: not shared
    } cases[] = {
        {"sticky, world-writable", sticky, sticky},
        {"group-writable", group, group},
        {"below a directory others may write, not sticky", below, below},
        {"the user's own directory in a sticky one", ownInSticky, ""},
        {"link to a shared directory", linked, group},
        {"another user's directory", foreign, root ? foreign : ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Names planted where the log would go in the shared directory itself: never written through.
        const std::string planted = c.directory + "/ZAVLogger.log";
        unlink(planted.c_str());
        ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
        IQRXLogger* sink = makeSink();
        ASSERT_EQ(setLogFile(sink, planted), 0) << QRXLogFileFailure();
        ASSERT_EQ(sink->Log(kDebugLevelInfo, u8("m"), u8("line")), 0);
        const std::string file =
            c.reached.empty() ? c.directory + "/ZAVLogger.log" : privateDirectory(c.reached) + "/ZAVLogger.log";
        // Not shared: the link is the user's own and is followed, to the target.
        const std::vector<std::string> followed = {"target", "m: line"};
        const std::vector<std::string> untouched = {"target"};
        EXPECT_EQ(linesOf(readFile(target)), c.reached.empty() ? followed : untouched);
        if (c.reached.empty()) {
            writeFile(target, "target\n");
        }
        if (!c.reached.empty()) {
            EXPECT_EQ(QRXLogFileOpened(), file);
            EXPECT_EQ(linesOf(readFile(file)).back(), "m: line");
            struct stat own {};
            ASSERT_EQ(lstat(privateDirectory(c.reached).c_str(), &own), 0);
            EXPECT_TRUE(S_ISDIR(own.st_mode));
            EXPECT_EQ(own.st_mode & 0777, 0700u);
            EXPECT_EQ(own.st_uid, geteuid());
        }
    }
}

TEST_F(HostLogSinkFileTest, WhatStandsAtThePrivateDirectorysNameIsRefused) {
    const bool root = geteuid() == 0;
    const std::string shared = sharedDirectory(_directory, "shared", 01777);
    const std::string own = privateDirectory(shared);
    const std::string elsewhere = _directory + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const struct {
        const char* name;
        std::string plant;  ///< "link", "file", "open", "other user"
        const char* reason; ///< in the failure's text
    } cases[] = {
        {"link to a directory", "link", "not a directory of its own"},
        {"file", "file", "not a directory of its own"},
        {"directory open to others", "open", "may be entered by others"},
        {"another user's directory", "other user", "belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(own.c_str());
        rmdir(own.c_str());
        if (c.plant == "link") {
            ASSERT_EQ(symlink(elsewhere.c_str(), own.c_str()), 0);
        } else if (c.plant == "file") {
            writeFile(own, "");
        } else {
            ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
            ASSERT_EQ(chmod(own.c_str(), 0755), 0);
            if (c.plant == "other user") {
                if (!root) {
                    std::cout << "[ NOTE     ] not root: another user's directory cannot be made\n";
                    continue;
                }
                ASSERT_EQ(chmod(own.c_str(), 0700), 0);
                ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
            }
        }
        IQRXLogger* sink = makeSink();
        EXPECT_EQ(codeName(setLogFile(sink, shared + "/ZAVLogger.log")), codeName(QRX_E_FAIL));
        const std::string why = QRXLogFileFailure();
        EXPECT_NE(why.find(own), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(sink->Log(kDebugLevelInfo, u8("m"), u8("line")), 1); // no file
        EXPECT_EQ(access((elsewhere + "/ZAVLogger.log").c_str(), F_OK), -1);
    }
}

TEST_F(HostLogSinkFileTest, OnlyARegularFileIsOpened) {
    // A FIFO of one's own would block every command, a device would take the lines: neither is opened, in
    // a private directory as in a shared one's private directory, directly or through a link.
    const std::string shared = sharedDirectory(_directory, "shared", 01777);
    ASSERT_EQ(setLogFile(_sink, shared + "/made.log"), 0); // makes the private directory
    const std::string fifo = _directory + "/fifo.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string privateFifo = privateDirectory(shared) + "/fifo.log";
    ASSERT_EQ(mkfifo(privateFifo.c_str(), 0600), 0);
    const std::string device = _directory + "/device.log";
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    const std::string folder = _directory + "/folder.log";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const struct {
        std::string path;
        std::string named; ///< the file named in the reason
    } cases[] = {
        {fifo, fifo},
        {shared + "/fifo.log", privateFifo},
        {device, "/dev/null"},
        {folder, folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        IQRXLogger* sink = makeSink();
        EXPECT_EQ(codeName(setLogFile(sink, c.path)), codeName(QRX_E_FAIL));
        const std::string why = QRXLogFileFailure();
        EXPECT_NE(why.find(c.named + ": is not a regular file"), std::string::npos) << why;
    }
}

TEST_F(HostLogSinkFileTest, NamesInAnotherCaseAreFoundOnlyWhereTheDirectoryIsNotShared) {
    // Another user made "zavlogs" in a directory that every user may write before this one asked for
    // "ZavLogs": not taken (as root the directory is given to that user; either way it could be swapped).
    const std::string shared = sharedDirectory(_directory, "shared", 0777);
    ASSERT_EQ(mkdir((shared + "/zavlogs").c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((shared + "/zavlogs").c_str(), kNobody, kNobody), 0);
    }
    EXPECT_EQ(codeName(setLogFile(_sink, shared + "/ZavLogs/ZAVLogger.log")), codeName(QRX_E_FAIL));
    const std::string why = QRXLogFileFailure();
    EXPECT_NE(why.find("ZavLogs/ZAVLogger.log: its directory cannot be opened: No such file or directory"),
              std::string::npos)
        << why;
    EXPECT_EQ(access((shared + "/zavlogs/ZAVLogger.log").c_str(), F_OK), -1);
    EXPECT_EQ(access((privateDirectory(shared + "/zavlogs")).c_str(), F_OK), -1);
    // In a directory of the user's own, as the library finds names.
    ASSERT_EQ(mkdir((_directory + "/mine").c_str(), 0755), 0);
    ASSERT_EQ(setLogFile(_sink, _directory + "/MINE/ZAVLogger.log"), 0) << QRXLogFileFailure();
    EXPECT_EQ(QRXLogFileOpened(), _directory + "/mine/ZAVLogger.log");
}

TEST_F(HostLogSinkFileTest, NamesSwappedInASharedDirectoryWhileLogsOpenAreNeverWrittenThrough) {
    // Another writer of the shared directory plants and removes links and hard links to a target at the
    // log's name as fast as it can, while sinks open the log again and again: nothing reaches the target.
    const std::string shared = sharedDirectory(_directory, "shared", 01777);
    const std::string target = _directory + "/target.log";
    writeFile(target, "target\n");
    const std::string name = shared + "/ZAVLogger.log";
    std::atomic<bool> stop{false};
    std::thread planter([&] {
        for (int i = 0; !stop.load(); ++i) {
            if (i % 2 == 0) {
                link(target.c_str(), name.c_str());
            } else {
                symlink(target.c_str(), name.c_str());
            }
            unlink(name.c_str());
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    int opened = 0;
    while (std::chrono::steady_clock::now() < end) {
        IQRXLogger* sink = nullptr;
        ASSERT_EQ(_factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&sink)),
                  0);
        if (setLogFile(sink, name) == 0) {
            ++opened;
            sink->Log(kDebugLevelInfo, u8("m"), u8("line"));
        }
        sink->Shutdown();
        sink->Release();
    }
    stop = true;
    planter.join();
    EXPECT_GT(opened, 0);
    EXPECT_EQ(readFile(target), "target\n");
}

TEST_F(HostLogSinkFileTest, PrivateDirectoryKeepsLinksAndIsSharedByOneUsersProcesses) {
    const std::string target = _directory + "/target.log";
    writeFile(target, "target\n");
    const std::string linked = _directory + "/linked.log";
    ASSERT_EQ(symlink(target.c_str(), linked.c_str()), 0);
    ASSERT_EQ(setLogFile(_sink, linked), 0) << QRXLogFileFailure(); // a link of the directory's owner
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("through the link")), 0);
    EXPECT_EQ(QRXLogFileOpened(), target);
    // A link to a file in a directory that others may write to is not followed.
    const std::string shared = sharedDirectory(_directory, "shared", 01777);
    const std::string intoShared = _directory + "/into-shared.log";
    ASSERT_EQ(symlink((shared + "/planted.log").c_str(), intoShared.c_str()), 0);
    EXPECT_EQ(codeName(setLogFile(makeSink(), intoShared)), codeName(QRX_E_FAIL));
    EXPECT_NE(std::string(QRXLogFileFailure()).find("symbolic link into a directory that others may write to"),
              std::string::npos)
        << QRXLogFileFailure();

    // Two sinks (as two processes of one user) share the day's file in the user's own directory there.
    const std::string day = shared + "/ZAVLogger.log";
    IQRXLogger* other = makeSink();
    ASSERT_EQ(setLogFile(_sink, day), 0) << QRXLogFileFailure();
    ASSERT_EQ(setLogFile(other, day), 0) << QRXLogFileFailure();
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("one")), 0);
    ASSERT_EQ(other->Log(kDebugLevelInfo, u8("m"), u8("two")), 0);
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("three")), 0);

    EXPECT_EQ(linesOf(readFile(target)), (std::vector<std::string>{"target", "m: through the link"}));
    EXPECT_EQ(linesOf(readFile(privateDirectory(shared) + "/ZAVLogger.log")),
              (std::vector<std::string>{"m: one", "m: two", "m: three"}));
}

TEST_F(HostLogSinkFileTest, StartUpInASharedLogDirectoryLeavesAPlantedNameAlone) {
    const std::string shared = sharedDirectory(_directory, "tmp", 01777);
    const std::string target = _directory + "/target.log";
    writeFile(target, "target\n");
    std::string logDir = shared;
    std::string path = UTIL::makeLogFilePath(reinterpret_cast<const unsigned char*>(logDir.c_str()));
    path[shared.size()] = '/'; // the backslash before the file name separates
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

    ASSERT_EQ(codeName(ZAVInitialize(_factory, reinterpret_cast<unsigned char*>(&logDir[0]))), codeName(0));
    ZAVTerminate();
    EXPECT_EQ(readFile(target), "target\n");
    const std::string own = privateDirectory(shared) + path.substr(shared.size());
    EXPECT_EQ(linesOf(readFile(own)).back().find("ZAVUtilLib initialized") != std::string::npos, true)
        << readFile(own);
}

TEST_F(HostLogSinkFileTest, WritersKilledInTheMiddleOfALineLeaveAtMostTheirOwnCutLine) {
    // Processes write long lines to one file and are killed at random moments, as by kill -9. A cut line
    // may stay, but the next line of any process starts on a line of its own: nothing is glued to a cut
    // line, no line is torn by another, and no empty line is added. Rounds for most of a second.
    const std::string path = _directory + "/killed.log";
    const std::string payload(6000, 'k'); // longer than a page, so that a kill can cut it
    const std::size_t prefixLength = std::string("2027-01-03 00:00:00.000 [16] m: p0 ").size();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 3) {
        std::vector<pid_t> writers;
        for (int i = 0; i < 4; ++i) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                IQRXLogger* sink = nullptr;
                _factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&sink));
                if (sink == nullptr || setLogFile(sink, path) != 0) {
                    _exit(1);
                }
                for (;;) { // until killed
                    sink->Log(kDebugLevelInfo, u8("m"), u8("p%d %s"), i, u8(payload.c_str()));
                }
            }
            writers.push_back(pid);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + (rounds * 1237) % 3000));
        for (const pid_t pid : writers) {
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : writers) {
            waitpid(pid, nullptr, 0);
        }
        ++rounds;
    }
    // Read in one call: tens of megabytes through a stream buffer take seconds in a sanitized build.
    std::string text;
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat status {};
        ASSERT_EQ(fstat(fd, &status), 0);
        text.resize(static_cast<std::size_t>(status.st_size));
        ASSERT_EQ(pread(fd, &text[0], text.size(), 0), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    std::size_t whole = 0, cut = 0, start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) {
            stop = text.size();
        }
        const std::string_view line(text.data() + start, stop - start);
        start = stop + 1;
        ASSERT_FALSE(line.empty()) << "an empty line at byte " << start - 1;
        // One line of one writer: its stamp once, and never longer than a whole line.
        ASSERT_EQ(line.find("] m: p", 0), line.rfind("] m: p")) << "two lines glued at byte " << start;
        ASSERT_LE(line.size(), prefixLength + payload.size()) << "a line glued to another at byte " << start;
        const std::size_t at = line.find("] m: p");
        if (at != std::string::npos && line.size() == prefixLength + payload.size() &&
            line.substr(prefixLength) == payload) {
            ++whole;
        } else {
            ++cut;
        }
    }
    EXPECT_GT(whole, 0u);
    std::cout << "[ NOTE     ] " << rounds << " rounds: " << whole << " whole lines, " << cut << " cut\n";
}

TEST_F(HostLogSinkFileTest, TheLogNeverTakesAStandardDescriptor) {
    // A program started with standard error closed: the log's descriptor is not 2, so that what the
    // program writes to standard error does not land in the log.
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    close(STDERR_FILENO);
    const std::string path = _directory + "/descriptor.log";
    const std::int32_t result = setLogFile(_sink, path);
    const bool free = fcntl(STDERR_FILENO, F_GETFD) == -1;
    dup2(saved, STDERR_FILENO);
    close(saved);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(free);
}
#endif

} // namespace
