// SPDX-License-Identifier: Apache-2.0
// The reference host's log sink under threads: lines written together keep each call's promise (its line
// whole in the file, once, before it returns, in its thread's order), also while files switch, the sink
// shuts down or the file fills.
#include "HostFixture.h"
#include "HostSinkFixture.h"
#include "QRXHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using zavtest::codeName;
using zavtest::readFile;
using zavtest::u8;

/// A line's identity: its thread and its number within the thread.
struct LineId {
    int thread;
    int index;
    bool operator<(const LineId& other) const {
        return thread != other.thread ? thread < other.thread : index < other.index;
    }
};

/// Bytes that every line carries beyond its usual length (a test of long lines sets it).
std::size_t gExtraLength = 0;

/// The text that identifies line `index` of thread `thread`; its length varies so that lines straddle the
/// pages of the file.
std::string lineText(int thread, int index) {
    return "t" + std::to_string(thread) + " i" + std::to_string(index) + " " +
           std::string(static_cast<std::size_t>(40 + (thread * 37 + index * 11) % 200) + gExtraLength, 'x');
}

/// The sink's lines of `text` in file order, as identities; a line that is not one of the sink's whole lines
/// is reported through `pOdd`.
std::vector<LineId> idsOf(const std::string& text, std::vector<std::string>* pOdd) {
    std::vector<LineId> ids;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool whole = end != std::string::npos;
        if (!whole) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t at = line.find("] m: t");
        int thread = -1;
        int index = -1;
        int used = 0;
        if (whole && at != std::string::npos &&
            std::sscanf(line.c_str() + at + 5, "t%d i%d %n", &thread, &index, &used) == 2 &&
            line.substr(at + 5) == lineText(thread, index)) {
            ids.push_back({thread, index});
        } else {
            pOdd->push_back(whole ? line : line + "<no line feed>");
        }
    }
    return ids;
}

/// Whether this process holds the file at `path` open.
bool isOpenHere(const std::string& path) {
#if defined(_WIN32)
    // A request for the file alone fails while any handle to it is open.
    const std::wstring wide(path.begin(), path.end()); // the test's paths are ASCII
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << path;
    return true;
#else
    struct stat wanted {};
    if (stat(path.c_str(), &wanted) != 0) {
        ADD_FAILURE() << path << " is missing";
        return false;
    }
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat open {};
        if (fstat(fd, &open) == 0 && open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino) {
            return true;
        }
    }
    return false;
#endif
}

class HostLogSinkThreadTest : public zavtest::HostSinkTest {
protected:
    void SetUp() override {
        HostSinkTest::SetUp();
        gExtraLength = 0;
    }
    std::int32_t logLine(int thread, int index) {
        return _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), u8(lineText(thread, index).c_str()));
    }

    /// Runs `threads` threads that log lines 0, 1, 2 ... through logLine while `more(thread, index)` holds,
    /// and gives each line's result by identity.
    template <class More>
    std::map<LineId, std::int32_t> logFromThreads(int threads, More more) {
        std::vector<std::vector<std::int32_t>> results(static_cast<std::size_t>(threads));
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                for (int i = 0; more(t, i); ++i) {
                    results[static_cast<std::size_t>(t)].push_back(logLine(t, i));
                }
            });
        }
        for (std::thread& thread : running) {
            thread.join();
        }
        std::map<LineId, std::int32_t> byId;
        for (int t = 0; t < threads; ++t) {
            const std::vector<std::int32_t>& mine = results[static_cast<std::size_t>(t)];
            for (std::size_t i = 0; i < mine.size(); ++i) {
                byId[{t, static_cast<int>(i)}] = mine[i];
            }
        }
        return byId;
    }
};

/// Checks that the lines of `files` are whole, that each line whose call gave 0 is in one of them exactly
/// once and no other line is, and that each thread's lines keep their order within a file.
void expectEachWrittenLineOnce(const std::vector<std::string>& files,
                               const std::map<LineId, std::int32_t>& results) {
    std::map<LineId, int> seen;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<std::string> odd;
        std::map<int, int> lastIndex;
        for (const LineId& id : idsOf(readFile(file), &odd)) {
            ++seen[id];
            auto last = lastIndex.find(id.thread);
            EXPECT_TRUE(last == lastIndex.end() || last->second < id.index)
                << "thread " << id.thread << " line " << id.index << " after line " << last->second;
            lastIndex[id.thread] = id.index;
        }
        EXPECT_EQ(odd, std::vector<std::string>{});
    }
    for (const auto& [id, result] : results) {
        const auto found = seen.find(id);
        const int times = found == seen.end() ? 0 : found->second;
        ASSERT_EQ(times, result == 0 ? 1 : 0)
            << "thread " << id.thread << " line " << id.index << " result " << codeName(result);
    }
    EXPECT_LE(seen.size(), results.size());
}

