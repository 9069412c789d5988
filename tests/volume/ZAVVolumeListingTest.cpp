// SPDX-License-Identifier: Apache-2.0
// Tests of ZAVVolume's listings with details: each entry against what the system reports of it, the times
// over the whole range Windows has, and the names and order of the enumeration by cookies.
#include "ZAVVolumeFixture.h"

#include "EntryOracle.h"
#include "TempTree.h"
#include "ZAVListing.h"
#include "ZAVTestSupport.h"

#include <memory>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

using namespace zavvolume;
using UTIL::ZAVEntry;
using UTIL::ZAVListing;
using UTIL::ZAVListOptions;
using UTIL::ZAVTime;
using UTIL::ZAVVolume;

std::int32_t list(const ZAVVolume& volume, const std::string& pattern, ZAVListing& listing,
                  const ZAVListOptions& options = ZAVListOptions()) {
    IQRXString* text = newString(pattern);
    const std::int32_t result = volume.ListEntries(text, options, listing);
    text->Release();
    return result;
}

std::vector<std::string> names(const ZAVListing& listing) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < listing.GetCount(); ++i) {
        out.push_back(utf8(listing.GetName(i)));
    }
    return out;
}

/// The names of the enumeration by cookies, "." and ".." left out.
std::vector<std::string> enumerated(const ZAVVolume& volume, const std::string& pattern) {
    std::vector<std::string> out;
    std::uint32_t cookie = 0;
    IQRXString* text = newString(pattern);
    for (IQRXString* name = volume.GetFirstFile(text, cookie); name != nullptr; name = volume.GetNextFile(cookie)) {
        const std::string entry = take(name);
        if (entry != "." && entry != "..") {
            out.push_back(entry);
        }
    }
    text->Release();
    return out;
}

std::string timeText(const ZAVTime& time) {
    return std::to_string(time.seconds) + "." + std::to_string(time.nanoseconds);
}

/// Expects `entry` to be what the system reports of `path`.
void expectAsReported(const ZAVEntry& entry, const stdfs::path& path, const std::string& name) {
    SCOPED_TRACE(name);
    zavtest::ReportedEntry reported;
    ASSERT_TRUE(zavtest::reportedEntry(path, name, reported));
    EXPECT_EQ(entry.kind, reported.directory ? UTIL::kEntryKindDirectory : UTIL::kEntryKindFile);
    EXPECT_EQ(entry.attributes, reported.attributes);
    EXPECT_EQ(entry.size, reported.size);
    EXPECT_EQ(timeText(entry.lastWriteTime), timeText(reported.lastWrite));
    EXPECT_EQ(timeText(entry.lastAccessTime), timeText(reported.lastAccess));
    EXPECT_EQ(timeText(entry.creationTime), timeText(reported.creation));
}

class ZAVVolumeListingTest : public VolumeFixture {};

