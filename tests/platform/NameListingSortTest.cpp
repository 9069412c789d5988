// SPDX-License-Identifier: Apache-2.0
// Tests of the listing's sort by keys against the comparison it stands for (compareNames), on names made to
// meet at every level of its keys: shared prefixes of 7, 8, 9 and 16 units, names that differ only in
// case, one name the prefix of another, and units beyond ASCII whose upper case moves them.
#include "platform/ZAVNamePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = UTIL::fs;

fs::Text16 ascii(const std::string& text) {
    return fs::Text16(text.begin(), text.end());
}

// Sorts `names` (shuffled) in a listing, each tagged by its length, and checks the order against
// compareNames position by position, each name with its tag.
void expectCollationOrder(std::vector<fs::Text16> names, std::mt19937& random) {
    std::shuffle(names.begin(), names.end(), random);
    fs::NameListing listing;
    for (const fs::Text16& name : names) {
        ASSERT_TRUE(listing.add(name, static_cast<unsigned char>(name.size() % 16)));
    }
    listing.sortByCollation();
    std::sort(names.begin(), names.end(), [](const fs::Text16& left, const fs::Text16& right) {
        return fs::compareNames(left.data(), left.size(), right.data(), right.size()) < 0;
    });
    ASSERT_EQ(listing.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::NameListing::Name name = listing.at(i);
        ASSERT_EQ(fs::Text16(name.units, name.units + name.size), names[i]) << "at " << i;
        EXPECT_EQ(name.type, names[i].size() % 16);
    }
}

TEST(NameListingSortTest, KeysGiveTheOrderOfCompareNames) {
    const unsigned short alphabet[] = {'a', 'A', 'b', 'B', '_', '0', '9', '.', 0xE9, 0xC9, 0x3C3, 0x3A3, 0xFF41, 0xD83D};
    std::mt19937 random(26);
    std::set<fs::Text16> unique;
    for (const std::size_t prefix : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{16}}) {
        const fs::Text16 shared(prefix, 'x');
        for (int i = 0; i < 400; ++i) {
            fs::Text16 name = shared;
            const std::size_t extra = 1 + random() % 12;
            for (std::size_t k = 0; k < extra; ++k) {
                name.push_back(alphabet[random() % std::size(alphabet)]);
            }
            unique.insert(name);
            unique.insert(name.substr(0, name.size() - 1 - random() % name.size() / 2));
        }
    }
    unique.erase(fs::Text16());
    expectCollationOrder(std::vector<fs::Text16>(unique.begin(), unique.end()), random);
}