TEST_F(HostLogSinkThreadTest, EachLineIsInTheFileOnceAndInItsThreadsOrderWhenItsCallReturns) {
    const std::string path = _directory + "/threads.log";
    ASSERT_EQ(setLogFile(path), 0);
    constexpr int kThreads = 16;
    constexpr int kLines = 150;
    std::atomic<int> missing{0};
    const auto results = logFromThreads(kThreads, [&](int thread, int index) {
        if (index > 0 && index % 25 == 0) {
            // The line that the previous call wrote is in the file now, although other threads wait.
            if (readFile(path).find(lineText(thread, index - 1) + "\n") == std::string::npos) {
                missing.fetch_add(1);
            }
        }
        return index < kLines;
    });
    EXPECT_EQ(missing.load(), 0);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& [id, result] : results) {
        ASSERT_EQ(result, 0) << "thread " << id.thread << " line " << id.index;
    }
    expectEachWrittenLineOnce({path}, results);
}

/// A log whose writes are held back until released, as by another process's sink in the middle of its write:
/// the lock that every sink's appends take, held through another open file (an open file description's
/// lock on POSIX, another handle on Windows).
class StalledLog {
public:
    explicit StalledLog(const std::string& path) : _path(path) {}
    /// From now on a write waits (the file is in use by the sink). May follow release() to hold writes back
    /// again.
    void stall() {
#if !defined(_WIN32)
        _fd = open(_path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(_fd, 0) << _path;
        struct flock region {};
        region.l_type = F_WRLCK;
        region.l_whence = SEEK_SET;
        region.l_start = static_cast<off_t>(1) << 62;
        region.l_len = 1;
        ASSERT_EQ(fcntl(_fd, F_OFD_SETLK, &region), 0);
#else
        const std::wstring wide(_path.begin(), _path.end());
        _handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(_handle, INVALID_HANDLE_VALUE);
        OVERLAPPED region{};
        region.OffsetHigh = 0x7FFFFFFF;
        ASSERT_TRUE(LockFileEx(_handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &region));
#endif
    }
    /// Lets the writes go on.
    void release() {
#if defined(_WIN32)
        OVERLAPPED region{};
        region.OffsetHigh = 0x7FFFFFFF;
        UnlockFileEx(_handle, 0, 1, 0, &region);
        CloseHandle(_handle);
        _handle = INVALID_HANDLE_VALUE;
#else
        close(_fd); // the lock goes with the last descriptor of its open file
        _fd = -1;
#endif
    }
    /// What was written, once every call has returned.
    std::string text() { return readFile(_path); }

private:
    std::string _path;
#if defined(_WIN32)
    HANDLE _handle = INVALID_HANDLE_VALUE;
#else
    int _fd = -1;
#endif
};

TEST_F(HostLogSinkThreadTest, ABatchWhoseCallsAllSleepIsWrittenWhenTheWriteBeforeEndsThoughNoCallFollows) {
    // One call's write is held back long enough that the calls that come meanwhile stop spinning and sleep;
    // after it no call comes. Their batch must be written by the thread whose write ended, and the file,
    // switched away from meanwhile, closed after it.
    const std::string path = _directory + "/stalled.log";
    StalledLog log(path);
    ASSERT_EQ(setLogFile(path), 0);
    log.stall();
    constexpr int kThreads = 8;
    std::vector<std::int32_t> results(kThreads, -1);
    std::atomic<int> returned{0};
    gExtraLength = 256 * 1024; // a long write
    const std::string longLine = lineText(0, 0);
    gExtraLength = 0;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        results[0] = _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), u8(longLine.c_str()));
        returned.fetch_add(1);
    });
    ASSERT_TRUE(waitForSink("the long line's write under way", [](const QRXLogSinkState& s) { return s.writing == 1; }));
    for (int t = 1; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            results[static_cast<std::size_t>(t)] = logLine(t, 0);
            returned.fetch_add(1);
        });
    }
    ASSERT_TRUE(waitForSink("every call that came asleep in a batch", [](const QRXLogSinkState& s) {
        return s.waiting == kThreads - 1 && s.asleep == kThreads - 1;
    }));
    // The sink switches away meanwhile: the waiting lines still go to the file they took, which then closes.
    ASSERT_EQ(setLogFile(_directory + "/next.log"), 0);
    log.release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (returned.load() < kThreads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (returned.load() < kThreads) {
        // The calls still wait, and cannot be joined: the run stops here.
        std::fprintf(stderr, "%d calls still wait a minute after the stalled write ended\n",
                     kThreads - returned.load());
        std::abort();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::string text = log.text();
    EXPECT_EQ(results, std::vector<std::int32_t>(kThreads, 0));
    EXPECT_NE(text.find(longLine + "\n"), std::string::npos);
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_NE(text.find(lineText(t, 0) + "\n"), std::string::npos) << "thread " << t;
    }
    EXPECT_FALSE(isOpenHere(path));
}

