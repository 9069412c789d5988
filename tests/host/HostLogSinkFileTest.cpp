// The reference host's log sink and its files: a line cut short is never continued, a log name planted in a
// directory that others may write to is not written through, and a refused file says why.
#include "HostFixture.h"
#include "QRXHost.h"
#include "ZAVUtilLib.h"
#include "startup/ZAVStartupInternal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

class HostLogSinkFileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QRXCreateComponentFactory(&_factory), 0);
        ASSERT_EQ(zavtest::stringClassObject(_factory, &_strings), 0);
        _sink = makeSink();
        _directory = zavtest::freshTestDirectory();
    }
    void TearDown() override {
        for (IQRXLogger* sink : _sinks) {
            sink->Shutdown();
            sink->Release();
        }
        if (_strings != nullptr) {
            _strings->Release();
        }
        if (_factory != nullptr) {
            _factory->Release();
        }
    }

    /// A new sink, shut down and released by TearDown.
    IQRXLogger* makeSink() {
        IQRXLogger* sink = nullptr;
        EXPECT_EQ(
            _factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&sink)),
            0);
        if (sink != nullptr) {
            _sinks.push_back(sink);
        }
        return sink;
    }
    std::int32_t setLogFile(IQRXLogger* sink, const std::string& path) {
        IQRXString* string = nullptr;
        EXPECT_EQ(_strings->CreateInstance(_strings, nullptr, kStringIID, reinterpret_cast<void**>(&string)),
                  0);
        EXPECT_EQ(string->AssignUTF8(kUnicodeTypeUTF8, u8(path.c_str()),
                                     static_cast<std::uint32_t>(path.size() + 1)),
                  0);
        const std::int32_t result = sink->SetLogFile(string);
        string->Release();
        return result;
    }

    IQRXComponentFactory* _factory = nullptr;
    IQRXClassFactory* _strings = nullptr;
    IQRXLogger* _sink = nullptr;
    std::vector<IQRXLogger*> _sinks;
    std::string _directory;
};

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

