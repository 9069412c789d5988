// SPDX-License-Identifier: Apache-2.0
// Tests of a volume's cookie used from another thread: while its volume lists, restarts its search, or is
// destroyed. Each volume object is used by one thread; only the cookie's record is shared.
#include "ZAVVolumeFixture.h"

#include "ZAVTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace {

using namespace zavvolume;
using UTIL::ZAVVolume;

constexpr int kFileCount = 300;

class ZAVVolumeCookiesTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        makeDir("media");
        for (int i = 0; i < kFileCount; ++i) {
            makeFile("media/clip" + std::to_string(i) + ".wav");
        }
        // Messages of two threads go to the started library's sink, which takes any number of threads.
        useLogFile();
    }

    static std::string first(ZAVVolume& on, std::uint32_t& cookie) {
        IQRXString* pattern = newString(std::string("*"));
        IQRXString* name = on.GetFirstFile(pattern, cookie);
        pattern->Release();
        return take(name);
    }

    /// The names of `cookie`'s search through `on` until the first null.
    static std::vector<std::string> drain(ZAVVolume& on, std::uint32_t cookie) {
        std::vector<std::string> names;
        for (std::string name = take(on.GetNextFile(cookie)); name != "<null>";
             name = take(on.GetNextFile(cookie))) {
            names.push_back(name);
        }
        return names;
    }

    /// The whole listing of one thread, in the order the system gives it.
    std::vector<std::string> listing() {
        auto volume = volumeOn(win("media"));
        std::uint32_t cookie = 0;
        std::vector<std::string> names{first(*volume, cookie)};
        const std::vector<std::string> rest = drain(*volume, cookie);
        names.insert(names.end(), rest.begin(), rest.end());
        return names;
    }
};

/// Whether `part` appears in `whole` in the same order (not necessarily side by side).
bool inOrder(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    auto at = whole.begin();
    for (const std::string& name : part) {
        at = std::find(at, whole.end(), name);
        if (at == whole.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

TEST_F(ZAVVolumeCookiesTest, TwoThreadsOnOneCookieShareTheSearchEntryByEntry) {
    const std::vector<std::string> expected = listing();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kFileCount) + 2); // with . and ..

    auto owner = volumeOn(win("media"));
    auto other = volumeOn(win("media"));
    std::uint32_t cookie = 0;
    const std::string firstName = first(*owner, cookie);
    std::vector<std::string> ownerNames;
    std::vector<std::string> otherNames;
    std::thread ownerThread([&] { ownerNames = drain(*owner, cookie); });
    std::thread otherThread([&] { otherNames = drain(*other, cookie); });
    ownerThread.join();
    otherThread.join();

    // Every entry reaches exactly one of the two, each in the search's order.
    EXPECT_TRUE(inOrder(ownerNames, expected));
    EXPECT_TRUE(inOrder(otherNames, expected));
    std::multiset<std::string> got{firstName};
    got.insert(ownerNames.begin(), ownerNames.end());
    got.insert(otherNames.begin(), otherNames.end());
    EXPECT_EQ(got, std::multiset<std::string>(expected.begin(), expected.end()));
}

TEST_F(ZAVVolumeCookiesTest, ASearchRestartedOnAnotherThreadIsContinuedNeverTorn) {
    const std::vector<std::string> expected = listing();
    const std::set<std::string> known(expected.begin(), expected.end());

    auto owner = volumeOn(win("media"));
    auto other = volumeOn(win("media"));
    std::uint32_t cookie = 0;
    first(*owner, cookie);
    std::atomic<bool> done{false};
    std::thread restarter([&] {
        for (int round = 0; round < 20; ++round) {
            std::uint32_t again = 0;
            EXPECT_NE(first(*owner, again), "<null>");
            EXPECT_EQ(again, cookie);
            take(owner->GetNextFile(again));
        }
        done = true;
    });
    std::vector<std::string> otherNames;
    while (!done) {
        const std::string name = take(other->GetNextFile(cookie));
        if (name != "<null>") {
            otherNames.push_back(name);
        }
    }
    restarter.join();
    for (const std::string& name : otherNames) {
        EXPECT_EQ(known.count(name), 1u) << name;
    }
}

TEST_F(ZAVVolumeCookiesTest, ACookieWhoseVolumeIsDestroyedMeanwhileContinuesThenGivesNull) {
    const std::vector<std::string> expected = listing();

    auto owner = volumeOn(win("media"));
    auto other = volumeOn(win("media"));
    std::uint32_t cookie = 0;
    first(*owner, cookie);
    std::atomic<int> received{0};
    std::atomic<bool> destroyed{false};
    std::vector<std::string> names;
    bool nullAfterDestruction = false;
    std::thread user([&] {
        for (;;) {
            const bool gone = destroyed;
            const std::string name = take(other->GetNextFile(cookie));
            if (gone) {
                nullAfterDestruction = name == "<null>";
                return;
            }
            if (name != "<null>") {
                names.push_back(name);
                ++received;
            }
        }
    });
    // A guard against a hang only: the other thread receives names at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received < 20 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_GE(received.load(), 20);
    owner.reset();
    destroyed = true;
    user.join();

    // The names given before were the search's own, in its order; once the volume was gone, null.
    EXPECT_TRUE(inOrder(names, expected));
    EXPECT_TRUE(nullAfterDestruction);
    EXPECT_EQ(take(other->GetNextFile(cookie)), "<null>");
}

} // namespace
