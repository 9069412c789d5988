// SPDX-License-Identifier: Apache-2.0
// Tests of ZAVVolume's file enumeration through cookies and of modification dates, on a real tree.
#include "ZAVVolumeFixture.h"

#include "ZAVTestSupport.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

using namespace zavvolume;
using UTIL::ZAVVolume;

class ZAVVolumeFilesTest : public MediaVolumeFixture {
protected:
    void SetUp() override {
        MediaVolumeFixture::SetUp();
        makeDir("media/clips");
        makeFile("media/a.wav");
        makeFile("media/b.wav");
        makeFile("media/notes.txt");
        makeFile("media/clips/c.mov");
        openVolume();
    }

    std::string first(ZAVVolume& on, const std::string& pattern, std::uint32_t& cookie) {
        IQRXString* string = newString(pattern);
        IQRXString* name = on.GetFirstFile(string, cookie);
        string->Release();
        return take(name);
    }
    std::string next(ZAVVolume& on, std::uint32_t& cookie) { return take(on.GetNextFile(cookie)); }

    /// Every name of a search with `pattern`, in the order listed; checks that the end is silent.
    std::vector<std::string> listAll(ZAVVolume& on, const std::string& pattern) {
        std::vector<std::string> names;
        std::uint32_t cookie = 0;
        for (std::string name = first(on, pattern, cookie); name != "<null>"; name = next(on, cookie)) {
            names.push_back(name);
        }
        return names;
    }

    std::uint32_t dateOf(const std::string& name) {
        IQRXString* string = newString(name);
        const std::uint32_t date = volume->GetModificationDate(string);
        string->Release();
        return date;
    }
};

std::set<std::string> sorted(const std::vector<std::string>& names) {
    return std::set<std::string>(names.begin(), names.end());
}

