// SPDX-License-Identifier: Apache-2.0
// NameIndexTest: the index of a directory's names in any case, its bounded cache, and lookups in any case
// through the file-system layer that follow every change of the directory at once.
#include "TempTree.h"

#include "platform/ZAVFileNames.h"
#include "platform/ZAVFileSystem.h"
#include "platform/ZAVNameIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <time.h>
#endif

namespace {

namespace fs = UTIL::fs;
using zavtest::TempTree;
using zavtest::utf16;

std::shared_ptr<fs::NameIndex> indexOf(const std::vector<std::string>& names) {
    auto index = std::make_shared<fs::NameIndex>();
    for (const std::string& name : names) {
        index->add(name.data(), name.size());
    }
    index->finish();
    return index;
}

fs::DirectoryStamp stamp(std::uint64_t inode, std::int64_t seconds) {
    fs::DirectoryStamp result;
    result.device = 1;
    result.inode = inode;
    result.modifiedSeconds = seconds;
    result.modifiedNanoseconds = 5;
    result.changedSeconds = seconds;
    result.changedNanoseconds = 5;
    return result;
}

TEST(NameIndexTest, FindsTheWindowsFormInAnyCase) {
    const auto index =
        indexOf({"Clip.wav", "take 1: intro.wav", "caf\xE9", "a.", "\xC3\xA9t\xC3\xA9", "zz", "abc "});
    const struct {
        fs::Text16 name;
        const char* found; ///< null: no entry
    } cases[] = {
        {utf16("CLIP.WAV"), "Clip.wav"},
        {utf16("clip.wav"), "Clip.wav"},
        {utf16("TAKE 1\xEF\x80\xBA INTRO.WAV"), "take 1: intro.wav"},
        {{'C', 'A', 'F', 0xDCE9}, "caf\xE9"},
        {{'A', 0xF02E}, "a."},
        {{'A', 'B', 'C', 0xF020}, "abc "}, // a name's final space
        {utf16("ABC"), nullptr},           // "abc " is not "abc"
        {utf16("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"}, // ÉTÉ: the upper-case table beyond ASCII
        {utf16("A"), nullptr},                             // "a." is not "a"
        {utf16("clip.wa"), nullptr},
        {utf16("zzz"), nullptr},
        {fs::Text16(), nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(zavtest::utf8(row.name));
        std::string bytes = "unchanged";
        EXPECT_EQ(index->find(row.name, bytes), row.found != nullptr);
        EXPECT_EQ(bytes, row.found != nullptr ? row.found : "unchanged");
    }
}

TEST(NameIndexTest, OfNamesThatDifferOnlyInCaseTheFirstInOrdinalOrderAnswers) {
    const auto index = indexOf({"clip.WAV", "Clip.wav", "CLIP.wav"});
    std::string bytes;
    ASSERT_TRUE(index->find(utf16("cLiP.wAv"), bytes));
    EXPECT_EQ(bytes, "CLIP.wav");
}

TEST(NameIndexTest, LookUpTellsTheExactSpellingFromAnotherCase) {
    // "fıle" (dotless i) is not "FILE": Windows' up-case table leaves U+0131 as it is.
    const auto index =
        indexOf({"fiLE", "f\xC4\xB1le", "Clip.wav", "clip.WAV", "\xC3\xA9t\xC3\xA9", "a.", "x:y"});
    const struct {
        const char* spelled;
        bool exact;
        const char* found; ///< null: no entry
    } cases[] = {
        {"Clip.wav", true, "Clip.wav"},
        {"CLIP.WAV", false, "Clip.wav"}, // the first in ordinal order
        {"clip.WAV", true, "clip.WAV"},
        {"FILE", false, "fiLE"},
        {"f\xC4\xB1le", true, "f\xC4\xB1le"},
        {"F\xC4\xB1LE", false, "f\xC4\xB1le"},
        {"\xC3\x89T\xC3\x89", false, "\xC3\xA9t\xC3\xA9"},
        {"A.", false, "a."},
        {"X:Y", false, "x:y"},
        {"a", false, nullptr},
        {"clip.wa", false, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.spelled);
        fs::NameMatch match;
        match.bytes = "unchanged";
        index->lookUp(row.spelled, std::strlen(row.spelled), match);
        EXPECT_EQ(match.exact, row.exact);
        EXPECT_EQ(match.found, row.found != nullptr);
        if (row.found != nullptr) {
            EXPECT_EQ(match.bytes, row.found);
        }
        // Where the name is not spelled so, the same entry as find gives.
        std::string bytes;
        if (!row.exact && index->find(fs::decodeDiskName(std::string(row.spelled)), bytes)) {
            EXPECT_EQ(match.bytes, bytes);
        }
    }
    // A plain name spelled otherwise finds only its plain entry, whatever name beyond ASCII sorts first.
    const auto mixed = indexOf({"file", "F\xC4\xB1le"});
    fs::NameMatch match;
    mixed->lookUp("FILE", 4, match);
    EXPECT_EQ(match.bytes, "file");
}

TEST(NameIndexTest, CacheFindsAnIndexByThePathItWasNotedUnder) {
    fs::NameIndexCache cache(4, std::size_t{1} << 20);
    cache.insert(stamp(1, 100), indexOf({"a"}), "/media/one");
    cache.insert(stamp(2, 100), indexOf({"b"}));
    fs::DirectoryStamp kept;
    ASSERT_NE(cache.findByPath("/media/one", kept), nullptr);
    EXPECT_TRUE(kept == stamp(1, 100));
    EXPECT_EQ(cache.findByPath("/media/two", kept), nullptr);
    EXPECT_EQ(cache.findByPath("", kept), nullptr);

    // The path now names the second directory (the first was renamed away): only that one answers to it.
    ASSERT_NE(cache.find(stamp(2, 100), "/media/one"), nullptr);
    ASSERT_NE(cache.findByPath("/media/one", kept), nullptr);
    EXPECT_TRUE(kept == stamp(2, 100));
    // A stale index stays findable by its path, with the state it was read in.
    cache.insert(stamp(3, 100), indexOf({"c"}), "/media/three");
    ASSERT_NE(cache.findByPath("/media/three", kept), nullptr);
    EXPECT_TRUE(kept == stamp(3, 100));
}

TEST(NameIndexTest, CacheKeepsTheDirectoriesUsedLastWithinItsBudget) {
    fs::NameIndexCache cache(2, std::size_t{1} << 20);
    cache.insert(stamp(1, 100), indexOf({"a"}));
    cache.insert(stamp(2, 100), indexOf({"b"}));
    ASSERT_NE(cache.find(stamp(1, 100)), nullptr); // 1 is now the one used last
    cache.insert(stamp(3, 100), indexOf({"c"}));
    EXPECT_NE(cache.find(stamp(1, 100)), nullptr);
    EXPECT_EQ(cache.find(stamp(2, 100)), nullptr);
    EXPECT_NE(cache.find(stamp(3, 100)), nullptr);
    EXPECT_EQ(cache.directories(), 2u);

    // A directory in another state: its index is stale and goes.
    EXPECT_EQ(cache.find(stamp(3, 101)), nullptr);
    EXPECT_EQ(cache.find(stamp(3, 100)), nullptr);
    EXPECT_EQ(cache.directories(), 1u);

    // An index held by a caller stays valid after the cache dropped it.
    const std::shared_ptr<const fs::NameIndex> held = cache.find(stamp(1, 100));
    cache.insert(stamp(1, 102), indexOf({"other"}));
    std::string bytes;
    EXPECT_TRUE(held->find(utf16("A"), bytes));
}

TEST(NameIndexTest, CacheHoldsNoMoreThanItsByteBudget) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("name_" + std::to_string(i));
    }
    const auto big = indexOf(names);
    fs::NameIndexCache cache(8, big->memoryBytes() + big->memoryBytes() / 2);
    cache.insert(stamp(1, 100), big);
    cache.insert(stamp(2, 100), indexOf(names));
    EXPECT_EQ(cache.directories(), 1u);
    EXPECT_LE(cache.bytes(), big->memoryBytes() + big->memoryBytes() / 2);
    EXPECT_NE(cache.find(stamp(2, 100)), nullptr);

    fs::NameIndexCache small(8, 16);
    small.insert(stamp(1, 100), big); // larger than the whole budget: not kept
    EXPECT_EQ(small.directories(), 0u);
    EXPECT_EQ(small.bytes(), 0u);
}

TEST(NameIndexTest, AnIndexIsKeptOnlyWhenNoLaterChangeCanCarryTheTimesItSaw) {
    const struct {
        const char* what;
        std::int64_t seconds;
        std::int64_t nanoseconds;
        std::int64_t readSeconds;
        std::int64_t readNanoseconds;
        bool settled;
    } cases[] = {
        {"changed a tick before the reading", 100, 123456789, 100, 133456789, true},
        {"changed in the reading's own tick", 100, 123456789, 100, 123456789, false},
        {"changed after the reading began", 100, 123456789, 100, 100000000, false},
        {"whole seconds, one second before", 100, 0, 101, 500000000, false},
        {"whole seconds, two seconds before", 100, 0, 102, 0, true},
        {"milliseconds, just before", 100, 5000000, 100, 6000000, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        fs::DirectoryStamp state = stamp(1, row.seconds);
        state.modifiedNanoseconds = row.nanoseconds;
        state.changedNanoseconds = row.nanoseconds;
        EXPECT_EQ(fs::indexSettled(state, row.readSeconds, row.readNanoseconds), row.settled);
    }
    // The later of the two times counts.
    fs::DirectoryStamp state = stamp(1, 100);
    state.changedSeconds = 200;
    EXPECT_FALSE(fs::indexSettled(state, 150, 0));
}

// Through the layer: a lookup in another case answers from the directory as it is now, however quickly
// the changes follow each other.
class NameIndexLookupTest : public ::testing::Test {
protected:
    std::uint32_t attributesOf(const std::string& name) {
        const fs::Text16 path = tree.windowsPath("dir/" + name);
        std::uint32_t attributes = 0;
        return fs::getFileAttributes(path.c_str(), attributes);
    }
    TempTree tree;
};

TEST_F(NameIndexLookupTest, AnswersFollowEveryChangeAtOnce) {
    tree.makeDirectory("dir");
    for (int i = 0; i < 200; ++i) {
        tree.makeFile("dir/filler_" + std::to_string(i) + ".wav");
    }
    tree.makeFile("dir/Clip.wav");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(attributesOf("CLIP.WAV"), fs::kErrorSuccess);
        EXPECT_EQ(attributesOf("NEW.WAV"), fs::kErrorFileNotFound);
        tree.makeFile("dir/new.wav");
        EXPECT_EQ(attributesOf("NEW.WAV"), fs::kErrorSuccess);
        std::filesystem::rename(tree.path("dir/Clip.wav"), tree.path("dir/Renamed.wav"));
        EXPECT_EQ(attributesOf("CLIP.WAV"), fs::kErrorFileNotFound);
        EXPECT_EQ(attributesOf("renamed.WAV"), fs::kErrorSuccess);
        std::filesystem::remove(tree.path("dir/new.wav"));
        EXPECT_EQ(attributesOf("NEW.WAV"), fs::kErrorFileNotFound);
        std::filesystem::rename(tree.path("dir/Renamed.wav"), tree.path("dir/Clip.wav"));
        EXPECT_EQ(attributesOf("RENAMED.WAV"), fs::kErrorFileNotFound);
    }
    // A directory on the way in another case, then gone.
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs::getFileAttributes(tree.windowsPath("DIR/clip.wav").c_str(), attributes), fs::kErrorSuccess);
    std::filesystem::rename(tree.path("dir"), tree.path("moved"));
    EXPECT_EQ(fs::getFileAttributes(tree.windowsPath("DIR/clip.wav").c_str(), attributes),
              fs::kErrorPathNotFound);
    EXPECT_EQ(fs::getFileAttributes(tree.windowsPath("MOVED/CLIP.WAV").c_str(), attributes),
              fs::kErrorSuccess);
}

