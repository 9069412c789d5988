// SPDX-License-Identifier: Apache-2.0
// Tests of the listing's sort by keys against the comparison it stands for (compareNames), on names made to
// meet at every level of its keys: shared prefixes of 7, 8, 9 and 16 units, names that differ only in
// case, one name the prefix of another, and units beyond ASCII whose upper case moves them.
#include "platform/ZAVNamePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

namespace fs = UTIL::fs;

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
    std::vector<fs::Text16> names(unique.begin(), unique.end());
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