TEST_F(HostLogSinkThreadTest, ABatchHeldUntilTheNextBatchsCallsSleepIsFollowedByThatBatchThoughNoCallFollows) {
    // A line written at once is held while two calls form the batch after it; that batch is held in its
    // turn while three more calls form the next one and every waiting call goes to sleep in the kernel.
    // Released, with no call after them: the thread that writes the held batch must write the next one too,
    // and every call return. Rounds for a third of a second, so that the wake-ups meet the completions at
    // different moments.
    const std::string path = _directory + "/held.log";
    ASSERT_EQ(setLogFile(path), 0);
    std::map<LineId, std::int32_t> results;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int round = 0; std::chrono::steady_clock::now() < end || round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::uint32_t first = sinkState().writesStarted + 1;
        constexpr int kCalls = 6; // one written at once, two in the batch held, three in the next batch
        std::vector<std::int32_t> returned(kCalls, -1);
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        const auto call = [&](int slot) {
            threads.emplace_back([&, slot] {
                returned[static_cast<std::size_t>(slot)] = logLine(slot, round);
                done.fetch_add(1);
            });
        };
        ASSERT_EQ(QRXLogSinkHoldWrites(_sink, first), 0);
        call(0);
        bool reached = waitForSink("the line written at once held",
                                   [&](const QRXLogSinkState& s) { return s.held == first; });
        call(1);
        call(2);
        reached = reached && waitForSink("two calls asleep in the batch",
                                         [](const QRXLogSinkState& s) { return s.waiting == 2 && s.asleep == 2; });
        // The line written at once goes on, and its thread, the batch's leader being asleep, takes the batch,
        // which is held once its write starts.
        ASSERT_EQ(QRXLogSinkHoldWrites(_sink, first + 1), 0);
        reached = reached && waitForSink("the batch held", [&](const QRXLogSinkState& s) { return s.held == first + 1; });
        call(3);
        call(4);
        call(5);
        reached = reached && waitForSink("the next batch's calls and the held batch's asleep", [](const QRXLogSinkState& s) {
            return s.waiting == 3 && s.asleep == 5;
        });
        ASSERT_EQ(QRXLogSinkHoldWrites(_sink, 0), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (done.load() < kCalls && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(reached);
        EXPECT_EQ(done.load(), kCalls) << "calls still wait after the held batch was written";
        if (done.load() < kCalls) {
            // A further call takes the batch left behind, so that the threads end.
            results[{kCalls, round}] = logLine(kCalls, round);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(returned, std::vector<std::int32_t>(kCalls, 0));
        for (int slot = 0; slot < kCalls; ++slot) {
            results[{slot, round}] = returned[static_cast<std::size_t>(slot)];
        }
        if (HasFailure()) {
            break;
        }
    }
    expectEachWrittenLineOnce({path}, results);
}

TEST_F(HostLogSinkThreadTest, CallsBeyondWhatABatchHoldsWaitForTheNextBatch) {
    // A line written at once is held while more calls come than one batch holds (64 lines): the batch
    // fills, the others wait for the write before it to end, and once released every call returns with its
    // line in the file once.
    const std::string path = _directory + "/full-batch.log";
    ASSERT_EQ(setLogFile(path), 0);
    constexpr int kCalls = 80;
    const std::uint32_t first = sinkState().writesStarted + 1;
    ASSERT_EQ(QRXLogSinkHoldWrites(_sink, first), 0);
    std::vector<std::int32_t> returned(kCalls, -1);
    std::vector<std::thread> threads;
    threads.emplace_back([&] { returned[0] = logLine(0, 0); });
    const bool held = waitForSink("the line written at once held", [&](const QRXLogSinkState& s) { return s.held == first; });
    for (int t = 1; t < kCalls; ++t) {
        threads.emplace_back([&, t] { returned[static_cast<std::size_t>(t)] = logLine(t, 0); });
    }
    const bool full = held && waitForSink("a full batch, and every other call asleep", [](const QRXLogSinkState& s) {
        return s.waiting == 64 && s.asleep == kCalls - 1;
    });
    ASSERT_EQ(QRXLogSinkHoldWrites(_sink, 0), 0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(full);
    EXPECT_EQ(returned, std::vector<std::int32_t>(kCalls, 0));
    std::map<LineId, std::int32_t> results;
    for (int t = 0; t < kCalls; ++t) {
        results[{t, 0}] = returned[static_cast<std::size_t>(t)];
    }
    expectEachWrittenLineOnce({path}, results);
}

TEST_F(HostLogSinkThreadTest, ThreadsThatLogAndEndOneAfterAnotherLeaveEveryLineWholeAndNothingBroken) {
    // Each thread keeps its line's room and its last SetLogFile's texts until it ends. Threads that log,
    // read those texts and end, eight at a time for a third of a second, while the others' lines take the
    // memory that ending threads give back: what a thread frees at its end must be its own (a state freed
    // twice, or after its memory was taken again, breaks the heap and the run).
    const std::string path = _directory + "/short-lived.log";
    ASSERT_EQ(setLogFile(path), 0);
    std::map<LineId, std::int32_t> results;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Two long-lived threads log all along, taking and giving back memory; their numbers come after those
    // of the short-lived ones.
    constexpr int kLongLived = 1000000;
    std::atomic<bool> stop{false};
    std::vector<std::vector<std::int32_t>> longLived(2);
    std::vector<std::thread> loggers;
    for (int l = 0; l < 2; ++l) {
        loggers.emplace_back([&, l] {
            for (int i = 0; !stop.load(); ++i) {
                longLived[static_cast<std::size_t>(l)].push_back(logLine(kLongLived + l, i));
            }
        });
    }
    for (int round = 0; std::chrono::steady_clock::now() < end || round < 3; ++round) {
        constexpr int kThreads = 8;
        std::vector<std::int32_t> returned(kThreads, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                returned[static_cast<std::size_t>(t)] = logLine(round * kThreads + t, 0);
                EXPECT_STREQ(QRXLogFileFailure(), "");
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            results[{round * kThreads + t, 0}] = returned[static_cast<std::size_t>(t)];
        }
    }
    stop = true;
    for (std::thread& logger : loggers) {
        logger.join();
    }
    for (int l = 0; l < 2; ++l) {
        for (std::size_t i = 0; i < longLived[static_cast<std::size_t>(l)].size(); ++i) {
            results[{kLongLived + l, static_cast<int>(i)}] = longLived[static_cast<std::size_t>(l)][i];
        }
    }
    expectEachWrittenLineOnce({path}, results);
}

TEST_F(HostLogSinkThreadTest, AFileSwitchedAwayFromDuringALineWrittenAtOnceClosesWhenThatWriteEnds) {
    // Batches have written to the file, and keep it from write to write; then a line written at once
    // stalls, and the sink switches away meanwhile. Once that line is written, nothing may hold the file.
    const std::string path = _directory + "/stalled.log";
    StalledLog log(path);
    ASSERT_EQ(setLogFile(path), 0);
    gExtraLength = 256 * 1024; // a long write
    const std::string first = lineText(0, 0);
    const std::string last = lineText(0, 1);
    gExtraLength = 0;
    std::vector<std::int32_t> results(3, -1);
    log.stall();
    std::thread writing([&] { results[0] = _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), u8(first.c_str())); });
    ASSERT_TRUE(waitForSink("the first line's write under way", [](const QRXLogSinkState& s) { return s.writing == 1; }));
    // This line waits for that write: it goes out in a batch, which keeps the file.
    std::thread batched([&] { results[1] = logLine(1, 0); });
    ASSERT_TRUE(waitForSink("a line waiting in a batch", [](const QRXLogSinkState& s) { return s.waiting == 1; }));
    log.release();
    writing.join();
    batched.join();

    log.stall();
    writing = std::thread([&] { results[2] = _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), u8(last.c_str())); });
    ASSERT_TRUE(waitForSink("the last line written at once", [](const QRXLogSinkState& s) { return s.writing == 1; }));
    ASSERT_EQ(setLogFile(_directory + "/next.log"), 0);
    log.release();
    writing.join();
    const std::string text = log.text();
    EXPECT_EQ(results, std::vector<std::int32_t>(3, 0));
    EXPECT_NE(text.find(lineText(1, 0) + "\n"), std::string::npos);
    EXPECT_NE(text.find(last + "\n"), std::string::npos);
    EXPECT_FALSE(isOpenHere(path));
}

