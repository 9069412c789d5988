// Many threads at once on the shared parts: the one string class object, the one log sink, start-up counting.
#include "HostFixture.h"
#include "ZAVGlobals.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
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

} // namespace
