// SPDX-License-Identifier: Apache-2.0
// NameListing: the names of one directory read, held in blocks, and their sort into Windows' collation
// order (a radix sort on keys of upper-cased units made once a name); the comparison is compareNames.
#include "platform/ZAVNamePatterns.h"

#include "ZAVFileNameCodec.h"
#include "ZAVPerThread.h"

#include <algorithm>
#include <cstring>

namespace UTIL::fs {

namespace {

/// compareNames of two names equal in upper case in their first `from` units (both at least that long).
int compareNamesFrom(const unsigned short* left, std::size_t leftSize, const unsigned short* right,
                     std::size_t rightSize, std::size_t from) {
    const std::size_t common = std::min(leftSize, rightSize);
    for (std::size_t i = from; i < common; ++i) {
        if (left[i] != right[i]) {
            const unsigned short upperL = zav::upcaseUnit(left[i]);
            const unsigned short upperR = zav::upcaseUnit(right[i]);
            if (upperL != upperR) {
                return upperL < upperR ? -1 : 1;
            }
        }
    }
    if (leftSize != rightSize) {
        return leftSize < rightSize ? -1 : 1;
    }
    return compareNames(left, leftSize, right, rightSize); // equal in upper case: their own units decide
}

} // namespace

bool NameListing::add(const unsigned short* units, std::size_t size, unsigned char type, std::uint32_t value) {
    if (size > kMaxNameUnits) {
        return false;
    }
    const std::size_t needed = size + 1 + (_values ? 2 : 0);
    if (_blocks.empty() || _blocks.back().capacity - _blocks.back().used < needed) {
        if (_blocks.size() == (std::size_t{1} << (32 - kBlockBits))) {
            return false;
        }
        // Blocks grow from 256 units to the largest, so that a small listing holds little; the first holds
        // at least its name, which with its length and value may take more than 256.
        const std::size_t capacity =
            std::max(needed, _blocks.empty() ? 256 : std::min(kMaxBlockUnits, _blocks.back().capacity * 2));
        Block block;
        block.units.reset(new unsigned short[capacity]);
        block.capacity = capacity;
        _blocks.push_back(std::move(block));
    }
    Block& block = _blocks.back();
    const auto position = static_cast<std::uint32_t>(((_blocks.size() - 1) << kBlockBits) | block.used);
    _positions.push_back(position); // the one step that may fail, before the block changes
    unsigned short* head = block.units.get() + block.used;
    head[0] = static_cast<unsigned short>(size | (static_cast<unsigned>(type & 0xF) << 12));
    std::copy(units, units + size, head + 1);
    if (_values) {
        head[size + 1] = static_cast<unsigned short>(value & 0xFFFF);
        head[size + 2] = static_cast<unsigned short>(value >> 16);
    }
    block.used += needed;
    _units += size;
    return true;
}

void NameListing::shrinkToFit() {
    if (!_blocks.empty() && _blocks.back().used != _blocks.back().capacity) {
        Block& last = _blocks.back();
        std::unique_ptr<unsigned short[]> exact(new unsigned short[last.used]);
        std::copy(last.units.get(), last.units.get() + last.used, exact.get());
        last.units = std::move(exact);
        last.capacity = last.used;
    }
    if (_positions.capacity() != _positions.size()) {
        std::vector<std::uint32_t>(_positions.begin(), _positions.end()).swap(_positions);
    }
    if (_blocks.capacity() != _blocks.size()) {
        std::vector<Block> blocks;
        blocks.reserve(_blocks.size());
        for (Block& block : _blocks) {
            blocks.push_back(std::move(block)); // moves of owners, which cannot fail
        }
        _blocks.swap(blocks);
    }
}

std::size_t NameListing::memoryBytes() const {
    std::size_t bytes = _positions.capacity() * sizeof(std::uint32_t) + _blocks.capacity() * sizeof(Block);
    for (const Block& block : _blocks) {
        bytes += block.capacity * sizeof(unsigned short);
    }
    return bytes;
}

namespace {

/// Asks for the memory at `address` ahead of its use, where the compiler can.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

/// Runs of at most this many names are ordered by insertion on their next key: below it a radix pass costs
/// more than the comparisons it saves.
constexpr std::size_t kSmallRun = 32;

/// Whether the lowest byte of a word comes first in memory.
inline bool isLittleEndian() {
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

/// The units of a name that a key holds.
constexpr std::size_t kUnitsPerKey = 4;

/// The key of `name` at its unit `first`: the upper case of that unit and the three after it, the first in
/// the highest bits, zero past the name's end (no unit of a name is zero, so a shorter name sorts first).
inline std::uint64_t keyOf(const NameListing::Name& name, std::size_t first) {
    if (first + kUnitsPerKey <= name.size) {
        // Four units of ASCII, the common case, upper-cased together: the units read as one word (the first
        // in the lowest bits on this machine or the highest), each lane of 'a' to 'z' less 0x20.
        std::uint64_t lanes = 0;
        std::memcpy(&lanes, name.units + first, sizeof lanes);
        if ((lanes & 0xFF80FF80FF80FF80u) == 0) {
            const std::uint64_t fromA = lanes + 0x001F001F001F001Fu; // bit 7 of a lane set from 'a' on
            const std::uint64_t pastZ = lanes + 0x0005000500050005u; // bit 7 set past 'z'
            lanes -= ((fromA & ~pastZ) & 0x0080008000800080u) >> 2;
            if (isLittleEndian()) {
                lanes = (lanes << 48) | ((lanes & 0xFFFF0000u) << 16) | ((lanes >> 16) & 0xFFFF0000u) |
                        (lanes >> 48);
            }
            return lanes;
        }
    }
    std::uint64_t word = 0;
    const std::size_t last = std::min(name.size, first + kUnitsPerKey);
    for (std::size_t at = first; at < last; ++at) {
        word |= static_cast<std::uint64_t>(zav::upcaseUnit(name.units[at]))
                << (16 * (kUnitsPerKey - 1 - (at - first)));
    }
    return word;
}

/// The sort's working arrays: two of keys and one of positions, each of `capacity` entries.
struct SortScratch {
    std::unique_ptr<std::uint64_t[]> words;
    std::unique_ptr<std::uint64_t[]> spareWords;
    std::unique_ptr<std::uint32_t[]> sparePositions;
    std::size_t capacity = 0;
};

/// The most names whose working arrays (20 bytes a name) a thread keeps between sorts: 2.5 MiB.
constexpr std::size_t kKeptScratchNames = std::size_t{1} << 17;

/// Orders `count` keys (`words`, each moved with its `positions` entry) by a least-significant-digit radix
/// sort on their bytes, through the spare arrays of the same size. Only the bytes set in `varying` (the
/// bits in which some keys differ) take a pass: for names of ASCII and Latin-1 the high byte of each unit
/// is the same in every key, and so are the units of a prefix that the names share.
void radixSortKeys(std::uint64_t* words, std::uint32_t* positions, std::size_t count,
                   std::uint64_t* spareWords, std::uint32_t* sparePositions, std::uint64_t varying) {
    unsigned shifts[8];
    unsigned digits = 0;
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xFF) != 0) {
            shifts[digits++] = shift;
        }
    }
    std::uint32_t counts[8][256];
    for (unsigned digit = 0; digit < digits; ++digit) {
        std::fill(std::begin(counts[digit]), std::end(counts[digit]), 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t word = words[i];
        for (unsigned digit = 0; digit < digits; ++digit) {
            ++counts[digit][(word >> shifts[digit]) & 0xFF];
        }
    }
    std::uint64_t* fromWords = words;
    std::uint32_t* fromPositions = positions;
    std::uint64_t* toWords = spareWords;
    std::uint32_t* toPositions = sparePositions;
    for (unsigned digit = 0; digit < digits; ++digit) {
        const unsigned shift = shifts[digit];
        std::uint32_t* const slots = counts[digit];
        std::uint32_t next = 0;
        for (unsigned value = 0; value < 256; ++value) {
            const std::uint32_t here = slots[value];
            slots[value] = next;
            next += here;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t word = fromWords[i];
            const std::uint32_t slot = slots[(word >> shift) & 0xFF]++;
            toWords[slot] = word;
            toPositions[slot] = fromPositions[i];
        }
        std::swap(fromWords, toWords);
        std::swap(fromPositions, toPositions);
    }
    if (fromWords != words) {
        std::copy(fromWords, fromWords + count, words);
        std::copy(fromPositions, fromPositions + count, positions);
    }
}

} // namespace

