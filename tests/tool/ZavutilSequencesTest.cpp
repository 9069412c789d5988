// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil ls --sequences: a directory of frames printed as its sequences and single files.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using zavtest::kWindowsBuild;
using zavtest::ToolRun;

// Builds directories of numbered frame files, runs `zavutil ls` with --sequences on them as a
// child process, and compares the text and JSON printed with the expected groups. SetUp makes
// "frames", with plain names, and "odd", with names whose characters differ between the builds,
// both under the root that `media` names. The tests share this tree and compare whole listings in
// order, so a file added to SetUp changes the expectations of more than one test. The recursion
// test adds a tree of its own beside them.
class ZavutilSequencesTest : public zavtest::ZavutilFixture {
protected:
    void SetUp() override {
        _tree.makeDirectory("media/frames");
        // The numbers are chosen for the edges of grouping: step1 goes 1, 5, 9, 13 and then 14 to
        // 17; bar starts below zero; big crosses from 0999 to 1000 at the same width; deep starts
        // at 2 to the 32nd; FOO.0003.EXR differs from its group in case alone.
        for (const char* name :
             {"step1.0001.exr", "step1.0005.exr", "step1.0009.exr", "step1.0013.exr", "step1.0014.exr",
              "step1.0015.exr", "step1.0016.exr", "step1.0017.exr", "bar.-001.exr", "bar.0000.exr", "bar.0001.exr",
              "foo.0001.exr", "foo.0002.exr", "foo.0001.jpg", "FOO.0003.EXR", "big.0999.dpx", "big.1000.dpx",
              "big.1001.dpx", "deep.4294967296.tif", "deep.4294967297.tif", "notes.txt"}) {
            _tree.makeFile(std::string("media/frames/") + name, "x");
        }
        // A character that Windows refuses: ':' on disk natively, listed as U+F03A; the Windows build holds
        // U+F03A itself. Natively also a byte that is not UTF-8.
        colon = kWindowsBuild ? "\xEF\x80\xBA" : ":";
        _tree.makeDirectory("media/odd");
        for (const char* number : {"01", "02"}) {
            ASSERT_TRUE(zavtest::TempTree::makeFileAt(nativePath("media/odd/a" + colon + "b." + number + ".dpx")));
        }
        if (!kWindowsBuild) {
            for (const char* number : {"5", "6"}) {
                // A number of one digit without a leading zero gives no padding, so this pair is
                // expected as %d, where "01" and "02" above give %02d.
                ASSERT_TRUE(zavtest::TempTree::makeFileAt(nativePath(std::string("media/odd/c\xE9.") + number + ".x")));
            }
        }
        media = _tree.path("media").u8string();
    }

    // Natively the bytes are joined to the root as they stand, so that ':' and \xE9 reach the disk
    // unchanged.
    fs::path nativePath(const std::string& relative) const {
        return kWindowsBuild ? _tree.path(relative) : _tree.root() / fs::path(relative);
    }

    std::string media;
    // Used both to create the files and to build the expected line, so the two agree in either
    // build.
    std::string colon;
};

TEST_F(ZavutilSequencesTest, PrintsEachGroupOnOneLineInTheListingsOrder) {
    const ToolRun frames = zavutil({"ls", media, "frames", "--sequences"});
    EXPECT_EQ(frames.status, 0) << frames.err;
    // A group is printed as its file count, its pattern and its ranges. bar holds -001, 0000 and
    // 0001, where the sign counts towards the width of four, as printf's %04d has it. FOO.0003.EXR
    // joins foo under the lower-case spelling. A numbered file alone is still a group of 1, while
    // notes.txt has no number and stays a bare name.
    EXPECT_EQ(frames.lines(), (std::vector<std::string>{"3 bar.%04d.exr [-1-1]", "3 big.%04d.dpx [999-1001]",
                                                        "2 deep.%d.tif [4294967296-4294967297]",
                                                        "3 foo.%04d.exr [1-3]", "1 foo.%04d.jpg [1]", "notes.txt",
                                                        "8 step1.%04d.exr [1-13x4,14-17]"}));
    const ToolRun odd = zavutil({"ls", media, "odd", "-S"});
    EXPECT_EQ(odd.status, 0) << odd.err;
    std::vector<std::string> expected = {"2 a" + colon + "b.%02d.dpx [1-2]"};
    if (!kWindowsBuild) {
        expected.push_back("2 c\xE9.%d.x [5-6]"); // the name's own byte
    }
    EXPECT_EQ(odd.lines(), expected);
    // With a rate, the first and the last frame's timecode; a range before 00:00:00:00 has none.
    const ToolRun timed = zavutil({"ls", media, "frames", "-S", "-p", "b*", "--rate", "29.97", "--drop"});
    EXPECT_EQ(timed.status, 0) << timed.err;
    // Frame 999 at 30 labels a second is 33 seconds (990 frames) and 9 more, and 1001 is two
    // further on; no label is dropped in the first minute. bar starts at -1, so both of its
    // columns are "-", although its last frame is 1.
    EXPECT_EQ(timed.lines(), (std::vector<std::string>{"3 bar.%04d.exr [-1-1] - -",
                                                       "3 big.%04d.dpx [999-1001] 00:00:33;09 00:00:33;11"}));
}

