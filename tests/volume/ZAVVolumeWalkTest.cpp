// SPDX-License-Identifier: Apache-2.0
// Tests of ZAVVolume's walks of whole trees: their order, depth limit and pattern, links that make a loop,
// a directory removed while the walk runs, and the same output from one thread and from eight.
#include "ZAVVolumeFixture.h"

#include "EntryOracle.h"
#include "ZAVListing.h"
#include "ZAVTestSupport.h"
#include "volume/ZAVVolumeWalk.h"

#include <memory>
#include <mutex>

namespace {

using namespace zavvolume;
using UTIL::ZAVListing;
using UTIL::ZAVListOptions;
using UTIL::ZAVVolume;

/// One entry as a line: its path, depth, kind, attributes, size and last-write time.
std::string describe(const ZAVListing& listing, std::size_t i) {
    // The walks with one and with eight threads are compared by these lines, so an entry with
    // another's size, time or attributes shows up even when the paths are in order.
    const UTIL::ZAVEntry& entry = *listing.GetEntry(i);
    return utf8(listing.GetPath(i)) + " d" + std::to_string(entry.depth) + " k" + std::to_string(entry.kind) +
           " a" + std::to_string(entry.attributes) + " s" + std::to_string(entry.size) + " t" +
           std::to_string(entry.lastWriteTime.seconds) + "." + std::to_string(entry.lastWriteTime.nanoseconds);
}

std::vector<std::string> paths(const ZAVListing& listing) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < listing.GetCount(); ++i) {
        out.push_back(utf8(listing.GetPath(i)));
        // Checks on the way that the name is the last part of the path. Without a backslash rfind
        // gives npos, and npos + 1 wraps round to 0, so for a.wav the whole path is the name.
        EXPECT_EQ(utf8(listing.GetName(i)), out.back().substr(out.back().rfind('\\') + 1));
    }
    return out;
}

// The tree made here has files on four levels, depth 0 to 3, so that order, depth limit and
// pattern can be told apart. Tests that add to it derive their expected paths from kWholeTree,
// which lists it in the order of a walk.
class ZAVVolumeWalkTest : public MediaVolumeFixture {
protected:
    void SetUp() override {
        MediaVolumeFixture::SetUp();
        makeDir("media/clips/reel1/deep");
        makeDir("media/clips/reel2");
        makeFile("media/a.wav");
        makeFile("media/z.txt");
        makeFile("media/clips/x.txt", "xx");
        makeFile("media/clips/reel1/c1.mxf");
        makeFile("media/clips/reel1/deep/d.mxf");
        makeFile("media/clips/reel2/c2.mxf");
        openVolume();
    }

    // Gives back the walk's own result: 0 when every directory could be listed, even if nothing
    // matched, and 1 when one could not.
    std::int32_t walk(const std::string& pattern, ZAVListing& listing, const ZAVListOptions& options) {
        IQRXString* text = newString(pattern);
        const std::int32_t result = volume->WalkEntries(text, options, listing);
        text->Release();
        return result;
    }
    static ZAVListOptions withThreads(std::uint32_t threads) {
        ZAVListOptions options;
        options.threads = threads;
        return options;
    }
};

// A directory's entries come as one block, then each subdirectory in turn with everything below
// it. So deep\d.mxf stands before reel2\c2.mxf although it lies deeper. Tests use positions in
// this list: 1 is clips, 5 is x.txt and 8 is d.mxf.
const std::vector<std::string> kWholeTree = {
    "a.wav",          "clips",           "z.txt",           "clips\\reel1",
    "clips\\reel2",   "clips\\x.txt",    "clips\\reel1\\c1.mxf", "clips\\reel1\\deep",
    "clips\\reel1\\deep\\d.mxf", "clips\\reel2\\c2.mxf"};

TEST_F(ZAVVolumeWalkTest, ADirectorysEntriesComeBeforeItsSubdirectoriesInWindowsOrder) {
    for (std::uint32_t threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        ZAVListing listing;
        ASSERT_EQ(walk("*", listing, withThreads(threads)), 0);
        EXPECT_EQ(paths(listing), kWholeTree);
        EXPECT_EQ(listing.GetEntry(1)->kind, UTIL::kEntryKindDirectory);
        EXPECT_EQ(listing.GetEntry(5)->size, 2u);
        // Depth counts the directories above an entry, from 0 at the top: d.mxf lies under clips,
        // reel1 and deep.
        EXPECT_EQ(listing.GetEntry(8)->depth, 3u);
    }
    expectNoMessage();
}

