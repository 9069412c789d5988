// SPDX-License-Identifier: Apache-2.0
// Tests of the C interface's listing against the C++ listing with details on the same tree: the same
// entries, kinds, attributes, sizes and times (as Windows file times), with and without the dot entries.
#include "CInterfaceSupport.h"
#include "EntryOracle.h"
#include "HostFixture.h"
#include "TempTree.h"
#include "ZAVListing.h"
#include "ZAVString.h"
#include "ZAVUtilLibC.h"
#include "ZAVVolume.h"
#include "volume/ZAVVolumeWalk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zavtest::TempTree;

std::string utf8Of(const unsigned short* units) {
    const UTIL::ZAVString view(units);
    UTIL::ZAVString copy(view);
    copy.ConvertTo(kUnicodeTypeUTF8);
    return reinterpret_cast<const char*>(copy.GetUTF8String());
}

/// The Windows file time of a C++ listing's time.
std::int64_t ticksOf(const UTIL::ZAVTime& time) {
    return (time.seconds + 11644473600LL) * 10000000LL + time.nanoseconds / 100;
}

class CInterfaceListingTest : public testing::Test {
protected:
    void SetUp() override {
        _logDir = zavtest::freshTestDirectory("logs");
        ASSERT_EQ(ZAV_RESULT_OK, zav_start(_logDir.c_str()));
        // The volume is a directory of the tree, so that its ".." is the tree's own directory, which no test
        // running beside this one changes.
        _tree.makeDirectory("volume/clips/reel1");
        _tree.makeFile("volume/b.mxf", "12345");
        _tree.makeFile("volume/A.mxf", "1");
        _tree.makeFile("volume/.hidden", "");
        _tree.makeFile("volume/clips/reel1/take.1.wav", "wave");
        ASSERT_TRUE(zavtest::setEntryTimes(_tree.path("volume/A.mxf"), {-1, 500}, {2147483648, 123456700}));
        _root = zavtest::utf8(_tree.windowsPath("volume"));
        ASSERT_EQ(ZAV_RESULT_OK, zav_volume_open(_root.c_str(), &_volume));
        const UTIL::ZAVString root(reinterpret_cast<const unsigned char*>(_root.c_str()));
        _cpp = std::make_unique<UTIL::ZAVVolume>(root.InArg());
    }
    void TearDown() override {
        _cpp.reset();
        zav_volume_close(_volume);
        zav_stop();
    }

    std::vector<zav_entry> cEntries(const char* pattern, std::uint32_t flags, zav_listing*& listing) {
        EXPECT_EQ(ZAV_RESULT_OK, zav_volume_list(_volume, pattern, flags, &listing));
        return zavtest::listingEntries(listing);
    }

    void cppListing(const char* pattern, const UTIL::ZAVListOptions& options, UTIL::ZAVListing& listing) {
        const UTIL::ZAVString text(reinterpret_cast<const unsigned char*>(pattern));
        ASSERT_EQ(0, _cpp->ListEntries(text.InArg(), options, listing));
    }

    std::string _logDir;
    TempTree _tree;
    std::string _root;
    zav_volume* _volume = nullptr;
    std::unique_ptr<UTIL::ZAVVolume> _cpp;
};

TEST_F(CInterfaceListingTest, EntriesAreTheCppListingsWithTheirDetails) {
    for (const char* pattern : {"*", "*.MXF", "nothing*"}) {
        for (const bool dots : {false, true}) {
            SCOPED_TRACE(std::string(pattern) + (dots ? " with dots" : ""));
            zav_listing* listing = nullptr;
            const std::vector<zav_entry> entries =
                cEntries(pattern, ZAV_LIST_DETAILS | (dots ? ZAV_LIST_DOTS : 0u), listing);
            UTIL::ZAVListOptions options;
            options.dots = dots;
            UTIL::ZAVListing cpp;
            cppListing(pattern, options, cpp);
            ASSERT_EQ(cpp.GetCount(), entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const UTIL::ZAVEntry& expected = *cpp.GetEntry(i);
                SCOPED_TRACE(entries[i].name);
                EXPECT_EQ(utf8Of(cpp.GetName(i)), entries[i].name);
                EXPECT_EQ(static_cast<std::uint32_t>(expected.kind), entries[i].kind);
                EXPECT_EQ(expected.attributes, entries[i].attributes);
                EXPECT_EQ(expected.size, entries[i].size);
                EXPECT_EQ(ticksOf(expected.creationTime), entries[i].created);
                EXPECT_EQ(ticksOf(expected.lastAccessTime), entries[i].accessed);
                EXPECT_EQ(ticksOf(expected.lastWriteTime), entries[i].modified);
            }
            zav_listing_free(listing);
        }
    }
}