TEST_F(ZAVVolumeListingTest, EachEntryIsWhatTheSystemReportsOfIt) {
    makeDir("media/clips");
    makeFile("media/clip 01.mxf", std::string(70000, 'x'));
    makeFile("media/empty.wav", "");
    makeFile("media/.hidden", "h");
    makeFile("media/locked.txt", "read only");
    const stdfs::perms writable = stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write;
    stdfs::permissions(tree / "media/locked.txt", writable, stdfs::perm_options::remove);
    // Windows removes no read-only file: the tree's removal needs it writable again.
    const std::shared_ptr<void> writableAgain(nullptr, [&](void*) {
        std::error_code ignored;
        stdfs::permissions(tree / "media/locked.txt", writable, stdfs::perm_options::add, ignored);
    });
    // Links, where the system makes them: to a directory, to a file.
    const zavtest::ScopedLink toClips(tree / "media/clips", tree / "media/to-clips", true);
    const zavtest::ScopedLink toWav(tree / "media/empty.wav", tree / "media/to-wav", false);
    const bool directoryLink = toClips.made();
    const bool fileLink = toWav.made();
    bool device = false;
    bool pipe = false;
#if !defined(_WIN32)
    // A device and a pipe (the Windows build cannot make them); the device where the user may make one.
    pipe = mkfifo((tree / "media/pipe").c_str(), 0644) == 0;
    device = mknod((tree / "media/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
#endif
    std::vector<std::string> expected;
    for (const auto& [name, present] : std::vector<std::pair<std::string, bool>>{
             {".hidden", true}, {"clip 01.mxf", true}, {"clips", true}, {"empty.wav", true},
             {"locked.txt", true}, {"null", device}, {"pipe", pipe}, {"to-clips", directoryLink},
             {"to-wav", fileLink}}) {
        if (present) {
            expected.push_back(name);
        }
    }
    auto volume = volumeOn(utf16(win("media")));
    ZAVListing listing;
    ASSERT_EQ(list(*volume, "*", listing), 0);
    EXPECT_EQ(names(listing), expected);
    EXPECT_EQ(names(listing), enumerated(*volume, "*"));
    for (std::size_t i = 0; i < listing.GetCount(); ++i) {
        const ZAVEntry& entry = *listing.GetEntry(i);
        EXPECT_EQ(entry.depth, 0u);
        EXPECT_EQ(entry.pathLength, entry.nameLength);
        expectAsReported(entry, tree / "media" / stdfs::u8path(names(listing)[i]), names(listing)[i]);
    }
    EXPECT_EQ(listing.GetErrorCount(), 0u);
    EXPECT_EQ(listing.GetEntry(listing.GetCount()), nullptr);
    expectNoMessage();
}

TEST_F(ZAVVolumeListingTest, WithoutDetailsEntriesCarryTheirNameAndKindAlone) {
    makeDir("media/clips");
    makeFile("media/a.wav", "abc");
    const zavtest::ScopedLink toClips(tree / "media/clips", tree / "media/to-clips", true);
    const bool linked = toClips.made();
    auto volume = volumeOn(utf16(win("media")));
    ZAVListOptions options;
    options.details = false;
    ZAVListing listing;
    ASSERT_EQ(list(*volume, "*", listing, options), 0);
    ASSERT_EQ(listing.GetCount(), linked ? 3u : 2u);
    EXPECT_EQ(listing.GetEntry(0)->kind, UTIL::kEntryKindFile);
    EXPECT_EQ(listing.GetEntry(1)->kind, UTIL::kEntryKindDirectory);
    EXPECT_NE(listing.GetEntry(1)->attributes & UTIL::kEntryAttributeDirectory, 0u);
    if (linked) {
        EXPECT_EQ(listing.GetEntry(2)->kind, UTIL::kEntryKindDirectory);
        EXPECT_NE(listing.GetEntry(2)->attributes & UTIL::kEntryAttributeReparsePoint, 0u);
    }
}

TEST_F(ZAVVolumeListingTest, TimesSpanTheWholeRangeOfWindows) {
    // Each instant on one side of a limit that a 32-bit or unsigned count of seconds, or 1970 itself, has.
    const struct {
        const char* name;
        ZAVTime time;
    } cases[] = {
        // The first tick after 1601 began: a time of 0 asks Windows to leave a file's time as it is.
        {"1601-01-01", {-11644473600, 100}},
        {"1969-12-31 before midnight", {-1, 999999900}},
        {"1970-01-01", {0, 0}},
        {"2038-01-19T03-14-08", {2147483648, 100}},
        {"2106-02-07T06-28-16", {4294967296, 0}},
        {"30828-09-14", {910692730085, 477580700}},
    };
    stdfs::path base = zavtest::wideTimeDirectory();
    if (base.empty()) {
        base = tree; // whatever that file system takes, the listing must give what the system reports
    }
    const stdfs::path times = base / ("zav-times-" + std::to_string(std::hash<std::string>()(tree.u8string())));
    stdfs::remove_all(times);
    stdfs::create_directories(times);
    std::vector<std::string> taken;
    for (const auto& c : cases) {
        std::ofstream(times / c.name) << "t";
        ASSERT_TRUE(zavtest::setEntryTimes(times / c.name, c.time, c.time)) << c.name;
        zavtest::ReportedEntry reported;
        ASSERT_TRUE(zavtest::reportedEntry(times / c.name, c.name, reported));
        if (timeText(reported.lastWrite) == timeText(c.time)) {
            taken.push_back(c.name);
        }
    }
    auto volume = volumeOn(windowsForm(times));
    ZAVListing listing;
    ASSERT_EQ(list(*volume, "*", listing), 0);
    ASSERT_EQ(listing.GetCount(), std::size(cases));
    for (std::size_t i = 0; i < listing.GetCount(); ++i) {
        const std::string name = names(listing)[i];
        expectAsReported(*listing.GetEntry(i), times / name, name);
    }
    // On a file system that keeps them all (tmpfs), every instant comes back exact.
    if (!zavtest::wideTimeDirectory().empty()) {
        EXPECT_EQ(taken.size(), std::size(cases)) << (taken.empty() ? "" : taken.back());
    }
    volume.reset();
    stdfs::remove_all(times);
}

TEST_F(ZAVVolumeListingTest, PatternsSelectAsTheSearchDoesAndAMissingDirectoryIsReported) {
    makeDir("media");
    makeFile("media/a.wav");
    makeFile("media/B.WAV");
    makeFile("media/notes.txt");
    auto volume = volumeOn(utf16(win("media")));
    for (const char* pattern : {"*.wav", "?.WAV", "*.", "notes.txt", "nothing*"}) {
        SCOPED_TRACE(pattern);
        ZAVListing listing;
        EXPECT_EQ(list(*volume, pattern, listing), 0);
        EXPECT_EQ(names(listing), enumerated(*volume, pattern));
    }
    takeLog();
    ZAVListing listing;
    ASSERT_EQ(list(*volume, "*", listing), 0);
    stdfs::remove_all(tree / "media");
    // A failed listing replaces the one the listing held.
    EXPECT_EQ(list(*volume, "*", listing), 1);
    EXPECT_EQ(listing.GetCount(), 0u);
    ASSERT_EQ(listing.GetErrorCount(), 1u);
    EXPECT_EQ(listing.GetError(0)->error, UTIL::fs::kErrorPathNotFound);
    EXPECT_EQ(listing.GetError(0)->pathLength, 0u);
    expectOneMessage(kDebugLevelError, "Failed to list a directory, err = 3" + site("ZAVVolumeListing.cpp"));
    IQRXString* none = nullptr;
    EXPECT_THROW_CODE(volume->ListEntries(none, ZAVListOptions(), listing), ZAV_E_NOSTRING);
}

TEST_F(ZAVVolumeListingTest, NamesWindowsCannotHoldComeAsTheEnumerationGivesThem) {
    makeDir("media");
    // Where the system makes them: a colon, a final period, a byte that is not UTF-8.
    int made = 0;
    for (const std::string& name : {std::string("a:b.wav"), std::string("trail."), std::string("raw\x80.wav")}) {
        made += zavtest::TempTree::makeFileAt(tree / "media" / name) ? 1 : 0;
    }
    makeFile("media/plain.wav");
    auto volume = volumeOn(utf16(win("media")));
    ZAVListing listing;
    ASSERT_EQ(list(*volume, "*", listing), 0);
    EXPECT_EQ(listing.GetCount(), static_cast<std::size_t>(made + 1));
    EXPECT_EQ(names(listing), enumerated(*volume, "*"));
}

} // namespace