TEST_F(HostLogSinkThreadTest, SetLogFileWhileOldLinesStallKeepsTheOldFileAndSendsNewLinesToTheNewOne) {
    // A line written at once stalls, and another waits behind it in a batch of the same file. SetLogFile
    // then switches: the old file stays open until its lines are written, and lines logged after the
    // switch go to the new file at once, in their threads' order, while the old ones still wait.
    const std::string path = _directory + "/old.log";
    const std::string next = _directory + "/new.log";
    StalledLog log(path);
    ASSERT_EQ(setLogFile(path), 0);
    log.stall();
    std::vector<std::int32_t> results(2, -1);
    std::thread atOnce([&] { results[0] = logLine(0, 0); });
    ASSERT_TRUE(waitForSink("a line written at once", [](const QRXLogSinkState& s) { return s.writing == 1; }));
    std::thread batched([&] { results[1] = logLine(1, 0); });
    ASSERT_TRUE(waitForSink("a line waiting in a batch of the old file",
                            [](const QRXLogSinkState& s) { return s.waiting == 1; }));
    ASSERT_EQ(setLogFile(next), 0);
    EXPECT_TRUE(isOpenHere(path));
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::atomic<int> returned{0};
    std::vector<std::thread> later;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        later.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                failures[static_cast<std::size_t>(t)] += logLine(2 + t, i) == 0 ? 0 : 1;
            }
            returned.fetch_add(1);
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (returned.load() < kThreads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool beforeRelease = returned.load() == kThreads;
    const std::string early = readFile(next);
    log.release();
    atOnce.join();
    batched.join();
    for (std::thread& thread : later) {
        thread.join();
    }
    EXPECT_TRUE(beforeRelease) << "lines for the new file waited for the old file's stalled lines";
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // Each thread's lines whole and in its order in the new file, none in the old one.
    std::vector<std::string> odd;
    const std::vector<LineId> ids = idsOf(early, &odd);
    EXPECT_TRUE(odd.empty()) << odd.front();
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kLines));
    std::vector<int> nextIndex(kThreads, 0);
    for (const LineId& id : ids) {
        ASSERT_GE(id.thread, 2);
        EXPECT_EQ(id.index, nextIndex[static_cast<std::size_t>(id.thread - 2)]++);
    }
    EXPECT_EQ(results, std::vector<std::int32_t>(2, 0));
    const std::string old = log.text();
    EXPECT_NE(old.find(lineText(0, 0) + "\n"), std::string::npos);
    EXPECT_NE(old.find(lineText(1, 0) + "\n"), std::string::npos);
    EXPECT_EQ(old.find(lineText(2, 0)), std::string::npos);
    EXPECT_FALSE(isOpenHere(path));
}