TEST_F(CInterfaceListingTest, TimesAreWindowsFileTimesAtTheirFullPrecision) {
    zav_listing* listing = nullptr;
    const std::vector<zav_entry> entries = cEntries("A.mxf", ZAV_LIST_DETAILS, listing);
    ASSERT_EQ(1u, entries.size());
    zavtest::ReportedEntry reported;
    ASSERT_TRUE(zavtest::reportedEntry(_tree.path("volume/A.mxf"), "A.mxf", reported));
    // Past 2038 and at 100 ns; before 1970, where the file system keeps it.
    EXPECT_EQ((2147483648LL + 11644473600LL) * 10000000LL + 1234567, entries[0].modified);
    EXPECT_EQ(ticksOf(reported.lastAccess), entries[0].accessed);
    zav_listing_free(listing);
    // Without details, the name and kind alone.
    const std::vector<zav_entry> plain = cEntries("*", 0, listing);
    ASSERT_EQ(4u, plain.size());
    EXPECT_EQ(ZAV_ENTRY_DIRECTORY, static_cast<int>(plain[3].kind));
    EXPECT_STREQ("clips", plain[3].name);
    EXPECT_EQ(0, plain[3].modified);
    zav_listing_free(listing);
}

std::vector<zav_entry> walked(zav_volume* volume, std::uint32_t flags, std::int32_t depth, std::uint32_t threads,
                              zav_listing*& listing) {
    EXPECT_EQ(ZAV_RESULT_OK, zav_volume_walk(volume, "*", flags, depth, threads, &listing));
    return zavtest::listingEntries(listing);
}

TEST_F(CInterfaceListingTest, AWalkIsTheCppWalkWithPathsAndDepths) {
    for (const std::uint32_t threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        zav_listing* listing = nullptr;
        const std::vector<zav_entry> entries = walked(_volume, ZAV_LIST_DETAILS, -1, threads, listing);
        const UTIL::ZAVString star(reinterpret_cast<const unsigned char*>("*"));
        UTIL::ZAVListOptions options;
        options.threads = threads;
        UTIL::ZAVListing cpp;
        ASSERT_EQ(0, _cpp->WalkEntries(star.InArg(), options, cpp));
        ASSERT_EQ(cpp.GetCount(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const UTIL::ZAVEntry& expected = *cpp.GetEntry(i);
            EXPECT_EQ(utf8Of(cpp.GetPath(i)), entries[i].path);
            EXPECT_EQ(std::string(entries[i].path).size(), entries[i].path_size);
            EXPECT_EQ(utf8Of(cpp.GetName(i)), entries[i].name);
            EXPECT_EQ(expected.depth, entries[i].depth);
            EXPECT_EQ(expected.size, entries[i].size);
            EXPECT_EQ(ticksOf(expected.lastWriteTime), entries[i].modified);
        }
        ASSERT_EQ(6u, entries.size());
        EXPECT_STREQ("clips\\reel1\\take.1.wav", entries[5].path);
        EXPECT_EQ(2u, entries[5].depth);
        std::size_t unread = 99;
        EXPECT_EQ(ZAV_RESULT_OK, zav_listing_unread_count(listing, &unread));
        EXPECT_EQ(0u, unread);
        zav_listing_free(listing);
    }
    zav_listing* listing = nullptr;
    EXPECT_EQ(4u, walked(_volume, 0, 0, 0, listing).size()); // the directory's own entries alone
    zav_listing_free(listing);
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_volume_walk(_volume, "*", ZAV_LIST_DOTS, -1, 0, &listing));
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_volume_walk(_volume, "*", 0, -2, 0, &listing));
}

