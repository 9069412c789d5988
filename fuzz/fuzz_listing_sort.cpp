// SPDX-License-Identifier: Apache-2.0
// Fuzzes NameListing::sortByCollation: any names, sharing a prefix of any length, come out as a permutation
// of what went in, each in order after the one before by compareNames (the comparison the sort stands for).
#include "FuzzSupport.h"
#include "ZAVFileNameCodec.h"
#include "platform/ZAVNamePatterns.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

namespace fs = UTIL::fs;

// The units the input's small bytes stand for: ASCII on both sides of the letters, letters in both cases,
// units beyond ASCII whose upper case is another unit, units whose high byte differs, a surrogate.
constexpr unsigned short kAlphabet[] = {'@', 'A', 'Z',    '[',    '`',    'a',    'z',    '{',
                                        '.', '0', 0x00E9, 0x00C9, 0x03C3, 0x03A3, 0xFF41, 0xD83D};

} // namespace

// The first byte gives the length of a prefix that every name shares (its units from the next bytes), the
// rest is names separated by 0xFF; each name is also added with its case turned at one unit, so that names
// equal in upper case meet.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t prefixSize = std::min<std::size_t>(data[0] % 32, size - 1);
    fs::Text16 prefix;
    for (std::size_t i = 1; i <= prefixSize; ++i) {
        prefix.push_back(data[i] < 16 ? kAlphabet[data[i]] : data[i]);
    }
    std::vector<fs::Text16> names;
    fs::Text16 name = prefix;
    for (std::size_t i = 1 + prefixSize; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            if (!name.empty()) {
                names.push_back(name);
                const std::size_t turn = name.size() * 7 / 11;
                const unsigned short upper = zav::upcaseUnit(name[turn]);
                const auto flipped = static_cast<unsigned short>(name[turn] ^ 0x20);
                name[turn] = upper != name[turn] ? upper : (flipped != 0 ? flipped : name[turn]);
                names.push_back(name);
            }
            name = prefix;
            continue;
        }
        name.push_back(data[i] < 16 ? kAlphabet[data[i]] : data[i]);
    }
    fs::NameListing listing;
    for (const fs::Text16& each : names) {
        check(listing.add(each.data(), std::min(each.size(), fs::NameListing::kMaxNameUnits)));
    }
    listing.sortByCollation();
    check(listing.size() == names.size());
    std::vector<fs::Text16> sorted;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const fs::NameListing::Name at = listing.at(i);
        sorted.emplace_back(at.units, at.units + at.size);
        if (i > 0) {
            const fs::Text16& before = sorted[i - 1];
            check(fs::compareNames(before.data(), before.size(), at.units, at.size) <= 0);
        }
    }
    for (fs::Text16& each : names) {
        each.resize(std::min(each.size(), fs::NameListing::kMaxNameUnits));
    }
    std::sort(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    check(sorted == names);
    return 0;
}
