// SPDX-License-Identifier: Apache-2.0
// The grouping of a listing's names into sequences and single files: the trade's usual directories.
#include "ZAVResult.h"
#include "ZAVSequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using UTIL::ZAVName16;
using UTIL::ZAVSequenceGroup;

// Widens each char to one unit without decoding, so it suits ASCII names; the tests that need
// other units spell them out as numbers.
ZAVName16 units(const std::string& ascii) {
    return ZAVName16(ascii.begin(), ascii.end());
}

/// A group as text: "prefix|padding|suffix frames" for a sequence, "=name" for a single file; units above
/// 0x7F as \uXXXX.
std::string describe(const ZAVSequenceGroup& group) {
    const auto text = [](const ZAVName16& name) {
        std::string out;
        for (unsigned short unit : name) {
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else {
                // The escape takes six characters and the final null, and a 16-bit unit never
                // needs more than four hex digits.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", unit);
                out += escape;
            }
        }
        return out;
    };
    // A single file has no number split off, so its whole name is shown.
    if (!group.isSequence) {
        return "=" + text(group.name);
    }
    // Padding 0 stands for unpadded numbers. An empty suffix still leaves its bar, as in "big.|4|
    // 999,1000".
    std::string out = text(group.prefix) + "|" + std::to_string(group.padding) + "|" + text(group.suffix);
    for (std::size_t i = 0; i < group.frames.size(); ++i) {
        out += (i == 0 ? " " : ",") + std::to_string(group.frames[i]);
    }
    return out;
}

// Uses a new grouper for each list and adds the names in the order given, because that order
// decides the place and the spelling of the groups.
std::vector<std::string> groupsOf(const std::vector<ZAVName16>& names) {
    UTIL::ZAVSequenceGrouper grouper;
    for (const ZAVName16& name : names) {
        grouper.Add(name.data(), name.size());
    }
    std::vector<std::string> described;
    for (const ZAVSequenceGroup& group : grouper.Finish()) {
        described.push_back(describe(group));
    }
    return described;
}

std::vector<std::string> groupsOf(const std::vector<std::string>& names) {
    std::vector<ZAVName16> list;
    for (const std::string& name : names) {
        list.push_back(units(name));
    }
    return groupsOf(list);
}

