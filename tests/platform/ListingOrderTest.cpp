// SPDX-License-Identifier: Apache-2.0
// ListingOrderTest: the order in which a search gives a directory's entries (NTFS collation, "." and ".."
// first), the one answer for names that differ only in case, and the compact listing behind the order.
#include "TempTree.h"

#include "platform/ZAVFileSystem.h"
#include "platform/ZAVLinuxVolumes.h"
#include "platform/ZAVNamePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <dirent.h>
#endif

namespace {

namespace fs = UTIL::fs;
using zavtest::TempTree;
using zavtest::utf16;
using zavtest::utf8;

// The names a search gives, in the order it gives them.
std::vector<std::string> listed(const fs::Text16& pattern, fs::FindDetail detail = fs::FindDetail::NameOnly) {
    std::vector<std::string> names;
    fs::FindHandle handle;
    fs::FindData data;
    const std::uint32_t first = fs::findFirstFile(pattern.c_str(), handle, data, detail);
    if (first != 0) {
        return {"error " + std::to_string(first)};
    }
    names.push_back(utf8(data.fileName));
    while (fs::findNextFile(handle, data) == 0) {
        names.push_back(utf8(data.fileName));
    }
    return names;
}

// What differs between the systems, in one place.
struct Expected {
    // Names that differ only in case are separate files on POSIX; on Windows (and wine) making the second
    // opens the first, so the directory holds one file under the first spelling.
    bool namesDifferingInCaseCoexist = true;
};

Expected expectedOn(fs::System system) {
    Expected expected;
    if (system != fs::System::Posix) {
        expected.namesDifferingInCaseCoexist = false;
    }
    return expected;
}

const Expected kExpected = expectedOn(fs::currentSystem());

TEST(ListingOrderTest, NamesCompareByTheirUpperCaseUnits) {
    const struct {
        const char* left;
        const char* right;
        int order; // of left against right
    } cases[] = {
        {"a", "B", -1},         // by upper case, not by the units (0x61 > 0x42)
        {"_x", "a", 1},         // '_' (0x5F) after every upper-case letter
        {"Zeta", "_x", -1},     //
        {"éa", "Éb", -1},       // U+00E9 is U+00C9 in upper case
        {"σ", "Τ", -1},         // U+03C3 is U+03A3, before U+03A4
        {"Sb.txt", "ſa.txt", -1}, // Windows leaves U+017F as it is: after every ASCII letter
        {"ς", "Τ", 1},          // and the final sigma U+03C2: after U+03A4
        {"frame_0002", "frame_0010", -1},
        {"clip", "clip.wav", -1}, // a prefix first
        {"CLIP.wav", "Clip.wav", -1}, // equal in upper case: by their own units
        {"Clip.wav", "clip.WAV", -1},
        {"same", "same", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.left) + " vs " + row.right);
        const fs::Text16 left = utf16(row.left);
        const fs::Text16 right = utf16(row.right);
        EXPECT_EQ(fs::compareNames(left.data(), left.size(), right.data(), right.size()), row.order);
        EXPECT_EQ(fs::compareNames(right.data(), right.size(), left.data(), left.size()), -row.order);
    }
}

TEST(ListingOrderTest, FatVolumesKeepTheirDirectoryOrder) {
    for (const char* type : {"vfat", "msdos", "exfat"}) {
        EXPECT_EQ(fs::listingOrderForFileSystem(type), fs::ListingOrder::Directory) << type;
    }
    for (const char* type : {"ext4", "tmpfs", "xfs", "btrfs", "ntfs3", "fuseblk", "overlay", "nfs4"}) {
        EXPECT_EQ(fs::listingOrderForFileSystem(type), fs::ListingOrder::Collation) << type;
    }
}