void NameListing::sortByCollation() {
    // Most-significant-key-first: the names are ordered by a key of their first four upper-cased units (one
    // 64-bit word, zero past the name's end, which no unit of a name is, so a shorter name sorts first), then
    // each run of names equal in it by the next four, and so on. Each level is a radix sort of (key,
    // position) pairs; a short run is ordered by insertion on its next key, and a run of names equal in
    // upper case to their end (they differ only in case) by compareNames. Where every name of a range has
    // the same key (a directory of frames shares a long prefix), the range goes on at the end of the prefix
    // all its names share, in one reading of them rather than one a key.
    const std::size_t count = _positions.size();
    std::uint32_t* const positions = _positions.data();
    // A short run of names equal in upper case in their first `from` units: ordered on the key of the next
    // four, by insertion, and names of equal keys by what follows them.
    const auto sortShortRun = [this, positions](std::size_t begin, std::size_t end, std::size_t from) {
        struct Keyed {
            std::uint64_t word;
            std::uint32_t position;
        };
        Keyed run[kSmallRun];
        const std::size_t size = end - begin;
        for (std::size_t i = 0; i < size; ++i) {
            run[i] = {keyOf(nameAt(positions[begin + i]), from), positions[begin + i]};
        }
        const auto before = [this, from](const Keyed& left, const Keyed& right) {
            if (left.word != right.word) {
                return left.word < right.word;
            }
            const Name l = nameAt(left.position);
            const Name r = nameAt(right.position);
            return compareNamesFrom(l.units, l.size, r.units, r.size, from + kUnitsPerKey) < 0;
        };
        for (std::size_t i = 1; i < size; ++i) {
            const Keyed moving = run[i];
            std::size_t at = i;
            for (; at > 0 && before(moving, run[at - 1]); --at) {
                run[at] = run[at - 1];
            }
            run[at] = moving;
        }
        for (std::size_t i = 0; i < size; ++i) {
            positions[begin + i] = run[i].position;
        }
    };
    if (count <= kSmallRun) {
        sortShortRun(0, count, 0);
        return;
    }
    // The working arrays are kept by the thread for its next sort when they are not large: a program that
    // lists directories one after another then takes no fresh pages from the system for each.
    ZAV_PER_THREAD(SortScratch, kept);
    SortScratch scratch = std::move(kept);
    if (scratch.capacity < count) {
        scratch = SortScratch();
        scratch.words.reset(new std::uint64_t[count]);
        scratch.spareWords.reset(new std::uint64_t[count]);
        scratch.sparePositions.reset(new std::uint32_t[count]);
        scratch.capacity = count;
    }
    std::uint64_t* const words = scratch.words.get();
    std::uint64_t* const spareWords = scratch.spareWords.get();
    std::uint32_t* const sparePositions = scratch.sparePositions.get();
    struct Range {
        std::size_t begin;
        std::size_t end;
        std::size_t first; ///< the unit of every name of the range where its key starts
    };
    // A run of names equal in upper case in their first `from` units, ordered by what follows.
    const auto sortRun = [this, positions](std::size_t begin, std::size_t end, std::size_t from) {
        std::sort(positions + begin, positions + end, [this, from](std::uint32_t left, std::uint32_t right) {
            const Name l = nameAt(left);
            const Name r = nameAt(right);
            return compareNamesFrom(l.units, l.size, r.units, r.size, from) < 0;
        });
    };
    std::vector<Range> pending{{0, count, 0}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        const std::size_t first = range.first;
        std::uint64_t anyBits = 0;
        std::uint64_t allBits = ~std::uint64_t{0};
        for (std::size_t i = range.begin; i < range.end; ++i) {
            // Below the first level the names are read out of the order they are stored in: each is asked
            // of memory some names ahead of its use.
            constexpr std::size_t kAhead = 16;
            if (i + kAhead < range.end) {
                prefetch(unitsAt(positions[i + kAhead]));
            }
            const std::uint64_t word = keyOf(nameAt(positions[i]), first);
            words[i] = word;
            anyBits |= word;
            allBits &= word;
        }
        if (anyBits == allBits) {
            // One key for every name of the range (more than one name: a range is never shorter).
            if ((anyBits & 0xFFFF) == 0) {
                sortRun(range.begin, range.end, first); // equal in upper case to their ends
            } else {
                pending.push_back(
                    {range.begin, range.end,
                     sharedPrefix(positions + range.begin, range.end - range.begin, first + kUnitsPerKey)});
            }
            continue;
        }
        radixSortKeys(words + range.begin, positions + range.begin, range.end - range.begin,
                      spareWords + range.begin, sparePositions + range.begin, anyBits ^ allBits);
        for (std::size_t run = range.begin; run < range.end;) {
            std::size_t runEnd = run + 1;
            while (runEnd < range.end && words[runEnd] == words[run]) {
                ++runEnd;
            }
            if (runEnd - run > 1) {
                // Equal keys end at the same unit: past this level when the last unit is zero.
                if ((words[run] & 0xFFFF) == 0) {
                    sortRun(run, runEnd, first + kUnitsPerKey);
                } else if (runEnd - run <= kSmallRun) {
                    sortShortRun(run, runEnd, first + kUnitsPerKey);
                } else {
                    pending.push_back({run, runEnd, first + kUnitsPerKey});
                }
            }
            run = runEnd;
        }
    }
    if (scratch.capacity <= kKeptScratchNames) {
        kept = std::move(scratch);
    }
}

std::size_t NameListing::sharedPrefix(const std::uint32_t* positions, std::size_t count,
                                      std::size_t known) const {
    const Name head = nameAt(positions[0]);
    std::size_t shared = head.size;
    for (std::size_t i = 1; i < count && shared > known; ++i) {
        constexpr std::size_t kAhead = 16;
        if (i + kAhead < count) {
            prefetch(unitsAt(positions[i + kAhead]));
        }
        const Name name = nameAt(positions[i]);
        const std::size_t limit = std::min(shared, name.size);
        std::size_t at = known;
        while (at < limit && (name.units[at] == head.units[at] ||
                              zav::upcaseUnit(name.units[at]) == zav::upcaseUnit(head.units[at]))) {
            ++at;
        }
        shared = at;
    }
    return std::max(shared, known);
}

} // namespace UTIL::fs
