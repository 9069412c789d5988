// SPDX-License-Identifier: Apache-2.0
// Image sequences when an allocation fails: the grouping and the range text give E_OUTOFMEMORY, keep what
// they held, leak nothing, and a call made again gives the whole result.
#include "FailingAllocator.h"
#include "ZAVResult.h"
#include "ZAVSequence.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace alloc = zavtest::alloc;

using UTIL::ZAVName16;

// The names cover different ways of grouping: a single file, two spellings that differ in case, a
// suffix that stays apart, an unpadded number listed before the padded one it joins, and a
// negative frame.
const std::vector<std::string> kNames = {"a.txt", "bar.0001.exr", "BAR.0002.EXR", "bar.0001.jpg", "bar.1000.exr",
                                         "big.1000", "big.0999", "x.-5"};

std::string describe(const std::vector<UTIL::ZAVSequenceGroup>& groups) {
    std::string out;
    for (const UTIL::ZAVSequenceGroup& group : groups) {
        // Each 16-bit unit is narrowed to a char, which loses nothing for the ASCII names above.
        out += std::string(group.name.begin(), group.name.end()) + "/" + std::to_string(group.padding);
        for (std::int64_t frame : group.frames) {
            out += " " + std::to_string(frame);
        }
        out += ";";
    }
    return out;
}

/// Runs `call`; an allocation that fails in it must come out as E_OUTOFMEMORY, after which the allocations
/// are no longer failed and `call` runs again.
template <class Call>
void retried(Call&& call) {
    try {
        call();
    } catch (std::int32_t code) {
        EXPECT_EQ(code, E_OUTOFMEMORY);
        // An E_OUTOFMEMORY counts only when an allocation was really made to fail.
        EXPECT_TRUE(alloc::failed());
        alloc::disarm();
        // This second call runs inside the handler, so anything it throws leaves the helper and is
        // not caught here.
        call();
    } catch (const std::bad_alloc&) {
        // Disarming comes first because the failure message allocates too.
        alloc::disarm();
        ADD_FAILURE() << "std::bad_alloc came out of the library";
    }
}

TEST(ZAVSequenceAllocTest, GroupingGivesTheFailureAndKeepsWhatItHeld) {
    std::vector<ZAVName16> names;
    for (const std::string& name : kNames) {
        names.emplace_back(name.begin(), name.end());
    }
    UTIL::ZAVSequenceGrouper reference;
    for (const ZAVName16& name : names) {
        reference.Add(name.data(), name.size());
    }
    const std::string expected = describe(reference.Finish());
    const std::uint32_t points = alloc::sweep("grouping", [&] {
        // The optional lets the constructor run inside retried() and the grouper live on after
        // that call. Each run of the sweep starts with a new one.
        std::optional<UTIL::ZAVSequenceGrouper> grouper;
        retried([&] { grouper.emplace(); });
        for (const ZAVName16& name : names) {
            // Repeating a failed Add is correct only if the first try left nothing behind; a name
            // taken by halves would make the result differ from the expected text.
            retried([&] { grouper->Add(name.data(), name.size()); });
        }
        std::vector<UTIL::ZAVSequenceGroup> groups;
        retried([&] { groups = grouper->Finish(); });
        alloc::disarm();
        const std::string result = describe(groups);
        EXPECT_EQ(result, expected);
    });
    // Without this check the test would also pass if the sweep met no allocations at all.
    EXPECT_GT(points, 10u);
}

TEST(ZAVSequenceAllocTest, RangeTextGivesTheFailureAndLeavesItsOutputAlone) {
    const std::vector<std::int64_t> frames = {1, 5, 9, 13, 14, 15, 1000};
    alloc::sweep("FormatFrameRange", [&] {
        std::string text = "old";
        const std::int32_t code = UTIL::FormatFrameRange(frames, text);
        alloc::disarm();
        // Two outcomes are allowed: the whole text, or E_OUTOFMEMORY with the old one. A partly
        // written text fails, and so does another code.
        EXPECT_TRUE(code == S_OK ? text == "1-13x4,14-15,1000" : code == E_OUTOFMEMORY && text == "old") << text;
    });
    alloc::sweep("ParseFrameRange", [&] {
        std::vector<std::int64_t> back = {42};
        const std::int32_t code = UTIL::ParseFrameRange("1-13x4,14-15,1000", back);
        alloc::disarm();
        EXPECT_TRUE(code == S_OK ? back == frames : code == E_OUTOFMEMORY && back == std::vector<std::int64_t>{42});
    });
    alloc::sweep("FormatMissingFrames", [&] {
        std::string text = "old";
        std::uint64_t count = 7;
        const std::int32_t code = UTIL::FormatMissingFrames(frames, text, &count);
        alloc::disarm();
        // Text and count must change together or not at all. The count is 3 + 3 + 3 + 984 = 993,
        // as 16-999 holds 984 frames.
        EXPECT_TRUE(code == S_OK ? text == "2-4,6-8,10-12,16-999" && count == 993
                                 : code == E_OUTOFMEMORY && text == "old" && count == 7)
            << text;
    });
}

} // namespace