// Lookups in a directory whose index is kept (its last change older than the file system's clock tick
// when it was read), so that a name not spelled as on disk is answered by the index after the directory's
// status alone; each change then leaves that index stale until it is read again.
class SettledIndexLookupTest : public NameIndexLookupTest {
protected:
    // Waits until the clock that stamps the directory's changes has passed them, as the index's reading
    // requires before it keeps the index, then reads the directory's index (a lookup in another case), so
    // that the next lookups find it kept. Natively only: the Windows build asks the system, which keeps no
    // index of ours.
    void settle() {
#ifndef _WIN32
        struct stat status {};
        ASSERT_EQ(stat(tree.path("dir").c_str(), &status), 0);
        fs::DirectoryStamp changed;
        changed.modifiedSeconds = status.st_mtim.tv_sec;
        changed.modifiedNanoseconds = status.st_mtim.tv_nsec;
        changed.changedSeconds = status.st_ctim.tv_sec;
        changed.changedNanoseconds = status.st_ctim.tv_nsec;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct timespec now {};
        while (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
               !fs::indexSettled(changed, now.tv_sec, now.tv_nsec)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the file system's clock stands still";
            std::this_thread::yield();
        }
#endif
        std::uint32_t attributes = 0;
        fs::getFileAttributes(tree.windowsPath("dir/SETTLE.NONE").c_str(), attributes);
    }
    bool isDirectory(const std::string& name) {
        return fs::pathIsDirectory(tree.windowsPath("dir/" + name).c_str());
    }
    std::vector<std::string> searched(const std::string& name) {
        fs::FindHandle handle;
        fs::FindData data;
        const fs::Text16 pattern = tree.windowsPath("dir/" + name);
        const std::uint32_t error =
            fs::findFirstFile(pattern.c_str(), handle, data, fs::FindDetail::NameOnly);
        if (error != fs::kErrorSuccess) {
            return {"error " + std::to_string(error)};
        }
        std::vector<std::string> names{zavtest::utf8(data.fileName)};
        while (fs::findNextFile(handle, data) == fs::kErrorSuccess) {
            names.push_back(zavtest::utf8(data.fileName));
        }
        return names;
    }
    void SetUp() override {
        tree.makeDirectory("dir");
        for (int i = 0; i < 50; ++i) {
            tree.makeFile("dir/filler_" + std::to_string(i) + ".wav");
        }
        tree.makeFile("dir/Clip.wav");
        tree.makeDirectory("dir/Sub");
        settle();
    }
};