TEST_F(ZAVVolumeFilesTest, PatternsFarTooLongFindNothingAndDoNotExhaustTheStack) {
    // A last part over 255 units is refused before any matching (Win32's 206; wine finds nothing either).
    for (const std::string& pattern : {std::string(30000, '?'), std::string(120000, '*'), std::string(256, 'a')}) {
        SCOPED_TRACE(pattern.substr(0, 1) + " x " + std::to_string(pattern.size()));
        std::uint32_t cookie = 0;
        EXPECT_EQ(first(*volume, pattern, cookie), "<null>");
    }
    EXPECT_EQ(listAll(*volume, std::string(200, '*') + ".wav"), (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(ZAVVolumeFilesTest, StarListsEveryEntryDotsIncluded) {
    const std::vector<std::string> names = listAll(*volume, "*");
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(sorted(names), (std::set<std::string>{".", "..", "a.wav", "b.wav", "clips", "notes.txt"}));
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, PatternsSelectEntries) {
    const struct {
        const char* pattern;
        std::set<std::string> names;
    } cases[] = {
        {"*.wav", {"a.wav", "b.wav"}},
        {"?.WAV", {"a.wav", "b.wav"}},
        {"notes.*", {"notes.txt"}},
        {"clips", {"clips"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(sorted(listAll(*volume, c.pattern)), c.names);
    }
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, NoMatchIsLoggedAndLeavesTheCookie) {
    std::uint32_t cookie = 12345;
    EXPECT_EQ(first(*volume, "*.mxf", cookie), "<null>");
    EXPECT_EQ(cookie, 12345u);
    expectOneMessage(kDebugLevelError, "Failed to get the first file, err = 2" + site("ZAVVolumeFiles.cpp"));
}

TEST_F(ZAVVolumeFilesTest, TheEndIsSilentAndStaysTheEnd) {
    std::uint32_t cookie = 0;
    EXPECT_EQ(first(*volume, "notes.txt", cookie), "notes.txt");
    EXPECT_NE(cookie, 0u);
    const std::uint32_t kept = cookie;
    EXPECT_EQ(next(*volume, cookie), "<null>");
    EXPECT_EQ(next(*volume, cookie), "<null>");
    EXPECT_EQ(cookie, kept);
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, CookiesThatDesignateNoLiveRecordAreRefused) {
    std::uint32_t zero = 0;
    EXPECT_EQ(next(*volume, zero), "<null>");
    expectOneMessage(kDebugLevelError, R"(File iterator is not set or invalid,  ZAVVolumeFiles\.cpp\(\d+\))");

    std::uint32_t live = 0;
    ASSERT_EQ(first(*volume, "a.wav", live), "a.wav");
    for (std::uint32_t forged : {live + 1, live - 1, live ^ 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(forged);
        EXPECT_EQ(next(*volume, forged), "<null>");
        expectOneMessage(kDebugLevelError,
                         R"(File iterator is not set or invalid,  ZAVVolumeFiles\.cpp\(\d+\))");
    }

    // A destroyed volume's cookie designates nothing, even while its search was in progress.
    std::uint32_t stale = 0;
    {
        auto gone = volumeOn(win("media"));
        ASSERT_EQ(first(*gone, "*.wav", stale).size(), 5u);
    }
    EXPECT_EQ(next(*volume, stale), "<null>");
    expectOneMessage(kDebugLevelError, R"(File iterator is not set or invalid,  ZAVVolumeFiles\.cpp\(\d+\))");
}

TEST_F(ZAVVolumeFilesTest, EveryCookieOfOneVolumeContinuesItsLatestSearch) {
    std::uint32_t firstCookie = 0;
    std::uint32_t secondCookie = 0;
    ASSERT_EQ(first(*volume, "*.wav", firstCookie).size(), 5u);
    ASSERT_EQ(first(*volume, "*", secondCookie).empty(), false);
    EXPECT_EQ(firstCookie, secondCookie);
    // The first search ended: both cookies go on with the second, which lists six entries in all.
    std::size_t listed = 1;
    for (bool useFirst = true; next(*volume, useFirst ? firstCookie : secondCookie) != "<null>";
         useFirst = !useFirst) {
        ++listed;
    }
    EXPECT_EQ(listed, 6u);

    // Another volume hands out a cookie of its own.
    auto other = volumeOn(win("media"));
    std::uint32_t otherCookie = 0;
    ASSERT_EQ(first(*other, "a.wav", otherCookie), "a.wav");
    EXPECT_NE(otherCookie, firstCookie);
}

TEST_F(ZAVVolumeFilesTest, SearchKeepsListingWhereItStarted) {
    std::uint32_t cookie = 0;
    std::vector<std::string> names = {first(*volume, "*.wav", cookie)};
    ASSERT_EQ(changeDir("clips"), 0);
    names.push_back(next(*volume, cookie));
    EXPECT_EQ(sorted(names), (std::set<std::string>{"a.wav", "b.wav"}));
    // A new search lists the new current directory.
    EXPECT_EQ(sorted(listAll(*volume, "*.*")), (std::set<std::string>{".", "..", "c.mov"}));
}

TEST_F(ZAVVolumeFilesTest, SetRootLeavesTheSearchInProgressAndTheNextListsTheNewRoot) {
    std::uint32_t cookie = 0;
    std::vector<std::string> names = {first(*volume, "*.wav", cookie)};
    IQRXString* root = newString(win("media\\clips"));
    volume->SetRoot(root);
    root->Release();
    names.push_back(next(*volume, cookie));
    EXPECT_EQ(sorted(names), (std::set<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(sorted(listAll(*volume, "*.mov")), (std::set<std::string>{"c.mov"}));
}

TEST_F(ZAVVolumeFilesTest, ACookieContinuesItsOwnVolumesSearchWhicheverVolumeIsAsked) {
    auto other = volumeOn(win("media"));
    std::uint32_t cookie = 0;
    std::vector<std::string> names = {first(*volume, "*.wav", cookie)};
    names.push_back(next(*other, cookie));
    EXPECT_EQ(sorted(names), (std::set<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(next(*volume, cookie), "<null>");
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, CookieOfAFailedSearchFailsTheNextEntry) {
    std::uint32_t cookie = 0;
    ASSERT_EQ(first(*volume, "a.wav", cookie), "a.wav");
    EXPECT_EQ(first(*volume, "*.mxf", cookie), "<null>");
    takeLog();
    EXPECT_EQ(next(*volume, cookie), "<null>");
    // The record holds no search: the system's answer for a search handle that is not open.
    expectOneMessage(kDebugLevelError, "Failed to get the next file, err = 6" + site("ZAVVolumeFiles.cpp"));
}

TEST_F(ZAVVolumeFilesTest, NullPatternOrNameThrows) {
    std::uint32_t cookie = 0;
    EXPECT_THROW_CODE(volume->GetFirstFile(nullptr, cookie), ZAV_E_NOSTRING);
    EXPECT_THROW_CODE(volume->GetModificationDate(nullptr), ZAV_E_NOSTRING);
    EXPECT_EQ(cookie, 0u);
}

TEST_F(ZAVVolumeFilesTest, VolumeWithoutRootFailsCleanly) {
    AssertionRecorder assertions;
    ZAVVolume empty;
    std::uint32_t cookie = 0;
    IQRXString* pattern = newString(std::string("*"));
    EXPECT_THROW_CODE(empty.GetFirstFile(pattern, cookie), E_POINTER);
    EXPECT_THROW_CODE(empty.GetModificationDate(pattern), E_POINTER);
    pattern->Release();
    EXPECT_EQ(AssertionRecorder::conditions(), (std::vector<std::string>{"_root != NULL", "_root != NULL"}));
    const std::vector<LogEntry> entries = takeLog();
    ASSERT_EQ(entries.size(), 2u);
    for (const LogEntry& entry : entries) {
        EXPECT_EQ(entry.level, kDebugLevelError);
        EXPECT_TRUE(
            std::regex_match(entry.text, std::regex("Failed to get full path" + site("ZAVVolumeFiles.cpp"))))
            << entry.text;
    }
}

TEST_F(ZAVVolumeFilesTest, ModificationDateIsTheInstantOfTheLastWrite) {
    const struct {
        const char* name;
        std::int64_t instant;
    } cases[] = {
        {"a.wav", 1705320000},    // 2024-01-15 12:00:00 UTC, winter
        {"b.wav", 1720872000},    // 2024-07-13 12:00:00 UTC, summer
        {"notes.txt", 946684799}, // 1999-12-31 23:59:59 UTC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUnixTime(tree / "media" / c.name, c.instant);
        EXPECT_EQ(dateOf(c.name), static_cast<std::uint32_t>(c.instant));
    }
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, ModificationDateOfADirectoryIsItsLastWrite) {
    // The C runtime of Windows cannot set a directory's time, so the oracle is the time the standard
    // library reads back, in both builds.
    makeFile("media/clips/new.mov");
    EXPECT_EQ(dateOf("clips"), static_cast<std::uint32_t>(unixTimeOf(tree / "media" / "clips")));
    EXPECT_NE(dateOf("clips"), 0u);
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, ModificationDateAtTheEpochIsZero) {
    setUnixTime(tree / "media" / "a.wav", 0);
    EXPECT_EQ(dateOf("a.wav"), 0u);
    expectNoMessage();
}

TEST_F(ZAVVolumeFilesTest, ModificationDateOfAMissingEntryIsLoggedAsZero) {
    EXPECT_EQ(dateOf("missing.wav"), 0u);
    expectOneMessage(kDebugLevelWarning,
                     "Failed to get file attributes, err = 2" + site("ZAVVolumeFiles.cpp"));
}

TEST_F(ZAVVolumeFilesTest, ModificationDateInTheCurrentDirectory) {
    setUnixTime(tree / "media" / "clips" / "c.mov", 1600000000);
    ASSERT_EQ(changeDir("clips"), 0);
    EXPECT_EQ(dateOf("c.mov"), 1600000000u);
}

TEST_F(ZAVVolumeFilesTest, NamesBeyondTheBasicPlaneAreListedAndDated) {
    const std::string emoji = "take\xF0\x9F\x8E\xAC"; // take🎬
    makeDir("media/" + emoji);
    makeFile("media/" + emoji + "/shot\xF0\x9F\x8E\xA5.mov");
    setUnixTime(tree / "media" / stdfs::u8path(emoji) / stdfs::u8path("shot\xF0\x9F\x8E\xA5.mov"),
                1500000000);
    EXPECT_EQ(sorted(listAll(*volume, "take*")), (std::set<std::string>{emoji}));
    ASSERT_EQ(changeDir(emoji), 0);
    EXPECT_EQ(sorted(listAll(*volume, "*.mov")), (std::set<std::string>{"shot\xF0\x9F\x8E\xA5.mov"}));
    EXPECT_EQ(dateOf("shot\xF0\x9F\x8E\xA5.mov"), 1500000000u);
}

TEST_F(ZAVVolumeFilesTest, CopyAssignmentKeepsTheTargetsOwnSearch) {
    auto target = volumeOn(win("media"));
    std::uint32_t targetCookie = 0;
    std::uint32_t sourceCookie = 0;
    ASSERT_EQ(first(*target, "a.wav", targetCookie), "a.wav");
    ASSERT_EQ(first(*volume, "*.wav", sourceCookie).size(), 5u);
    *target = *volume;
    // The target's search was ended; the source's goes on; the target keeps its own cookie.
    EXPECT_EQ(next(*target, targetCookie), "<null>");
    expectOneMessage(kDebugLevelError, "Failed to get the next file, err = 6" + site("ZAVVolumeFiles.cpp"));
    EXPECT_EQ(next(*volume, sourceCookie).size(), 5u);
    std::uint32_t again = 0;
    ASSERT_EQ(first(*target, "a.wav", again), "a.wav");
    EXPECT_EQ(again, targetCookie);
}

} // namespace
