// SPDX-License-Identifier: Apache-2.0
// Tests of the C interface's image sequences: groups of a listing's names with their texts and frames, frame
// range text both ways, missing frames and a range's timecode, the caller's buffers and freed handles.
#include "ZAVSequence.h"
#include "ZAVUtilLibC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a code into its name so that a failed comparison reads as text. zav_result_name gives null
// for a code it has no name for, and a std::string may not be built from null, so such a code
// becomes "unnamed" and its number; two different unnamed codes still compare unequal.
std::string codeName(std::int32_t code) {
    const char* name = zav_result_name(code);
    return name != nullptr ? name : "unnamed " + std::to_string(code);
}

// Names are compared rather than numbers. The ASSERT form returns from the enclosing function on
// failure, so it fits only functions that return void; groupsOf returns a value and uses the
// EXPECT form.
#define EXPECT_CODE(expected, call) EXPECT_EQ(codeName(expected), codeName(call))
#define ASSERT_CODE(expected, call) ASSERT_EQ(codeName(expected), codeName(call))

/// A group as text: "count pattern [frames] prefix|suffix|padding first..last missing" or "=name".
std::string describe(const zav_sequence& group) {
    if (group.is_sequence == 0) {
        return std::string("=") + group.name;
    }
    return std::to_string(group.count) + " " + group.pattern + " [" + group.frames + "] " + group.prefix + "|" +
           group.suffix + "|" + std::to_string(group.padding) + " " + std::to_string(group.first) + ".." +
           std::to_string(group.last) + " " + std::to_string(group.missing);
}

/// The groups of `names` as text, through zav_sequences_group and zav_sequences_entries.
std::vector<std::string> groupsOf(const std::vector<const char*>& names) {
    zav_sequences* sequences = nullptr;
    EXPECT_CODE(ZAV_RESULT_OK, zav_sequences_group(names.data(), names.size(), &sequences));
    std::size_t count = 0;
    EXPECT_CODE(ZAV_RESULT_OK, zav_sequences_count(sequences, &count));
    // One element more than the count, so that groups[0] exists for its struct_size even when
    // there are no names, and the call is offered more room than it should fill.
    std::vector<zav_sequence> groups(count + 1);
    // The size in the first element stands for the whole array; the other elements need none.
    groups[0].struct_size = sizeof(zav_sequence);
    std::size_t written = 0;
    EXPECT_CODE(ZAV_RESULT_OK, zav_sequences_entries(sequences, 0, groups.data(), groups.size(), &written));
    EXPECT_EQ(written, count);
    std::vector<std::string> described;
    for (std::size_t i = 0; i < written; ++i) {
        described.push_back(describe(groups[i]));
    }
    zav_sequences_free(sequences);
    return described;
}

// The four "bar" names form one group although their case differs, with the prefix and suffix of
// the first one given. "-001" is four characters with its sign, hence %04d. The range -1..3 holds
// five numbers and four are there, so one is missing. A percent sign is doubled in the pattern,
// which is a printf format, but not in the prefix. One numbered name alone is still a sequence,
// while "shot_0001_extra.exr" is a single file: its digits do not stand right before the
// extension.
TEST(CInterfaceSequencesTest, GroupsAListingsNamesWithTheirTexts) {
    // Names as a listing gives them: bytes on disk, a character that Windows refuses among them.
    EXPECT_EQ(groupsOf({"notes.txt", "bar.-001.exr", "BAR.0000.EXR", "bar.0001.exr", "bar.0003.exr", "a:b.01.dpx",
                        "a:b.02.dpx", "c\xE9.5.x", "pct%.1.exr", "shot_0001_extra.exr"}),
              (std::vector<std::string>{"=notes.txt", "4 bar.%04d.exr [-1-1,3] bar.|.exr|4 -1..3 1",
                                        "2 a:b.%02d.dpx [1-2] a:b.|.dpx|2 1..2 0", "1 c\xE9.%d.x [5] c\xE9.|.x|0 5..5 0",
                                        "1 pct%%.%d.exr [1] pct%.|.exr|0 1..1 0", "=shot_0001_extra.exr"}));
    EXPECT_TRUE(groupsOf({}).empty());
}