TEST_F(ZavutilSequencesTest, GivesEachGroupAsAJsonObject) {
    const ToolRun run = zavutil({"ls", media, "frames", "-S", "--json", "-r", "24"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = zavtest::parseJson(run.out);
    EXPECT_EQ(document["dir"], "frames");
    const nlohmann::json& entries = document["entries"];
    ASSERT_EQ(entries.size(), 7u) << run.out;
    EXPECT_EQ(entries[0], (nlohmann::json{{"prefix", "bar."}, {"suffix", ".exr"}, {"padding", 4}, {"frames", "-1-1"},
                                          {"first", -1}, {"last", 1}, {"count", 3}, {"missing", 0},
                                          {"pattern", "bar.%04d.exr"}, {"first_tc", nullptr}, {"last_tc", nullptr}}));
    EXPECT_EQ(entries[2]["pattern"], "deep.%d.tif");
    // Padding 0 is the JSON form of %d: ten digits with no leading zero show no fixed width.
    EXPECT_EQ(entries[2]["padding"], 0);
    // One more than 32 bits can hold, so a number cut to 32 bits would come back as 0.
    EXPECT_EQ(entries[2]["first"], 4294967296LL);
    // At 24 frames a second 120 hours are 432,000 x 24 = 10,368,000 frames, far fewer than this
    // number.
    EXPECT_EQ(entries[2]["first_tc"], nullptr); // past 120 hours
    EXPECT_EQ(entries[5], (nlohmann::json{{"name", "notes.txt"}}));
    // From 1 to 17 there are 17 numbers and 8 files, so 9 are missing: the three gaps of three
    // between 1, 5, 9 and 13.
    EXPECT_EQ(entries[6], (nlohmann::json{{"prefix", "step1."}, {"suffix", ".exr"}, {"padding", 4},
                                          {"frames", "1-13x4,14-17"}, {"first", 1}, {"last", 17}, {"count", 8},
                                          {"missing", 9}, {"pattern", "step1.%04d.exr"},
                                          {"first_tc", "00:00:00:01"}, {"last_tc", "00:00:00:17"}}));
    // Without a rate, no timecode members.
    const ToolRun plain = zavutil({"ls", media, "frames", "-S", "-j", "-p", "notes.txt"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The whole array is compared, so an additional member such as a null timecode would fail
    // here.
    EXPECT_EQ(zavtest::parseJson(plain.out)["entries"], nlohmann::json::parse(R"([{"name":"notes.txt"}])"));
}

TEST_F(ZavutilSequencesTest, GroupsEachDirectoryOfTheTreeOnItsOwnWithRecursion) {
    // The directory's name has the shape of a frame, to show that the kind of entry decides and
    // not the name.
    _tree.makeDirectory("media/tree/shot.0001");
    for (const char* name : {"tree/a.0001.exr", "tree/a.0002.exr", "tree/shot.0001/a.0003.exr",
                             "tree/shot.0001/a.0004.exr", "tree/shot.0001/notes.txt"}) {
        _tree.makeFile(std::string("media/") + name, "x");
    }
    const ToolRun plain = zavutil({"ls", media, "tree", "-S", "-R"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // A directory is an entry of its own, never a frame; the same prefix in another directory is another
    // sequence.
    EXPECT_EQ(plain.lines(), (std::vector<std::string>{"2 a.%04d.exr [1-2]", "shot.0001", "2 shot.0001\\a.%04d.exr [3-4]",
                                                       "shot.0001\\notes.txt"}));
    const ToolRun json = zavutil({"ls", media, "tree", "-S", "-R", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json entries = zavtest::parseJson(json.out)["entries"];
    ASSERT_EQ(entries.size(), 4u) << json.out;
    // An entry of the listed directory itself has an empty "dir"; deeper ones give their path
    // below it.
    EXPECT_EQ(entries[1], (nlohmann::json{{"dir", ""}, {"name", "shot.0001"}}));
    EXPECT_EQ(entries[2]["dir"], "shot.0001");
    // Merged with the parent's a.0001 and a.0002, this would read "1-4".
    EXPECT_EQ(entries[2]["frames"], "3-4");
    EXPECT_EQ(entries[3], (nlohmann::json{{"dir", "shot.0001"}, {"name", "notes.txt"}}));
}

TEST_F(ZavutilSequencesTest, RefusesOptionsThatDoNotGoWithSequences) {
    // The first case has a rate without --sequences, the second --drop without a rate, and the
    // last a rate of 0. The type is written on the first list because the element type of the
    // range is deduced from it; bare braces alone would not compile.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"ls", media, "frames", "--rate", "24"},
          {"ls", media, "frames", "-S", "--drop"},
          {"ls", media, "frames", "-S", "--count"},
          {"ls", media, "frames", "-S", "--dates"},
          {"ls", media, "frames", "-S", "-0"},
          {"ls", media, "frames", "-S", "-l"},
          {"ls", media, "frames", "-S", "--rate", "0"}}) {
        SCOPED_TRACE(zavtest::joined(arguments));
        zavtest::expectUsageError(zavutil(arguments));
    }
    // With valid options a missing directory is a failure of the command, not a usage error.
    zavtest::expectFailure(zavutil({"ls", media, "missing", "-S"}), "ZAV_E_DIRNOTFOUND", "missing");
}

} // namespace
