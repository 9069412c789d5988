// The reference host's log sink under threads: lines written together keep each call's promise (its line
// whole in the file, once, before it returns, in its thread's order), also while files switch, the sink
// shuts down or the file fills.
#include "HostFixture.h"
#include "QRXHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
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

/// The text that identifies line `index` of thread `thread`; its length varies so that lines straddle the
/// pages of the file.
std::string lineText(int thread, int index) {
    return "t" + std::to_string(thread) + " i" + std::to_string(index) + " " +
           std::string(static_cast<std::size_t>(40 + (thread * 37 + index * 11) % 200), 'x');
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

class HostLogSinkThreadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QRXCreateComponentFactory(&_factory), 0);
        ASSERT_EQ(
            _factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&_sink)),
            0);
        ASSERT_EQ(zavtest::stringClassObject(_factory, &_strings), 0);
        _directory = zavtest::freshTestDirectory();
    }
    void TearDown() override {
        if (_sink != nullptr) {
            _sink->Shutdown();
            _sink->Release();
        }
        if (_strings != nullptr) {
            _strings->Release();
        }
        if (_factory != nullptr) {
            _factory->Release();
        }
    }
    std::int32_t setLogFile(const std::string& path) {
        IQRXString* string = nullptr;
        EXPECT_EQ(_strings->CreateInstance(_strings, nullptr, kStringIID, reinterpret_cast<void**>(&string)),
                  0);
        EXPECT_EQ(string->AssignUTF8(kUnicodeTypeUTF8, u8(path.c_str()),
                                     static_cast<std::uint32_t>(path.size() + 1)),
                  0);
        const std::int32_t result = _sink->SetLogFile(string);
        string->Release();
        return result;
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

    IQRXComponentFactory* _factory = nullptr;
    IQRXLogger* _sink = nullptr;
    IQRXClassFactory* _strings = nullptr;
    std::string _directory;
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

#if !defined(_WIN32)
// Natively only: Windows has no per-process file size limit (HostLogSinkFileTest has the part it has).
TEST_F(HostLogSinkThreadTest, LinesOfABatchThatTheFullFileCutsFailAndTheOthersArriveWhole) {
    const std::string path = _directory + "/full.log";
    ASSERT_EQ(setLogFile(path), 0);
    void (*previousSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    // 8 threads of 400 lines of about 200 bytes: ten times what fits.
    const std::map<LineId, std::int32_t> results = logFromThreads(8, [](int, int index) { return index < 400; });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    // The file ends in the one line that was cut; every line before it is whole.
    std::string text = readFile(path);
    EXPECT_EQ(text.size(), 64u * 1024u);
    ASSERT_FALSE(text.empty());
    ASSERT_NE(text.back(), '\n');
    text.erase(text.rfind('\n') + 1);
    int failed = 0;
    for (const auto& [id, result] : results) {
        ASSERT_TRUE(result == 0 || result == QRX_E_FAIL) << codeName(result);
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