TEST_F(SettledIndexLookupTest, ChangesAfterTheReadingAreSeenAtOnce) {
    const std::vector<std::string> none{"error " + std::to_string(fs::kErrorFileNotFound)};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // the second round with an index read after the first round's changes
        EXPECT_EQ(attributesOf("CLIP.WAV"), fs::kErrorSuccess);
        EXPECT_EQ(attributesOf("NEW.WAV"), fs::kErrorFileNotFound);
        EXPECT_TRUE(isDirectory("SUB"));
        EXPECT_FALSE(isDirectory("CLIP.WAV"));
        EXPECT_FALSE(isDirectory("NEW.WAV"));
        EXPECT_EQ(searched("CLIP.WAV"), std::vector<std::string>{"Clip.wav"});
        EXPECT_EQ(searched("NEW.WAV"), none);

        // A name made after the reading, looked up in another case.
        tree.makeFile("dir/new.wav");
        EXPECT_EQ(attributesOf("NEW.WAV"), fs::kErrorSuccess);
        EXPECT_EQ(searched("NEW.WAV"), std::vector<std::string>{"new.wav"});
        settle();
        std::filesystem::remove(tree.path("dir/new.wav"));
        EXPECT_EQ(attributesOf("NEW.WAV"), fs::kErrorFileNotFound);
        EXPECT_EQ(searched("NEW.WAV"), none);
        settle();

        // Renamed: the old name is gone, the new one found in any case.
        std::filesystem::rename(tree.path("dir/Clip.wav"), tree.path("dir/Take.wav"));
        EXPECT_EQ(attributesOf("CLIP.WAV"), fs::kErrorFileNotFound);
        EXPECT_EQ(attributesOf("take.WAV"), fs::kErrorSuccess);
        EXPECT_EQ(searched("CLIP.WAV"), none);
        EXPECT_EQ(searched("TAKE.wav"), std::vector<std::string>{"Take.wav"});
        settle();
        std::filesystem::rename(tree.path("dir/Take.wav"), tree.path("dir/Clip.wav"));
        EXPECT_EQ(attributesOf("TAKE.WAV"), fs::kErrorFileNotFound);

        // A directory replaced by a file of the same name, and back.
        settle();
        std::filesystem::remove(tree.path("dir/Sub"));
        tree.makeFile("dir/Sub");
        EXPECT_FALSE(isDirectory("SUB"));
        std::uint32_t attributes = 0;
        EXPECT_EQ(fs::getFileAttributes(tree.windowsPath("dir/sub").c_str(), attributes), fs::kErrorSuccess);
        EXPECT_EQ(attributes & fs::kAttributeDirectory, 0u);
        settle();
        EXPECT_FALSE(isDirectory("SUB"));
        std::filesystem::remove(tree.path("dir/Sub"));
        tree.makeDirectory("dir/Sub");
        EXPECT_TRUE(isDirectory("SUB"));
        settle();
    }
}

