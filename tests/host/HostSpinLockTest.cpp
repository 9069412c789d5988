// SPDX-License-Identifier: Apache-2.0
// The log sink's spin lock: one holder at a time, also while many threads wait for it.
#include "QRXSpinLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(HostSpinLockTest, KeepsEachHolderAloneWhileManyThreadsWaitForIt) {
    // Each holder reads the count, checks it is alone, and writes the count back one higher: two holders
    // at once would lose an increment or see each other.
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    qrx::SpinLock lock;
    long count = 0;
    int holders = 0;
    int overlaps = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::unique_lock<qrx::SpinLock> hold(lock);
                overlaps += ++holders == 1 ? 0 : 1;
                const long seen = count;
                count = seen + 1;
                --holders;
                if (i % 64 == 0) {
                    // Let go and taken again, as the sink's waits do, then let go by the hold's end.
                    hold.unlock();
                    hold.lock();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(count, static_cast<long>(kThreads) * kRounds);
}

} // namespace
