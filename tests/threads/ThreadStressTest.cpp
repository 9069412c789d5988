// SPDX-License-Identifier: Apache-2.0
// Many threads at once on the shared parts: the one string class object, the one log sink, start-up counting.
#include "HostFixture.h"
#include "TempTree.h"
#include "startup/ZAVGlobals.h"
#include "ZAVLogger.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zavtest;
using UTIL::ZAVString;

constexpr int kThreads = 8;

/// Runs `work(index)` on kThreads threads released together, and waits for all of them.
void onThreads(const std::function<void(int)>& work) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            work(i);
        });
    }
    while (ready.load() != kThreads) {
        std::this_thread::yield();
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
}

/// ASCII `text` as zero-terminated units of `Unit`.
template <class Unit>
std::vector<Unit> units(const std::string& text) {
    std::vector<Unit> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

/// A host string object holding the UTF-16 `text`, owned by the value given back.
ZAVString stringOf(const UTIL::fs::Text16& text) {
    IQRXString* string = nullptr;
    ZAVString::CreateString(&string);
    ZAVString owner(string, 1);
    CheckResult(string->AssignUTF16(kUnicodeTypeUTF16, text.c_str(), static_cast<std::uint32_t>(text.size())));
    return owner;
}

using ThreadStressTest = StartedLibrary;

TEST_F(ThreadStressTest, StringsMadeConvertedAndReleasedOnManyThreadsThroughTheOneClassObject) {
    const std::uint32_t before = QRXHostLiveObjectCount();
    std::atomic<int> wrong{0};
    std::atomic<int> failures{0};
    constexpr int kRounds = 300;
    onThreads([&](int index) {
        for (int round = 0; round < kRounds; ++round) {
            try {
                const std::string text =
                    "thread " + std::to_string(index) + " round " + std::to_string(round);
                const std::vector<unsigned char> text8 = units<unsigned char>(text);
                const std::vector<unsigned short> text16 = units<unsigned short>(text);
                const std::vector<std::uint32_t> text32 = units<std::uint32_t>(text);
                ZAVString s(text8.data());
                ZAVString copy(s);
                copy.ConvertTo(kUnicodeTypeUTF16);
                ZAVString view(kUnicodeTypeUTF32, copy.InArg());
                const ZAVString joined = s + text16.data();
                ZAVString upper(joined);
                upper.ToUpper();
                const bool right = (copy == text16.data()) == 1 && (view == text32.data()) == 1 &&
                                   (s == view) == 1 && joined.GetByteCount() == 2 * text.size() + 1 &&
                                   upper.FindString(units<unsigned char>("THREAD").data(), 0) == 0;
                if (!right) {
                    wrong.fetch_add(1);
                }
            } catch (...) {
                failures.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(QRXHostLiveObjectCount(), before);
}

TEST_F(ThreadStressTest, OneStringSharedByWrappersOnManyThreadsIsReleasedOnce) {
    const std::uint32_t before = QRXHostLiveObjectCount();
    IQRXString* shared = nullptr;
    ZAVString::CreateString(&shared);
    const std::vector<unsigned char> text = units<unsigned char>("shared");
    CheckResult(shared->AssignUTF8(kUnicodeTypeUTF8, text.data(), static_cast<std::uint32_t>(text.size())));
    std::atomic<int> wrong{0};
    onThreads([&](int) {
        for (int round = 0; round < 500; ++round) {
            // Same encoding: each view shares the object with one AddRef and releases it when destroyed.
            const ZAVString view(kUnicodeTypeUTF8, shared);
            if (view.InArg() != shared) {
                wrong.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared->Release(), 0u);
    EXPECT_EQ(QRXHostLiveObjectCount(), before);
}

/// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// Whether `line` ends with "<module>: message <thread> <round>" for some thread and round, and which.
bool messageOf(const std::string& line, std::string* pKey) {
    const std::size_t at = line.find(": message ");
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t module = line.rfind(' ', at);
    *pKey = line.substr(module + 1);
    return true;
}

TEST_F(ThreadStressTest, ManyLoggersWriteWholeLinesToTheOneSink) {
    constexpr int kMessages = 200;
    std::atomic<int> failures{0};
    onThreads([&](int index) {
        try {
            const std::string moduleText = "T" + std::to_string(index);
            const ZAVString moduleName(units<unsigned char>(moduleText).data());
            UTIL::ZAVLogger logger(moduleName.InArg());
            const std::vector<unsigned char> format8 = units<unsigned char>("message %d %d");
            const std::vector<unsigned short> format16 = units<unsigned short>("message %d %d");
            const std::vector<std::uint32_t> format32 = units<std::uint32_t>("message %d %d");
            for (int round = 0; round < kMessages; ++round) {
                switch (round % 3) {
                case 0:
                    logger.Write(kDebugLevelInfo, format8.data(), index, round);
                    break;
                case 1:
                    logger.Write(kDebugLevelInfo, format16.data(), index, round);
                    break;
                default:
                    logger.Write(kDebugLevelInfo, format32.data(), index, round);
                    break;
                }
            }
        } catch (...) {
            failures.fetch_add(1);
        }
    });
    EXPECT_EQ(failures.load(), 0);
    // One whole line per message, each exactly once, besides the start-up line.
    std::set<std::string> seen;
    int others = 0;
    for (const std::string& line : linesOf(logText())) {
        std::string key;
        if (messageOf(line, &key)) {
            EXPECT_TRUE(seen.insert(key).second) << "written twice: " << line;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(others, 1);
    for (int index = 0; index < kThreads; ++index) {
        for (int round = 0; round < kMessages; ++round) {
            const std::string key = "T" + std::to_string(index) + ": message " + std::to_string(index) + " " +
                                    std::to_string(round);
            EXPECT_EQ(seen.count(key), 1u) << "missing: " << key;
        }
    }
}

TEST(ThreadStressStartupTest, StartUpAndShutdownRaceWithTheLoggingOfOtherClients) {
    constexpr int kRounds = 40;
    constexpr int kMessages = 5;
    const std::uint32_t before = QRXHostLiveObjectCount();
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    const std::string directory = freshTestDirectory("logs");
    std::atomic<int> failures{0};
    // Even threads only start and stop; odd threads start, log under their own name and stop. The library
    // is fully started and stopped whenever no client holds it.
    onThreads([&](int index) {
        std::string logDirectory = directory;
        const std::vector<unsigned char> format = units<unsigned char>("message %d %d");
        for (int round = 0; round < kRounds; ++round) {
            if (ZAVInitialize(factory, reinterpret_cast<unsigned char*>(&logDirectory[0])) != 0) {
                failures.fetch_add(1);
                continue;
            }
            if (index % 2 == 1) {
                try {
                    const std::string moduleText = "T" + std::to_string(index);
                    const ZAVString moduleName(units<unsigned char>(moduleText).data());
                    UTIL::ZAVLogger logger(moduleName.InArg());
                    for (int message = 0; message < kMessages; ++message) {
                        logger.Write(kDebugLevelInfo, format.data(), index, round * kMessages + message);
                    }
                } catch (...) {
                    failures.fetch_add(1);
                }
            }
            ZAVTerminate();
        }
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(gpStringFactory, nullptr);
    EXPECT_EQ(gpLogger, nullptr);
    factory->Release();
    EXPECT_EQ(QRXHostLiveObjectCount(), before);

    // Every message of every logging client reached the log file once.
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(directory))) {
        for (const std::string& line : linesOf(readFile(entry.path().u8string()))) {
            std::string key;
            if (messageOf(line, &key)) {
                EXPECT_TRUE(seen.insert(key).second) << "written twice: " << line;
            }
        }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads / 2 * kRounds * kMessages));
}

TEST_F(ThreadStressTest, VolumesListDifferentDirectoriesAtOnce) {
    constexpr int kFiles = 12;
    constexpr int kRounds = 20;
    TempTree tree;
    for (int index = 0; index < kThreads; ++index) {
        tree.makeDirectory("root/d" + std::to_string(index));
        for (int file = 0; file < kFiles; ++file) {
            tree.makeFile("root/d" + std::to_string(index) + "/f" + std::to_string(file) + ".txt", "x");
        }
    }
    const UTIL::fs::Text16 rootText = tree.windowsPath("root");
    const std::uint32_t before = QRXHostLiveObjectCount();
    std::atomic<int> wrong{0};
    std::atomic<int> failures{0};
    onThreads([&](int index) {
        try {
            const ZAVString root = stringOf(rootText);
            UTIL::ZAVVolume volume(root.InArg());
            const ZAVString dir(units<unsigned char>("d" + std::to_string(index)).data());
            if (volume.ChangeDir(dir.InArg()) != 0) {
                wrong.fetch_add(1);
                return;
            }
            const ZAVString pattern(units<unsigned char>("*.txt").data());
            for (int round = 0; round < kRounds; ++round) {
                std::set<std::string> names;
                std::uint32_t cookie = 0;
                for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
                     name = volume.GetNextFile(cookie)) {
                    const ZAVString owner(name, 1);
                    names.insert(
                        reinterpret_cast<const char*>(ZAVString(kUnicodeTypeUTF8, name).GetUTF8String()));
                }
                if (names.size() != static_cast<std::size_t>(kFiles) || names.count("f0.txt") != 1) {
                    wrong.fetch_add(1);
                }
            }
        } catch (...) {
            failures.fetch_add(1);
        }
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(QRXHostLiveObjectCount(), before);
}

TEST_F(ThreadStressTest, ThreadsThatUseAVolumeAndEndOneAfterAnotherLeaveTheHeapWhole) {
    // A volume keeps per-thread room from call to call (the path of DirExists, the listing sort's working
    // arrays), freed when the thread ends. Threads that look up and list a directory and end, eight at a time
    // for a third of a second, while two others fill the memory that ending threads give back: what a thread
    // frees at its end must be its own (room freed after its memory was taken again breaks the heap).
    constexpr int kFiles = 40; // past the sort's short runs, so that its working arrays are kept
    TempTree tree;
    tree.makeDirectory("root/d/sub");
    for (int file = 0; file < kFiles; ++file) {
        tree.makeFile("root/d/f" + std::to_string(file) + ".txt", "x");
    }
    const UTIL::fs::Text16 rootText = tree.windowsPath("root");
    const std::uint32_t before = QRXHostLiveObjectCount();
    std::atomic<int> wrong{0};
    std::atomic<int> failures{0};
    const auto useVolume = [&] {
        try {
            const ZAVString root = stringOf(rootText);
            UTIL::ZAVVolume volume(root.InArg());
            const ZAVString dir(units<unsigned char>("d").data());
            const ZAVString sub(units<unsigned char>("SUB").data());
            if (volume.ChangeDir(dir.InArg()) != 0 || !volume.DirExists(sub.InArg())) {
                wrong.fetch_add(1);
                return;
            }
            const ZAVString pattern(units<unsigned char>("*.txt").data());
            int count = 0;
            std::uint32_t cookie = 0;
            for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
                 name = volume.GetNextFile(cookie)) {
                const ZAVString owner(name, 1);
                ++count;
            }
            if (count != kFiles) {
                wrong.fetch_add(1);
            }
        } catch (...) {
            failures.fetch_add(1);
        }
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> fillers;
    for (int f = 0; f < 2; ++f) {
        fillers.emplace_back([&] {
            std::vector<std::string> held;
            for (std::size_t i = 0; !stop.load(); ++i) {
                held.emplace_back(16 + i % 48, 'x'); // the sizes of the per-thread objects themselves
                if (held.size() > 256) {
                    held.erase(held.begin(), held.begin() + 128);
                }
            }
        });
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int round = 0; std::chrono::steady_clock::now() < end || round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(useVolume);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    stop = true;
    for (std::thread& filler : fillers) {
        filler.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(QRXHostLiveObjectCount(), before);
}

} // namespace