#if !defined(_WIN32) // a name that Windows cannot hold exists only on a Linux file system
TEST_F(CInterfaceListingTest, AWalksPathsSpellNamesWindowsCannotHoldByTheirBytesAsItsNamesDo) {
    _tree.makeDirectory("volume/x:y");
    _tree.makeFile("volume/x:y/f.mxf", "");
    zav_listing* listing = nullptr;
    const std::vector<zav_entry> entries = walked(_volume, 0, -1, 1, listing);
    std::vector<std::string> paths;
    for (const zav_entry& entry : entries) {
        paths.emplace_back(entry.path);
    }
    zav_listing_free(listing);
    const std::vector<std::string> expected = {".hidden", "A.mxf", "b.mxf", "clips", "x:y", "clips\\reel1",
                                               "clips\\reel1\\take.1.wav", "x:y\\f.mxf"};
    EXPECT_EQ(expected, paths);
}
#endif

/// The directory that the walk's hook removes once the walk reaches it, found by the start of its path
/// relative to the root (in units), so that the walk cannot read it.
std::mutex gRemovedLock;
std::filesystem::path gRemoved;
UTIL::volume::Text16 gRemovedAt;
void removeOnReaching(const UTIL::volume::Text16& relative) {
    const std::lock_guard<std::mutex> lock(gRemovedLock);
    if (relative.compare(0, gRemovedAt.size(), gRemovedAt) == 0) {
        std::filesystem::remove_all(gRemoved);
    }
}

/// Walks `volume` with `threads` threads (every depth) while the directory `removed`, at `relative`
/// (a Windows-form path of ASCII units below the root, with its final backslash), goes when the walk
/// reaches it.
std::vector<zav_entry> walkedRemoving(zav_volume* volume, const std::filesystem::path& removed,
                                      const std::string& relative, std::uint32_t threads, zav_listing*& listing) {
    {
        const std::lock_guard<std::mutex> lock(gRemovedLock);
        gRemoved = removed;
        gRemovedAt.assign(relative.begin(), relative.end());
    }
    const UTIL::volume::WalkHook previous = UTIL::volume::setWalkHook(&removeOnReaching);
    std::vector<zav_entry> entries = walked(volume, 0, -1, threads, listing);
    UTIL::volume::setWalkHook(previous);
    return entries;
}

/// The one directory that a walk's listing could not read, and its error.
void onlyUnread(const zav_listing* listing, const char** pPath, std::uint32_t* pError) {
    std::size_t unread = 0;
    ASSERT_EQ(ZAV_RESULT_OK, zav_listing_unread_count(listing, &unread));
    ASSERT_EQ(1u, unread);
    ASSERT_EQ(ZAV_RESULT_OK, zav_listing_unread(listing, 0, pPath, pError));
}

TEST_F(CInterfaceListingTest, ADirectoryAWalkCannotReadIsNamedWithTheSystemsError) {
    zav_listing* listing = nullptr;
    const std::vector<zav_entry> entries =
        walkedRemoving(_volume, _tree.path("volume/clips/reel1"), "clips\\reel1\\", 4, listing);
    EXPECT_EQ(5u, entries.size());
    const char* path = nullptr;
    std::uint32_t error = 0;
    onlyUnread(listing, &path, &error);
    EXPECT_STREQ("clips\\reel1", path);
    EXPECT_EQ(3u, error); // ERROR_PATH_NOT_FOUND
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_listing_unread(listing, 1, &path, &error));
    zav_listing_free(listing);
}

#if !defined(_WIN32) // a name that Windows cannot hold exists only on a Linux file system
TEST_F(CInterfaceListingTest, AnUnreadDirectoryIsNamedByTheBytesItsEntryHas) {
    _tree.makeDirectory("volume/x:y");
    zav_listing* listing = nullptr;
    // The walk's own path of x:y holds U+F03A: its first unit alone is matched.
    const std::vector<zav_entry> entries = walkedRemoving(_volume, _tree.path("volume/x:y"), "x", 1, listing);
    ASSERT_EQ(7u, entries.size()); // .hidden A.mxf b.mxf clips x:y clips\reel1 clips\reel1\take.1.wav
    EXPECT_STREQ("x:y", entries[4].path);
    const char* path = nullptr;
    std::uint32_t error = 0;
    onlyUnread(listing, &path, &error);
    EXPECT_STREQ(entries[4].path, path); // the directory as the listing names it
    zav_listing_free(listing);
}
#endif

} // namespace