TEST(CInterfaceSequencesTest, HandsOutFramesAndEntriesIntoTheCallersRoom) {
    const char* names[] = {"f.0001.exr", "f.0005.exr", "f.0009.exr", "x.txt"};
    zav_sequences* sequences = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_sequences_group(names, 4, &sequences));
    // The sevens are marks: a refused call must leave them, while the count still tells the room
    // needed.
    std::int64_t frames[3] = {7, 7, 7};
    std::size_t count = 0;
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_sequences_frames(sequences, 0, frames, 2, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(frames[0], 7) << "untouched";
    EXPECT_CODE(ZAV_RESULT_OK, zav_sequences_frames(sequences, 0, frames, 3, &count));
    EXPECT_EQ((std::vector<std::int64_t>(frames, frames + 3)), (std::vector<std::int64_t>{1, 5, 9}));
    EXPECT_CODE(ZAV_RESULT_OK, zav_sequences_frames(sequences, 1, nullptr, 0, &count));
    EXPECT_EQ(count, 0u) << "a single file has no frames";
    // There are two groups, the "f" sequence and "x.txt", so index 2 is past the end.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_frames(sequences, 2, frames, 3, &count));

    // An element of a newer, larger header: filled as far as this library knows it, the rest zeroed.
    struct Larger {
        zav_sequence known;
        std::uint64_t later;
    } larger[2];
    // Filled with a pattern, so that the zeros found in the later field can only come from the
    // call.
    std::memset(larger, 0xA5, sizeof larger);
    larger[0].known.struct_size = sizeof(Larger);
    std::size_t written = 0;
    ASSERT_CODE(ZAV_RESULT_OK, zav_sequences_entries(sequences, 0, &larger[0].known, 2, &written));
    ASSERT_EQ(written, 2u);
    // Frames 1, 5 and 9 lie four apart, which the text gives as one range with a step.
    EXPECT_STREQ(larger[0].known.frames, "1-9x4");
    EXPECT_EQ(larger[0].later, 0u);
    EXPECT_EQ(larger[1].known.struct_size, sizeof(Larger));
    EXPECT_STREQ(larger[1].known.name, "x.txt");
    EXPECT_STREQ(larger[1].known.pattern, "");
    // A start equal to the number of groups succeeds with nothing written, so a batch loop can end
    // on an empty answer; one further is an error.
    EXPECT_CODE(ZAV_RESULT_OK, zav_sequences_entries(sequences, 2, &larger[0].known, 2, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_entries(sequences, 3, &larger[0].known, 2, &written));

    zav_sequences_free(sequences);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_count(sequences, &count)) << "a freed handle";
    zav_sequences_free(sequences);
    zav_sequences_free(nullptr);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_count(nullptr, &count));
    // A single null among the names refuses the whole call.
    const char* withNull[] = {"a.1", nullptr};
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_group(withNull, 2, &sequences));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_group(nullptr, 1, &sequences));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_sequences_group(names, 4, nullptr));
}

TEST(CInterfaceSequencesTest, RangeTextGoesBothWaysAsTheCppOne) {
    // The text takes runs from the left: -3 to -1 by one, then 1, 5, 9, 13 by four. The step run
    // keeps 13, so the next run is only 14-15. The last frame is 2^32, past 32 bits.
    const std::vector<std::int64_t> frames = {-3, -2, -1, 1, 5, 9, 13, 14, 15, 4294967296};
    std::string cpp;
    ASSERT_EQ(UTIL::FormatFrameRange(frames, cpp), 0);
    char text[64];
    std::size_t needed = 0;
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_range_text_from_frames(frames.data(), frames.size(), text, 4, &needed));
    // The size needed includes the terminating NUL.
    EXPECT_EQ(needed, cpp.size() + 1);
    ASSERT_CODE(ZAV_RESULT_OK, zav_range_text_from_frames(frames.data(), frames.size(), text, sizeof text, &needed));
    EXPECT_EQ(text, cpp);
    EXPECT_EQ(cpp, "-3--1,1-13x4,14-15,4294967296");

    std::int64_t back[16];
    std::size_t count = 0;
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_frames_from_range_text(text, back, 3, &count));
    EXPECT_EQ(count, frames.size());
    ASSERT_CODE(ZAV_RESULT_OK, zav_frames_from_range_text(text, back, 16, &count));
    EXPECT_EQ(std::vector<std::int64_t>(back, back + count), frames);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_frames_from_range_text("1-5x0", back, 16, &count));
    // This range would hold 16777217 frames. The answer is not the one for a small buffer, so the
    // range itself is refused.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_frames_from_range_text("0-16777216", back, 16, &count));
    const std::int64_t unordered[] = {2, 1};
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_range_text_from_frames(unordered, 2, text, sizeof text, &needed));

    std::uint64_t missing = 0;
    ASSERT_CODE(ZAV_RESULT_OK,
                zav_missing_text_from_frames(frames.data(), frames.size(), text, sizeof text, &needed, &missing));
    EXPECT_STREQ(text, "0,2-4,6-8,10-12,16-4294967295");
    // The last gap has 4294967280 frames, frame 0 adds one and the three gaps of the step run
    // three each: 4294967290, which still fits 32 bits, so the unsigned sum does not wrap.
    EXPECT_EQ(missing, (4294967295u - 16 + 1) + 1 + 3 * 3);
}

TEST(CInterfaceSequencesTest, GivesARangesTimecode) {
    zav_range_timecode timecode{};
    timecode.struct_size = sizeof timecode;
    // Frame 1799 is 59 * 30 + 29. The next one starts a minute, where drop frame leaves out the
    // labels 00 and 01, so it reads ;02. The duration counts both ends: two frames.
    ASSERT_CODE(ZAV_RESULT_OK, zav_range_timecode_of_frames(1799, 1800, 30, 1, &timecode));
    EXPECT_STREQ(timecode.first, "00:00:59;29");
    EXPECT_STREQ(timecode.last, "00:01:00;02");
    EXPECT_STREQ(timecode.duration, "00:00:00;02");
    EXPECT_EQ(timecode.duration_frames, 2);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_range_timecode_of_frames(-1, 5, 24, 0, &timecode));
    EXPECT_STREQ(timecode.first, "00:00:59;29") << "untouched";
    // One byte less than the struct is refused, whereas a larger size is how a newer header shows
    // itself.
    timecode.struct_size = sizeof timecode - 1;
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_range_timecode_of_frames(0, 5, 24, 0, &timecode));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_range_timecode_of_frames(0, 5, 24, 0, nullptr));
}

} // namespace