TEST(ZAVSequenceGrouperTest, FindsTheFrameNumberOfAName) {
    const struct {
        const char* name;
        bool found;
        // The units before the number. A minus sign that belongs to the number is not among them:
        // "bar.-001.exr" has a prefix of 4, but in "a-5.exr" the sign is part of the prefix, which
        // is 2 long.
        std::size_t prefixLength;
        // Counts the sign and the leading zeros, so the suffix starts at prefixLength + width.
        // "-001" is 4 wide.
        std::size_t width;
        // Leading zeros do not count towards the 64-bit range: 26 digits that spell 42 are
        // accepted, while 9223372036854775808 is one too large.
        std::int64_t frame;
        // Says whether the digits begin with a zero, so 0001 is padded and 1000 is not.
        bool padded;
    } cases[] = {
        {"shot010.0001.exr", true, 8, 4, 1, true},        // the last run before a period
        {"file.5.a.ext", true, 5, 1, 5, false},           // the rest is the suffix
        {"foo_0001_extra.exr", false, 0, 0, 0, false},    // "_" after the digits: no frame
        {"big.1000", true, 4, 4, 1000, false},            // digits that end the name
        {"bar.-001.exr", true, 4, 4, -1, true},           // a sign after a period
        {"bar_-12.exr", true, 4, 3, -12, false},          // after an underscore
        {"-5.exr", true, 0, 2, -5, false},                // at the name's start
        {"a-5.exr", true, 2, 1, 5, false},                // after a letter the "-" is the prefix's
        {"a--5.exr", true, 3, 1, 5, false},               // and after another "-"
        {"x.0", true, 2, 1, 0, true},                     // a lone zero is padded to one digit
        {"x.-0", true, 2, 2, 0, true},
        {"noframe.exr", false, 0, 0, 0, false},
        {"v2", true, 1, 1, 2, false},
        {"", false, 0, 0, 0, false},
        {"12345", true, 0, 5, 12345, false},
        {"a.9223372036854775807", true, 2, 19, INT64_MAX, false},
        {"a.-9223372036854775808", true, 2, 20, INT64_MIN, false},
        {"a.9223372036854775808", false, 0, 0, 0, false}, // past the signed 64-bit range: a single file
        {"a.00000000000000000000000042.exr", true, 2, 26, 42, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ZAVName16 name = units(row.name);
        // No row expects 99, which makes a write on failure visible.
        UTIL::ZAVFrameNumber number{99, 99, 99, false};
        ASSERT_EQ(UTIL::ParseFrameNumber(name.data(), name.size(), &number), row.found);
        if (row.found) {
            EXPECT_EQ(number.prefixLength, row.prefixLength);
            EXPECT_EQ(number.width, row.width);
            EXPECT_EQ(number.frame, row.frame);
            EXPECT_EQ(number.padded, row.padded);
        } else {
            EXPECT_EQ(number.prefixLength, 99u) << "nothing written";
        }
    }
}

TEST(ZAVSequenceGrouperTest, GroupsGapsStepsAndSingleFilesInTheListingsOrder) {
    // The uneven steps of step1 do not split it: names belong together by prefix, suffix and
    // padding, whatever the gaps. A numbered name on its own, like zz.0001.exr, is still a
    // sequence, of one frame.
    EXPECT_EQ(groupsOf(std::vector<std::string>{"notes.txt", "step1.0001.exr", "step1.0005.exr",
                                                "step1.0009.exr", "step1.0013.exr", "step1.0014.exr",
                                                "step1.0015.exr", "step1.0016.exr", "step1.0017.exr",
                                                "take.wav", "zz.0001.exr"}),
              (std::vector<std::string>{"=notes.txt", "step1.|4|.exr 1,5,9,13,14,15,16,17", "=take.wav",
                                        "zz.|4|.exr 1"}));
}

TEST(ZAVSequenceGrouperTest, SplitsByPaddingAndJoinsUnpaddedNumbersThatFillAWidth) {
    const struct {
        const char* what;
        // The order matters. Late.1000.exr comes before the padded name that it joins, so its
        // group cannot be settled until the later names are known.
        std::vector<std::string> names;
        // Frames come out ascending and not as listed: bar.-123 is added last and leads its group.
        // "seq.10" is two units wide and joins "seq.01", while "seq.1" fills no padded width and
        // goes to the group with padding 0.
        std::vector<std::string> groups;
    } cases[] = {
        {"a number without a leading zero that fills the width joins the padded ones",
         {"big.0999", "big.1000", "big.1001", "big.1002", "big.1003"},
         {"big.|4| 999,1000,1001,1002,1003"}},
        {"the width counts the minus sign",
         {"bar.-001", "bar.0000", "bar.0001", "bar.-123"},
         {"bar.|4| -123,-1,0,1"}},
        {"three paddings: 2, 4 and unpadded; two-digit unpadded numbers fill width 2",
         {"seq.0000", "seq.0001", "seq.0005", "seq.01", "seq.02", "seq.05", "seq.1", "seq.10", "seq.12", "seq.2",
          "seq.9"},
         {"seq.|4| 0,1,5", "seq.|2| 1,2,5,10,12", "seq.|0| 1,2,9"}},
        {"unpadded numbers of every width are one sequence when no padded one fits",
         {"u.1", "u.10", "u.100", "u.2"},
         {"u.|0| 1,2,10,100"}},
        {"an unpadded number listed before its padded sequence gives the group its spelling and place",
         {"Late.1000.exr", "early.txt", "late.0999.exr"},
         {"Late.|4|.exr 999,1000", "=early.txt"}},
        {"a number that is too wide for every padded sequence stays unpadded",
         {"w.0001", "w.10000"},
         {"w.|4| 1", "w.|0| 10000"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(groupsOf(row.names), row.groups);
    }
}

TEST(ZAVSequenceGrouperTest, ComparesPrefixAndSuffixInAnyCaseAndKeepsOtherSuffixesApart) {
    // Windows' order of the names; one case of each name may also sit on a case-sensitive disk.
    EXPECT_EQ(groupsOf(std::vector<std::string>{"FOO.0001.EXR", "foo.0001.exr", "foo.0001.jpg", "foo.0002.exr",
                                                "Foo.0002.JPG", "foo.0003.Exr", "foo_0001.exr"}),
              (std::vector<std::string>{"FOO.|4|.EXR 1,2,3", "foo.|4|.jpg 1,2", "foo_|4|.exr 1"}));
    // Case mapping beyond ASCII, as Windows' upper-case table has it; the sharp s has no single-unit upper case.
    EXPECT_EQ(groupsOf(std::vector<ZAVName16>{{0x00E9, '.', '1'}, {0x00C9, '.', '2'}, {0x00DF, '.', '1'},
                                              {'S', 'S', '.', '2'}}),
              (std::vector<std::string>{"\\u00E9.|0| 1,2", "\\u00DF.|0| 1", "SS.|0| 2"}));
}

TEST(ZAVSequenceGrouperTest, KeepsFramesPastThe32BitRangeAndNegativeFrames) {
    // Ten units with the sign: the ten-digit numbers fill that width.
    EXPECT_EQ(groupsOf(std::vector<std::string>{"deep.-000000002.dpx", "deep.2147483647.dpx",
                                                "deep.2147483648.dpx", "deep.4294967296.dpx",
                                                "deep.9223372036854775807.dpx", "huge.99999999999999999999.dpx"}),
              (std::vector<std::string>{"deep.|10|.dpx -2,2147483647,2147483648,4294967296",
                                        "deep.|0|.dpx 9223372036854775807", "=huge.99999999999999999999.dpx"}));
}

TEST(ZAVSequenceGrouperTest, TakesMappedCharactersAndUndecodedBytesAsPartsOfTheName) {
    const unsigned short colon = 0xF03A;      // ':' that Windows refuses, as the listing gives it
    const unsigned short finalDot = 0xF02E;   // a name's final period
    const unsigned short byte = 0xDCE9;       // the byte 0xE9 that is not UTF-8
    // The mapped colon is an ordinary part of the prefix and keeps its names apart from "a.01".
    // The mapped final period does not act as a real one: the digits in front of it neither end
    // the name nor stand before a period, so that name is a single file.
    EXPECT_EQ(groupsOf(std::vector<ZAVName16>{{'a', colon, '.', '0', '1'},
                                              {'a', colon, '.', '0', '2'},
                                              {'a', '.', '0', '1'},
                                              {'c', byte, '.', '5', '.', 'x'},
                                              {'c', byte, '.', '6', '.', 'x'},
                                              {'e', '.', '0', '1', finalDot}}),
              (std::vector<std::string>{"a\\uF03A.|2| 1,2", "a.|2| 1", "c\\uDCE9.|0|.x 5,6",
                                        "=e.01\\uF02E"}));
}

TEST(ZAVSequenceGrouperTest, ListsADirectoryOfSingleFilesAsItCame) {
    // None of these has a frame number: the digits of b_01_c.exr are followed by "_", and the "-"
    // of z-.exr has no digits. The empty name is listed like the others.
    const std::vector<std::string> names = {"", "a.txt", "b_01_c.exr", "readme", "z-.exr"};
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back("=" + name);
    }
    EXPECT_EQ(groupsOf(names), expected);
}

TEST(ZAVSequenceGrouperTest, KeepsAnEntryAddedAsSingleOutOfTheSequencesInItsPlace) {
    UTIL::ZAVSequenceGrouper grouper;
    for (const char* name : {"a.0001.exr", "a.0002.exr", "shot.0003", "a.0003.exr"}) {
        const ZAVName16 units(name, name + std::char_traits<char>::length(name));
        // Passed to Add, this name would become a sequence with frame 3; AddSingle keeps it whole.
        if (std::string(name) == "shot.0003") {
            grouper.AddSingle(units.data(), units.size()); // a directory, say
        } else {
            grouper.Add(units.data(), units.size());
        }
    }
    std::vector<std::string> described;
    for (const ZAVSequenceGroup& group : grouper.Finish()) {
        described.push_back(describe(group));
    }
    // a.0003.exr comes after the single entry but joins the group that a.0001.exr opened, so the
    // single entry stays second.
    EXPECT_EQ(described, (std::vector<std::string>{"a.|4|.exr 1,2,3", "=shot.0003"}));
}

TEST(ZAVSequenceGrouperTest, StartsAgainAfterFinishAndRefusesANullNameWithALength) {
    UTIL::ZAVSequenceGrouper grouper;
    const ZAVName16 name = units("a.1");
    grouper.Add(name.data(), name.size());
    EXPECT_EQ(grouper.Finish().size(), 1u);
    // The first Finish handed over the groups and emptied the grouper.
    EXPECT_TRUE(grouper.Finish().empty());
    // Errors arrive as a thrown std::int32_t and not as a return value, so reaching the line after
    // the call is itself a failure.
    try {
        grouper.Add(nullptr, 3);
        ADD_FAILURE() << "a null name with a length was taken";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, E_INVALIDARG);
    }
    try {
        grouper.AddSingle(nullptr, 1);
        ADD_FAILURE() << "a null name with a length was taken as a single";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, E_INVALIDARG);
    }
    // A null pointer with length 0 is a valid empty name.
    grouper.Add(nullptr, 0);
    const auto groups = grouper.Finish();
    // Exactly one group shows that the two refused calls left nothing in the grouper and that it
    // can still be used after them.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0].isSequence);
    EXPECT_TRUE(groups[0].name.empty());
}

} // namespace