TEST(ListingOrderTest, ListingHoldsItsNamesCompactly) {
    fs::NameListing listing;
    std::size_t unitBytes = 0;
    for (int i = 0; i < 5000; ++i) {
        const fs::Text16 name = utf16("frame_" + std::to_string(100000 - i) + ".dpx");
        ASSERT_TRUE(listing.add(name));
        unitBytes += name.size() * sizeof(unsigned short);
    }
    listing.sortByCollation();
    listing.shrinkToFit();
    ASSERT_EQ(listing.size(), 5000u);
    EXPECT_EQ(utf8(fs::Text16(listing.at(0).units, listing.at(0).units + listing.at(0).size)),
              "frame_100000.dpx");
    EXPECT_LE(listing.memoryBytes(), 2 * unitBytes);
    EXPECT_FALSE(listing.add(fs::Text16(0x10000, 'x'))) << "no name is that long";
}

class ListingOrderTreeTest : public testing::Test {
protected:
    fs::Text16 at(const std::string& relative) const { return _tree.windowsPath(relative); }
    TempTree _tree;
};

TEST_F(ListingOrderTreeTest, EntriesComeInCollationOrderWithTheDotEntriesFirst) {
    // Made in an order that is neither collation order nor its reverse; names that differ in case, names
    // beyond ASCII whose upper case moves them, names that sort before "." by their units.
    const std::vector<std::string> made = {"frame_0010.dpx", "_notes", "Zeta", "frame_0002.dpx", "éa",
                                           "alpha",          "Éb",     "σ",    "Τ",              "-dash",
                                           "Beta",           "!bang",  "sub"};
    _tree.makeDirectory("dir");
    for (const std::string& name : made) {
        if (name == "sub") {
            _tree.makeDirectory("dir/sub");
        } else {
            _tree.makeFile("dir/" + name, "x");
        }
    }
    const std::vector<std::string> ordered = {".",     "..",    "!bang", "-dash", "alpha",
                                              "Beta",  "frame_0002.dpx",  "frame_0010.dpx",
                                              "sub",   "Zeta",  "_notes", "éa",    "Éb",
                                              "σ",     "Τ"};
    EXPECT_EQ(listed(at("dir\\*")), ordered);
    EXPECT_EQ(listed(at("dir\\*"), fs::FindDetail::Full), ordered);
    EXPECT_EQ(listed(at("dir\\*.dpx")),
              (std::vector<std::string>{"frame_0002.dpx", "frame_0010.dpx"}));
    EXPECT_EQ(listed(at("dir\\sub\\*")), (std::vector<std::string>{".", ".."}));
}

#if !defined(_WIN32)
// The POSIX stand-in's FAT order (Windows lists a FAT volume itself): forced here through the backend's seam,
// since no FAT-family volume can be mounted on every machine. The search gives the directory's own order,
// "." and ".." where the stream has them.
TEST_F(ListingOrderTreeTest, FatOrderIsTheDirectorysOwnOrder) {
    const std::vector<std::string> made = {"frame_0010.dpx", "Zeta", "frame_0002.dpx", "alpha", "clip.WAV",
                                           "_notes",         "Beta", "CLIP.wav",       "sub"};
    _tree.makeDirectory("fat/sub");
    for (const std::string& name : made) {
        if (name != "sub") {
            _tree.makeFile("fat/" + name, "x");
        }
    }
    std::vector<std::string> own;
    DIR* dir = opendir(_tree.path("fat").c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) {
        own.push_back(entry->d_name);
    }
    closedir(dir);
    const auto inOwnOrder = [&own](bool (*keep)(const std::string&)) {
        std::vector<std::string> kept;
        std::copy_if(own.begin(), own.end(), std::back_inserter(kept), keep);
        return kept;
    };
    const std::vector<std::string> collation = listed(at("fat\\*"));
    ASSERT_NE(collation, own) << "this file system lists in collation order: the test shows nothing";

    const fs::ListingOrderFunction previous =
        fs::setListingOrderOverride([] { return fs::ListingOrder::Directory; });
    EXPECT_EQ(listed(at("fat\\*")), own);
    EXPECT_EQ(listed(at("fat\\*"), fs::FindDetail::Full), own);
    EXPECT_EQ(listed(at("fat\\*.dpx")), inOwnOrder([](const std::string& name) {
                  return name.size() > 4 && name.compare(name.size() - 4, 4, ".dpx") == 0;
              }));
    // Without a wildcard, the name spelled so, else the first of its case variants in the directory's order.
    EXPECT_EQ(listed(at("fat\\CLIP.wav")), std::vector<std::string>{"CLIP.wav"});
    const std::vector<std::string> variants =
        inOwnOrder([](const std::string& name) { return name == "CLIP.wav" || name == "clip.WAV"; });
    EXPECT_EQ(listed(at("fat\\clip.wav")), std::vector<std::string>{variants.front()});
    fs::setListingOrderOverride(previous);
    EXPECT_EQ(listed(at("fat\\*")), collation) << "the mount table's order once the seam is cleared";
}
#endif

