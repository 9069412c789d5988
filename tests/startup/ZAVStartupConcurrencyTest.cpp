// SPDX-License-Identifier: Apache-2.0
// Start-up, logging and shutdown from many threads at once: the count, the services and the log file.
#include "HostFixture.h"
#include "startup/ZAVGlobals.h"
#include "ZAVLogger.h"
#include "ZAVStartup.h"
#include "startup/ZAVStartupInternal.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fixed date, so that every start-up of the run names the same file.
std::time_t fixedClock() {
    return 1135166400; // 21 December 2005, noon UTC
}

TEST(ZAVStartupConcurrencyTest, ThreadsStartLogAndStopIndependently) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 25;
    const UTIL::ZAVClockFunction previousClock = UTIL::setStartupClock(&fixedClock);
    const std::uint32_t liveBefore = QRXHostLiveObjectCount();
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    const std::string directory = zavtest::freshTestDirectory();

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::string logDirectory = directory;
            for (int round = 0; round < kRounds; ++round) {
                if (ZAVInitialize(factory, reinterpret_cast<unsigned char*>(&logDirectory[0])) != 0) {
                    ++failures;
                    continue;
                }
                try {
                    const std::string moduleText = "T" + std::to_string(t);
                    const UTIL::ZAVString moduleName(
                        reinterpret_cast<const unsigned char*>(moduleText.c_str()));
                    UTIL::ZAVLogger logger(moduleName.InArg());
                    logger.Write(kDebugLevelInfo,
                                 reinterpret_cast<const unsigned char*>("thread %d round %d"), t, round);
                } catch (...) {
                    ++failures;
                }
                ZAVTerminate();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    UTIL::setStartupClock(previousClock);

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(UTIL::initCount(), 0);
    EXPECT_EQ(gpLogger, nullptr);
    EXPECT_EQ(gpStringFactory, nullptr);
    factory->Release();
    EXPECT_EQ(QRXHostLiveObjectCount(), liveBefore);

    // Every line whole, every message there once.
    const std::string text = zavtest::readFile(directory + "/ZAVLogger12_21_05.log");
    const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[16\] )"
                          R"((?:ZAVUtilLib: ZAVUtilLib initialized|T(\d+): thread (\d+) round (\d+)))");
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kRounds, 0));
    int startups = 0;
    std::size_t start = 0;
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string whole = text.substr(start, end - start);
        start = end + 1;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(whole, match, line)) << whole;
        if (!match[1].matched) {
            ++startups;
            continue;
        }
        const int t = std::stoi(match[1]);
        ASSERT_EQ(t, std::stoi(match[2])) << whole;
        ++seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(std::stoi(match[3]))];
    }
    EXPECT_GE(startups, 1);
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_EQ(seen[t][round], 1) << "thread " << t << " round " << round;
        }
    }
}

} // namespace