#ifndef _WIN32
// The POSIX stand-in: an entry that is a symbolic link is described by its target, which can change without
// its directory changing; the index's record of the entry's type does not answer for it.
TEST_F(SettledIndexLookupTest, ALinkIsFollowedWhateverTheIndexRecorded) {
    tree.makeDirectory("elsewhere/target");
    std::filesystem::create_directory_symlink(tree.path("elsewhere/target"), tree.path("dir/Link"));
    settle();
    EXPECT_TRUE(isDirectory("LINK"));
    std::filesystem::remove(tree.path("elsewhere/target"));
    tree.makeFile("elsewhere/target");
    EXPECT_FALSE(isDirectory("LINK"));
    EXPECT_EQ(attributesOf("LINK"), fs::kErrorSuccess);
    std::filesystem::remove(tree.path("elsewhere/target"));
    EXPECT_FALSE(isDirectory("LINK"));
    EXPECT_EQ(attributesOf("LINK"), fs::kErrorFileNotFound);
}
#endif

TEST_F(NameIndexLookupTest, ThreadsLookUpWhileTheDirectoryChanges) {
    tree.makeDirectory("dir");
    for (int i = 0; i < 100; ++i) {
        tree.makeFile("dir/Stable_" + std::to_string(i) + ".wav");
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            int i = t;
            while (!stop) {
                if (attributesOf("STABLE_" + std::to_string(i % 100) + ".WAV") != fs::kErrorSuccess) {
                    ++failures;
                }
                ++i;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        tree.makeFile("dir/churn_" + std::to_string(i));
        std::filesystem::remove(tree.path("dir/churn_" + std::to_string(i)));
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