TEST(NameListingSortTest, DirectoriesOfTheTradeSortAsCompareNames) {
    // The shapes that take the sort's other paths: long prefixes every name shares (one key for a whole
    // range), runs of names equal in upper case longer than a short run, names that end where the shared
    // prefix does, units whose high byte differs, ASCII beside the letters, and listings sorted one after
    // another on one thread.
    struct Case {
        const char* what;
        std::vector<fs::Text16> names;
    };
    std::vector<Case> cases;
    {
        Case frames{"frames of three sequences sharing 18 units", {}};
        for (int frame = 0; frame < 3000; ++frame) {
            frames.names.push_back(ascii("sh010_comp_v00" + std::to_string(1 + frame % 3) + ".00" +
                                         std::to_string(10000 + frame / 3) +
                                         (frame % 2 != 0 ? ".exr" : ".dpx")));
        }
        cases.push_back(frames);
    }
    {
        Case variants{"every case of two names, and their prefixes", {}};
        for (const std::string& word : {std::string("abcdefg"), std::string("abcdefghij")}) {
            for (unsigned mask = 0; mask < (1u << word.size()); ++mask) {
                std::string spelled = word;
                for (std::size_t i = 0; i < word.size(); ++i) {
                    if ((mask >> i & 1u) != 0) {
                        spelled[i] = static_cast<char>(spelled[i] - 'a' + 'A');
                    }
                }
                variants.names.push_back(ascii(spelled));
                variants.names.push_back(ascii(spelled.substr(0, 5 + mask % 3)));
            }
        }
        std::sort(variants.names.begin(), variants.names.end());
        variants.names.erase(std::unique(variants.names.begin(), variants.names.end()), variants.names.end());
        cases.push_back(variants);
    }
    {
        Case ends{"names that end where a long shared prefix does", {}};
        const std::string shared(21, 'x');
        ends.names.push_back(ascii(shared));
        for (int i = 0; i < 300; ++i) {
            ends.names.push_back(ascii(shared + std::to_string(i)));
            ends.names.push_back(ascii(shared + "X" + std::to_string(i)));
        }
        cases.push_back(ends);
    }
    {
        Case wide{"units whose high byte differs, past a shared prefix", {}};
        const unsigned short units[] = {'a',   'Z',    0xE9,   0x100,  0x101, 0x3C3,
                                        0x3A3, 0x4E00, 0xD83D, 0xFF41, 0xFF21};
        std::mt19937 pick(7);
        std::set<fs::Text16> unique;
        while (unique.size() < 2000) {
            fs::Text16 name = ascii("clip_");
            const std::size_t extra = 1 + pick() % 9;
            for (std::size_t k = 0; k < extra; ++k) {
                name.push_back(units[pick() % std::size(units)]);
            }
            unique.insert(name);
        }
        wide.names.assign(unique.begin(), unique.end());
        cases.push_back(wide);
    }
    {
        Case edges{"ASCII beside the letters, where upper case starts and ends", {}};
        const char units[] = {'@', 'A', 'Z', '[', '`', 'a', 'z', '{', '_', '~'};
        std::mt19937 pick(8);
        std::set<fs::Text16> unique;
        while (unique.size() < 1500) {
            fs::Text16 name;
            const std::size_t size = 4 + pick() % 7;
            for (std::size_t k = 0; k < size; ++k) {
                name.push_back(static_cast<unsigned char>(units[pick() % std::size(units)]));
            }
            unique.insert(name);
        }
        edges.names.assign(unique.begin(), unique.end());
        cases.push_back(edges);
    }
    std::mt19937 random(27);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        expectCollationOrder(row.names, random);
    }
    // The same thread again: smaller listings than the largest above, then one as large.
    for (std::size_t take : {std::size_t{100}, std::size_t{40}, cases[0].names.size()}) {
        SCOPED_TRACE("the first " + std::to_string(take) + " frames, sorted again");
        expectCollationOrder(std::vector<fs::Text16>(cases[0].names.begin(), cases[0].names.begin() + take),
                             random);
    }
}

TEST(NameListingSortTest, TheLongestNamesFitTheFirstBlock) {
    // A name on disk has up to 255 units; with its length unit and a value's two units it needs more than
    // the first block's 256, whether it comes first or after others.
    for (const std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        for (const bool values : {false, true}) {
            SCOPED_TRACE(std::to_string(before) + " names before, values " + std::to_string(values));
            fs::NameListing listing(values);
            for (std::size_t i = 0; i < before; ++i) {
                ASSERT_TRUE(
                    listing.add(fs::Text16(80, static_cast<unsigned short>('a' + i)).data(), 80, 1, 9));
            }
            const fs::Text16 longest(255, 'z');
            ASSERT_TRUE(listing.add(longest.data(), longest.size(), 2, 0x12345678));
            ASSERT_TRUE(listing.add(longest.data(), 254, 3, 7));
            listing.shrinkToFit();
            const fs::NameListing::Name last = listing.at(before);
            EXPECT_EQ(fs::Text16(last.units, last.units + last.size), longest);
            EXPECT_EQ(last.type, 2);
            EXPECT_EQ(last.value, values ? 0x12345678u : 0u);
            EXPECT_EQ(listing.at(before + 1).size, 254u);
        }
    }
}

TEST(NameListingSortTest, AGrowingListingKeepsEveryNameInPlace) {
    // Past several blocks: each name read back as it was added, before and after the storage is trimmed.
    fs::NameListing listing;
    for (int i = 0; i < 30000; ++i) {
        ASSERT_TRUE(listing.add(fs::Text16(static_cast<std::size_t>(1 + i % 40), static_cast<unsigned short>('a' + i % 26))));
    }
    listing.shrinkToFit();
    for (int i = 0; i < 30000; ++i) {
        const fs::NameListing::Name name = listing.at(static_cast<std::size_t>(i));
        ASSERT_EQ(name.size, static_cast<std::size_t>(1 + i % 40));
        ASSERT_EQ(name.units[name.size - 1], 'a' + i % 26);
    }
}

} // namespace