TEST_F(HostLogSinkThreadTest, SwitchingFilesAndShuttingDownUnderThreadsLoseAndRepeatNoLine) {
    const std::string files[] = {_directory + "/a.log", _directory + "/b.log", _directory + "/c.log"};
    ASSERT_EQ(setLogFile(files[0]), 0);
    constexpr int kThreads = 8;
    std::atomic<int> logged{0};
    std::atomic<bool> shutDown{false};
    std::thread switcher([&] {
        for (int i = 1; i <= 60; ++i) {
            while (logged.load() < 40 * i) {
                std::this_thread::yield();
            }
            EXPECT_EQ(setLogFile(files[i % 3]), 0);
        }
        EXPECT_EQ(_sink->Shutdown(), 0);
        shutDown = true;
    });
    std::vector<int> afterShutdown(kThreads, 0);
    const auto results = logFromThreads(kThreads, [&](int thread, int) {
        logged.fetch_add(1);
        // Every thread goes on until it has met the shut-down sink a few times.
        if (shutDown.load()) {
            ++afterShutdown[static_cast<std::size_t>(thread)];
        }
        return afterShutdown[static_cast<std::size_t>(thread)] < 3;
    });
    switcher.join();
    int written = 0;
    for (const auto& [id, result] : results) {
        ASSERT_TRUE(result == 0 || result == 1) << codeName(result);
        written += result == 0 ? 1 : 0;
    }
    EXPECT_GT(written, 60 * 40 - kThreads);
    expectEachWrittenLineOnce({files[0], files[1], files[2]}, results);
}