TEST_F(ZAVVolumeWalkTest, OneThreadAndEightGiveTheSameOutput) {
    // A tree wide and deep enough that eight threads list directories out of order.
    for (int d = 0; d < 24; ++d) {
        // 7 and 24 have no common factor, so d * 7 % 24 gives each number from 0 to 23 once, but
        // in the order 0, 7, 14, 21, 4. The directories are thus not created in the order in which
        // they must be listed.
        const std::string dir = "media/many/d" + std::to_string(d * 7 % 24) + "/sub" + std::to_string(d % 3);
        makeDir(dir);
        for (int f = 0; f < 12; ++f) {
            // File number f holds f bytes, so files in the same directory differ in size and a
            // mix-up between them is noticed.
            makeFile(dir + "/F" + std::to_string(f) + ".dpx", std::string(static_cast<std::size_t>(f), 'x'));
        }
    }
    const auto lines = [this](std::uint32_t threads) {
        ZAVListing listing;
        EXPECT_EQ(walk("*", listing, withThreads(threads)), 0);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < listing.GetCount(); ++i) {
            out.push_back(describe(listing, i));
        }
        return out;
    };
    const std::vector<std::string> one = lines(1);
    // The 10 entries of the set-up, many itself, 24 directories, one sub in each and 12 files in
    // each sub make 347.
    EXPECT_EQ(one.size(), kWholeTree.size() + 1 + 24 + 24 + 24 * 12);
    // The threads' timing differs from run to run, so the comparison is repeated.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(lines(8), one);
    }
}

TEST_F(ZAVVolumeWalkTest, DepthLimitAndPatternSelectWhatIsListed) {
    ZAVListOptions options;
    options.maxDepth = 0;
    ZAVListing listing;
    ASSERT_EQ(walk("*", listing, options), 0);
    // At depth 0 clips is still listed as an entry but not entered.
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a.wav", "clips", "z.txt"}));
    options.maxDepth = 1;
    // The same listing is used again, and each walk replaces what the one before left in it.
    ASSERT_EQ(walk("*", listing, options), 0);
    EXPECT_EQ(paths(listing),
              (std::vector<std::string>{"a.wav", "clips", "z.txt", "clips\\reel1", "clips\\reel2", "clips\\x.txt"}));
    // Directories are entered whatever their names; the pattern selects the entries listed.
    ASSERT_EQ(walk("*.MXF", listing, ZAVListOptions()), 0);
    // The pattern is in capitals and the names are not, so matching ignores case. The directories
    // passed on the way do not match and are not listed.
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"clips\\reel1\\c1.mxf", "clips\\reel1\\deep\\d.mxf",
                                                        "clips\\reel2\\c2.mxf"}));
    ASSERT_EQ(walk("nothing", listing, ZAVListOptions()), 0);
    EXPECT_EQ(listing.GetCount(), 0u);
}

TEST_F(ZAVVolumeWalkTest, APatternsTrailingSpacesAndPeriodsGoAsInAListing) {
    // The listing of the same pattern is the oracle for the walk's first level.
    for (const char* pattern : {"*.wav ", "*.wav. .", "a.wav ", "z.txt. ", "?.wav ", "*.*  ", "clips ."}) {
        SCOPED_TRACE(std::string("'") + pattern + "'");
        IQRXString* text = newString(std::string(pattern));
        ZAVListing listed;
        ASSERT_EQ(volume->ListEntries(text, ZAVListOptions(), listed), 0);
        text->Release();
        // Two empty lists would be equal as well, so the pattern must match something before the
        // comparison means anything.
        ASSERT_NE(listed.GetCount(), 0u);
        ZAVListOptions options;
        options.maxDepth = 0;
        ZAVListing walked;
        ASSERT_EQ(walk(pattern, walked, options), 0);
        EXPECT_EQ(paths(walked), paths(listed));
    }
    ZAVListing listing;
    ASSERT_EQ(walk("*.MXF ", listing, ZAVListOptions()), 0);
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"clips\\reel1\\c1.mxf", "clips\\reel1\\deep\\d.mxf",
                                                        "clips\\reel2\\c2.mxf"}));
}