TEST_F(ListingOrderTreeTest, ABacklogCountsWhatASearchHasStillToGive) {
    // A search that read its directory whole says how many entries it has still to give, and at most how
    // many units their names hold, after each entry; one that reads as it goes (Windows' own) says 0.
    _tree.makeDirectory("many/sub");
    for (int i = 0; i < 40; ++i) {
        _tree.makeFile("many/take_" + std::to_string(i * 7 % 40) + (i % 3 == 0 ? "_scène.wav" : ".mxf"), "x");
    }
    const bool whole = fs::currentSystem() == fs::System::Posix;
    for (const fs::FindDetail detail :
         {fs::FindDetail::NameOnly, fs::FindDetail::Kind, fs::FindDetail::Full}) {
        SCOPED_TRACE(static_cast<int>(detail));
        fs::FindHandle handle;
        fs::FindData data;
        ASSERT_EQ(fs::findFirstFile(at("many\\*").c_str(), handle, data, detail), 0u);
        std::vector<fs::FindBacklog> said{fs::findBacklog(handle)};
        std::vector<std::size_t> units{0};
        while (fs::findNextFile(handle, data) == 0) {
            for (std::size_t& left : units) {
                left += data.fileName.size();
            }
            units.push_back(0);
            said.push_back(fs::findBacklog(handle));
        }
        ASSERT_EQ(said.size(), 43u) << "\".\", \"..\", sub and 40 files";
        for (std::size_t i = 0; i < said.size(); ++i) {
            SCOPED_TRACE("after entry " + std::to_string(i));
            EXPECT_EQ(said[i].entries, whole ? said.size() - 1 - i : 0u);
            if (whole) {
                EXPECT_GE(said[i].units, units[i]);
            } else {
                EXPECT_EQ(said[i].units, 0u);
            }
        }
    }
}

TEST_F(ListingOrderTreeTest, NamesThatDifferOnlyInCaseGiveOneAnswerWithoutAWildcard) {
    _tree.makeDirectory("cased");
    for (const char* name : {"clip.WAV", "Clip.wav", "CLIP.wav"}) {
        // Made through the system: on Windows the second and third open the first.
        ASSERT_TRUE(TempTree::makeFileAt(_tree.path("cased") / std::string(name), "x")) << name;
    }
    const std::vector<std::string> all =
        kExpected.namesDifferingInCaseCoexist ? std::vector<std::string>{"CLIP.wav", "Clip.wav", "clip.WAV"}
                                              : std::vector<std::string>{"clip.WAV"};
    EXPECT_EQ(listed(at("cased\\*.wav")), all) << "a wildcard lists every one";
    const struct {
        const char* pattern;
        const char* answer; // where the three coexist
    } cases[] = {
        {"Clip.wav", "Clip.wav"}, // the one spelled so
        {"clip.WAV", "clip.WAV"},
        {"CLIP.wav", "CLIP.wav"},
        {"clip.wav", "CLIP.wav"}, // none spelled so: the first in order
        {"CLIP.WAV ", "CLIP.wav"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pattern);
        const std::string answer = kExpected.namesDifferingInCaseCoexist ? row.answer : "clip.WAV";
        EXPECT_EQ(listed(at(std::string("cased\\") + row.pattern)), std::vector<std::string>{answer});
        EXPECT_EQ(listed(at(std::string("cased\\") + row.pattern), fs::FindDetail::Full),
                  std::vector<std::string>{answer});
    }
}

} // namespace