TEST_F(HostLogSinkThreadTest, AFileSwitchedAwayFromClosesOnceTheLinesThatTookItAreWritten) {
    // Lines from many threads at once go out in batches, which keep the file from write to write; none of
    // them may keep a file open once the sink has switched away from it and its lines are written.
    const std::string first = _directory + "/first.log";
    const std::string second = _directory + "/second.log";
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    ASSERT_EQ(setLogFile(first), 0);
    auto results = logFromThreads(kThreads, [](int, int index) { return index < kLines; });
    EXPECT_TRUE(isOpenHere(first));
    ASSERT_EQ(setLogFile(second), 0);
    EXPECT_FALSE(isOpenHere(first));
    EXPECT_TRUE(isOpenHere(second));
    expectEachWrittenLineOnce({first}, results);

    // Switched back while the threads write: the second file closes after its last batch.
    std::atomic<bool> switched{false};
    results = logFromThreads(kThreads, [&](int thread, int index) {
        if (thread == 0 && index == kLines / 2) {
            EXPECT_EQ(setLogFile(first), 0);
            switched = true;
        }
        return index < kLines || !switched.load();
    });
    EXPECT_FALSE(isOpenHere(second));
    EXPECT_TRUE(isOpenHere(first));
    EXPECT_EQ(_sink->Shutdown(), 0);
    EXPECT_FALSE(isOpenHere(first));
}

#if !defined(_WIN32)
// Natively only: Windows has no signals that cut a write short.

/// SIGUSR1 caught by a handler that does nothing, without SA_RESTART, so that it ends a write that waits;
/// the previous handler comes back at the end of the scope.
class CaughtSignal {
public:
    CaughtSignal() {
        struct sigaction caught {};
        caught.sa_handler = [](int) {};
        sigemptyset(&caught.sa_mask);
        EXPECT_EQ(sigaction(SIGUSR1, &caught, &_previous), 0);
    }
    ~CaughtSignal() { sigaction(SIGUSR1, &_previous, nullptr); }
    CaughtSignal(const CaughtSignal&) = delete;
    CaughtSignal& operator=(const CaughtSignal&) = delete;

private:
    struct sigaction _previous {};
};