/// Lowers the process's file size limit for the life of the object, SIGXFSZ ignored, so that a write beyond
/// it is cut short or fails with EFBIG as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        _previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_previous);
        rlimit lowered = _previous;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _previous{};
    void (*_previousSignal)(int) = SIG_DFL;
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
                  codeName(QRX_E_FAIL));
        EXPECT_EQ(readFile(path).size(), first.size() + 100);
        EXPECT_EQ(codeName(_sink->Log(kDebugLevelInfo, u8("m"), u8("refused"))), codeName(QRX_E_FAIL));
    }
    // Room again: this sink starts its next line on a new line, and so does a sink that opens the file now.
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("after")), 0);
    const std::string cut = readFile(path);
    {
        const FileSizeLimit limit(cut.size() + 10);
        EXPECT_EQ(codeName(_sink->Log(kDebugLevelInfo, u8("m"), u8("cut again %s"), u8(padding.c_str()))),
                  codeName(QRX_E_FAIL));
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

/// A directory of the test that others may write to (mode `mode`), as /tmp is.
std::string sharedDirectory(const std::string& parent, const char* name, mode_t mode) {
    const std::string directory = parent + "/" + name;
    EXPECT_EQ(mkdir(directory.c_str(), 0700), 0) << directory;
    EXPECT_EQ(chmod(directory.c_str(), mode), 0) << directory;
    return directory;
}

TEST_F(HostLogSinkFileTest, NamePlantedInADirectoryThatOthersMayWriteToIsRefused) {
    const std::string shared = sharedDirectory(_directory, "shared", 01777);
    const std::string groupShared = sharedDirectory(_directory, "group", 0770);
    const std::string target = _directory + "/target.log"; // a file the planted names point at
    writeFile(target, "target\n");
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;

    const struct {
        const char* name;
        std::string directory;
        std::string plant;  ///< "symlink", "dangling", "hardlink", "other user", "fifo", "directory" or ""
        const char* reason; ///< in the failure's text; null when the file is opened
    } cases[] = {
        {"symbolic link", shared, "symlink", "symbolic link"},
        {"dangling symbolic link", shared, "dangling", "symbolic link"},
        {"hard link", shared, "hardlink", "2 links"},
        {"another user's file", shared, "other user", "another user"},
        {"pipe without a reader", shared, "fifo", "cannot be opened"}, // not waited for
        {"directory", shared, "directory", "cannot be opened"},
        {"link in a group-writable directory", groupShared, "symlink", "symbolic link"},
        {"own file", shared, "own", nullptr},
        {"new file", shared, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.directory + "/ZAVLogger.log";
        unlink(path.c_str());
        rmdir(path.c_str());
        if (c.plant == "symlink") {
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        } else if (c.plant == "dangling") {
            ASSERT_EQ(symlink((_directory + "/absent.log").c_str(), path.c_str()), 0);
        } else if (c.plant == "hardlink") {
            ASSERT_EQ(link(target.c_str(), path.c_str()), 0);
        } else if (c.plant == "other user") {
            writeFile(path, "another user's\n");
            if (root) {
                ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
            } else {
                // Only root can give a file to another user: without it the case opens the test's own file,
                // which shows only that a file of the process's user is accepted.
                std::cout << "[ NOTE     ] not root: another user's file cannot be made; the check of the "
                             "owner is not shown by this run\n";
                continue;
            }
        } else if (c.plant == "fifo") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (c.plant == "directory") {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else if (c.plant == "own") {
            writeFile(path, "own\n");
        }
        IQRXLogger* sink = makeSink();
        const std::int32_t result = setLogFile(sink, path);
        const std::string why = QRXLogFileFailure();
        const std::int32_t logged = sink->Log(kDebugLevelInfo, u8("m"), u8("line"));
        if (c.reason == nullptr) {
            EXPECT_EQ(codeName(result), codeName(0)) << why;
            EXPECT_EQ(logged, 0);
            EXPECT_EQ(linesOf(readFile(path)).back(), "m: line");
        } else {
            EXPECT_EQ(codeName(result), codeName(QRX_E_FAIL));
            EXPECT_EQ(logged, 1); // the sink has no file
            EXPECT_NE(why.find(path), std::string::npos) << why;
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
        EXPECT_EQ(readFile(target), "target\n"); // never written through a planted name
        EXPECT_EQ(access((_directory + "/absent.log").c_str(), F_OK), -1);
    }
}

TEST_F(HostLogSinkFileTest, PrivateDirectoryKeepsLinksAndIsSharedByOneUsersProcesses) {
    const std::string target = _directory + "/target.log";
    writeFile(target, "target\n");
    const std::string linked = _directory + "/linked.log";
    ASSERT_EQ(symlink(target.c_str(), linked.c_str()), 0);
    ASSERT_EQ(setLogFile(_sink, linked), 0) << QRXLogFileFailure(); // a link of the directory's owner
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("through the link")), 0);

    // Two sinks (as two processes of one user) share the day's file in a directory that others may write to.
    const std::string shared = sharedDirectory(_directory, "shared", 01777);
    const std::string day = shared + "/ZAVLogger.log";
    IQRXLogger* other = makeSink();
    ASSERT_EQ(setLogFile(_sink, day), 0) << QRXLogFileFailure();
    ASSERT_EQ(setLogFile(other, day), 0) << QRXLogFileFailure();
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("one")), 0);
    ASSERT_EQ(other->Log(kDebugLevelInfo, u8("m"), u8("two")), 0);

    EXPECT_EQ(linesOf(readFile(target)), (std::vector<std::string>{"target", "m: through the link"}));
    EXPECT_EQ(linesOf(readFile(day)), (std::vector<std::string>{"m: one", "m: two"}));
}

TEST_F(HostLogSinkFileTest, StartUpFailsOnALogNamePlantedInTheLogDirectory) {
    const std::string shared = sharedDirectory(_directory, "tmp", 01777);
    const std::string target = _directory + "/target.log";
    writeFile(target, "target\n");
    std::string logDir = shared;
    std::string path = UTIL::makeLogFilePath(reinterpret_cast<const unsigned char*>(logDir.c_str()));
    path[shared.size()] = '/'; // the backslash before the file name separates
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

    EXPECT_EQ(codeName(ZAVInitialize(_factory, reinterpret_cast<unsigned char*>(&logDir[0]))),
              codeName(QRX_E_FAIL));
    EXPECT_EQ(readFile(target), "target\n");
    const std::string why = QRXLogFileFailure();
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
}
#endif

} // namespace