TEST_F(ZAVVolumeWalkTest, LinksToDirectoriesAreListedNotEntered) {
    // Two links that would make loops: to the walked directory and to a subdirectory's parent.
    const zavtest::ScopedLink up(tree / "media", tree / "media/clips/up", true);
    const zavtest::ScopedLink back(tree / "media/clips", tree / "media/clips/reel2/back", true);
    ASSERT_TRUE(up.made());
    ASSERT_TRUE(back.made());
    for (std::uint32_t threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        ZAVListing listing;
        ASSERT_EQ(walk("*", listing, withThreads(threads)), 0);
        std::vector<std::string> expected = kWholeTree;
        // In name order up falls between reel2 and x.txt, at position 5, and back comes before
        // c2.mxf, the last entry. The list then has 12 entries, with back at position 10, which is
        // the count less 2 used below.
        expected.insert(expected.begin() + 5, "clips\\up");
        expected.insert(expected.end() - 1, "clips\\reel2\\back");
        ASSERT_EQ(paths(listing), expected);
        for (std::size_t at : {std::size_t{5}, listing.GetCount() - 2}) {
            EXPECT_EQ(listing.GetEntry(at)->kind, UTIL::kEntryKindDirectory);
            EXPECT_NE(listing.GetEntry(at)->attributes & UTIL::kEntryAttributeReparsePoint, 0u);
        }
    }
}

/// The directory that the hook removes when the walk comes to list it, and the walk's hook.
std::mutex gRemovedLock;
stdfs::path gRemoved;
std::string gRemovedRelative;
// The hook runs while the walk's threads are at work, so the lock guards the two globals and lets
// one thread at a time compare and remove. The relative path arrives with a closing backslash,
// which gRemovedRelative must have too.
void removeWhenListed(const Text16& relative) {
    const std::lock_guard<std::mutex> lock(gRemovedLock);
    if (utf8(relative) == gRemovedRelative) {
        stdfs::remove_all(gRemoved);
    }
}

TEST_F(ZAVVolumeWalkTest, ADirectoryRemovedDuringTheWalkIsReportedAndTheWalkGoesOn) {
    {
        const std::lock_guard<std::mutex> lock(gRemovedLock);
        gRemoved = tree / "media/clips/reel1";
        gRemovedRelative = "clips\\reel1\\";
    }
    const UTIL::volume::WalkHook previous = UTIL::volume::setWalkHook(&removeWhenListed);
    ZAVListing listing;
    const std::int32_t result = walk("*", listing, withThreads(8));
    // The former hook is put back before any check, so an assertion that leaves the test early
    // cannot leave this one in place for later tests.
    UTIL::volume::setWalkHook(previous);
    EXPECT_EQ(result, 1);
    // reel1 itself is listed, because its entry came from the listing of clips before the hook
    // removed it. Only what was below it is missing, and reel2 is still walked.
    EXPECT_EQ(paths(listing), (std::vector<std::string>{"a.wav", "clips", "z.txt", "clips\\reel1", "clips\\reel2",
                                                        "clips\\x.txt", "clips\\reel2\\c2.mxf"}));
    ASSERT_EQ(listing.GetErrorCount(), 1u);
    const UTIL::ZAVListingError& error = *listing.GetError(0);
    // The error's path is a stretch of the listing's text, given by offset and length, so it is
    // cut out by both. It has no closing backslash, unlike the path the hook receives.
    EXPECT_EQ(utf8(Text16(listing.GetText() + error.pathOffset, listing.GetText() + error.pathOffset +
                                                                    error.pathLength)),
              "clips\\reel1");
    EXPECT_EQ(error.error, zav::kErrorPathNotFound);
    expectOneMessage(kDebugLevelError, "Failed to list a directory, err = 3" + site("ZAVVolumeListing.cpp"));
}

} // namespace