/// Makes `call` in a thread of its own, whose write waits on `log`; once the sink shows the write under way,
/// sends that thread SIGUSR1 20 times a millisecond apart (the write's wait for the file takes each but the
/// first few), then lets the log go on. Returns the call's result once it has returned.
std::int32_t callInterrupted(IQRXLogger* sink, StalledLog& log, const std::function<std::int32_t()>& call) {
    const CaughtSignal caught;
    std::int32_t result = -1;
    std::thread writing([&] { result = call(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    QRXLogSinkState state{};
    while (QRXLogSinkGetState(sink, &state) == 0 && state.writing != 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state.writing, 1u) << "the write never started";
    for (int sent = 0; sent < 20; ++sent) {
        pthread_kill(writing.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    log.release();
    writing.join();
    return result;
}

TEST_F(HostLogSinkThreadTest, AWriteThatASignalInterruptsIsCarriedOnToTheLineEnd) {
    // A long line's write waits for the file (another writer holds it); a signal then ends the wait. The
    // sink must go on, so that the line arrives whole and its call succeeds.
    const std::string path = _directory + "/interrupted.log";
    StalledLog log(path);
    ASSERT_EQ(setLogFile(path), 0);
    log.stall();
    gExtraLength = 256 * 1024;
    const std::string longLine = lineText(0, 0);
    gExtraLength = 0;
    const std::int32_t result =
        callInterrupted(_sink, log, [&] { return _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), u8(longLine.c_str())); });
    const std::string text = log.text();
    EXPECT_EQ(result, 0);
    const std::size_t at = text.find("] m: ");
    ASSERT_NE(at, std::string::npos);
    // Compared by size and then whole, so that a failure does not print a quarter of a megabyte.
    ASSERT_EQ(text.size() - (at + 5), longLine.size() + 1);
    EXPECT_TRUE(text.compare(at + 5, longLine.size(), longLine) == 0 && text.back() == '\n');
}

TEST_F(HostLogSinkThreadTest, AWriteThatASignalEndsBeforeItWroteAnythingIsMadeAgain) {
    // A short line waits for the file with nothing written when a signal ends the wait (EINTR). The sink
    // must make it again: the line arrives once and its call succeeds.
    const std::string path = _directory + "/refused.log";
    StalledLog log(path);
    ASSERT_EQ(setLogFile(path), 0);
    log.stall();
    const std::int32_t result = callInterrupted(_sink, log, [&] { return logLine(0, 0); });
    const std::string text = log.text();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text.find(lineText(0, 0) + "\n"), text.rfind(lineText(0, 0) + "\n"));
    EXPECT_NE(text.find(lineText(0, 0) + "\n"), std::string::npos);
}

// Natively only: Windows has no per-process file size limit (HostLogSinkFileTest has the part it has).
TEST_F(HostLogSinkThreadTest, ABatchThatTheFileSizeLimitStopsAfterItsFirstLineReportsThatLineWritten) {
    // A line written at once waits for the file; two lines meanwhile form the next batch. The limit leaves
    // room for the first line and that batch's first line only: both calls succeed, the last one fails.
    const std::string path = _directory + "/limit.log";
    StalledLog log(path);
    ASSERT_EQ(setLogFile(path), 0);
    ASSERT_EQ(logLine(0, 0), 0);
    const std::size_t before = readFile(path).size();
    log.stall();
    std::vector<std::int32_t> results(3, -1);
    std::vector<std::thread> threads;
    for (int t = 1; t <= 3; ++t) {
        threads.emplace_back([&, t] { results[static_cast<std::size_t>(t - 1)] = logLine(t, 0); });
        // Each takes the file in turn: the first is written at once, the others wait in one batch.
        ASSERT_TRUE(waitForSink("the line taken", [t](const QRXLogSinkState& s) {
            return s.writing == 1 && s.waiting == static_cast<std::uint32_t>(t - 1);
        }));
    }
    // "2027-01-03 00:00:00.000 [16] m: " before each line's text, a line end after it.
    const auto lineSize = [](int thread) { return 32 + lineText(thread, 0).size() + 1; };
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = before + lineSize(1) + lineSize(2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    log.release();
    for (std::thread& thread : threads) {
        thread.join();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(codeName(results[0]), codeName(0));
    EXPECT_EQ(codeName(results[1]), codeName(0));
    EXPECT_EQ(codeName(results[2]), codeName(QRX_E_FILETOOLARGE));
    const std::string text = log.text();
    EXPECT_EQ(text.size(), lowered.rlim_cur);
    EXPECT_EQ(text.substr(text.size() - lineText(2, 0).size() - 1), lineText(2, 0) + "\n");
}

TEST_F(HostLogSinkThreadTest, LinesOfABatchThatTheFullFileCutsFailAndTheOthersArriveWhole) {
    const std::string path = _directory + "/full.log";
    ASSERT_EQ(setLogFile(path), 0);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    // 8 threads of 400 lines of about 200 bytes: ten times what fits.
    const std::map<LineId, std::int32_t> results = logFromThreads(8, [](int, int index) { return index < 400; });
    setrlimit(RLIMIT_FSIZE, &previous);

    // The file ends in the one line that was cut; every line before it is whole.
    std::string text = readFile(path);
    EXPECT_EQ(text.size(), 64u * 1024u);
    ASSERT_FALSE(text.empty());
    ASSERT_NE(text.back(), '\n');
    text.erase(text.rfind('\n') + 1);
    int failed = 0;
    for (const auto& [id, result] : results) {
        ASSERT_TRUE(result == 0 || result == QRX_E_FILETOOLARGE) << codeName(result);
        failed += result == 0 ? 0 : 1;
    }
    EXPECT_GT(failed, 0);
    const std::string whole = _directory + "/whole.log";
    {
        std::FILE* file = std::fopen(whole.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    expectEachWrittenLineOnce({whole}, results);
}
#endif

} // namespace
