// SPDX-License-Identifier: Apache-2.0
// ZAVNamePatterns: the wildcard patterns of a search (`*`, `?` and the DOS forms), matched as Windows does.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace UTIL::fs {

/// The longest name component Windows takes, in UTF-16 units; a longer pattern part fails with
/// kErrorFilenameTooLong before anything is matched.
inline constexpr std::size_t kMaxComponentUnits = 255;

/// Drops a pattern's trailing spaces and periods, as Windows does a path's, before its length is checked; a
/// wildcard pattern keeps one final period of them, since the period before the end means "no extension"
/// there (`*.`).
void trimPattern(Text16& mask);

/// The last part of a FindFirstFile pattern, compiled by Windows' rules: case-insensitive (upcaseUnit), `*`
/// any run, `?` one unit or none before a dot or the end, `*.*` every name, a `*` before a dot takes any
/// run but the name's last dot, a dot before `*`, `?` or the end also matches the end of the name (so `*.`
/// matches only names without a dot). The characters < > " act as the matching wildcards of the system, as
/// on Windows.
///
/// Matching runs the pattern's positions as a set of states over the name, one step per unit, without
/// recursion: its time is the name's length times the pattern's length in 64-bit words, its memory fixed
/// when the pattern is compiled.
class NamePattern {
public:
    /// Compiles `pattern` (no separators; a pattern text that holds none of * ? < > " matches one name).
    explicit NamePattern(const Text16& pattern);
    /// True when `name` matches.
    bool matches(const Text16& name) const;
    /// True when the pattern holds a wildcard; without one it names a single entry.
    bool hasWildcard() const { return _shape != Shape::Literal; }

private:
    /// The forms that are matched without the state set: every name, one name, a star and a tail.
    enum class Shape { Any, Literal, StarTail, General };
    /// The masks of the state set, each `_words` words long, at these indexes of `_masks`.
    enum Mask : std::size_t {
        kStarLoop,     ///< `*`: stays on any unit
        kDosStarLoop,  ///< DOS star: stays on any unit but the name's last dot
        kSkip,         ///< matches nothing anywhere (the stars)
        kSkipAtDot,    ///< matches nothing before a dot (and the DOS question mark)
        kSkipAtEnd,    ///< matches nothing at the end (and the DOS dot)
        kOnAnyButDot,  ///< advances on a unit that is not a dot (DOS question mark)
        kOnDot,        ///< advances on a dot (DOS dot)
        kMaskCount
    };
    bool matchesGeneral(const Text16& name) const;
    const std::uint64_t* mask(std::size_t which) const { return _masks.data() + which * _words; }

    std::vector<std::uint32_t> _tokens; // upper-cased units, or one of the wildcard tokens above 0xFFFF
    Shape _shape = Shape::General;
    std::size_t _words = 0;            // words of one state set: the tokens' positions and the end
    std::vector<std::uint64_t> _masks; // kMaskCount masks, then one per entry of _literals
    std::vector<unsigned short> _literals; // the distinct upper-cased units of the pattern, sorted
};

/// NTFS collation of names: the ordinal order of their units mapped through the upper-case table
/// (upcaseUnit). Names equal under it (they differ only in case) are ordered by their own units, so that an
/// order is total. Negative, zero or positive as `left` sorts before, with or after `right`.
int compareNames(const unsigned short* left, std::size_t leftSize, const unsigned short* right,
                 std::size_t rightSize);

/// The names of one directory listing held compactly: their units one after another in blocks that are
/// never moved (a growing listing copies nothing), each name after a unit that holds its length and a 4-bit
/// tag, and one 32-bit position per name. About 2 bytes a unit and 6 a name; no object per name.
class NameListing {
public:
    /// A name as the listing holds it.
    struct Name {
        const unsigned short* units;
        std::size_t size;
        unsigned char type;  ///< the tag it was added with
        std::uint32_t value; ///< the value it was added with, in a listing that keeps values; else 0
    };
    /// A listing whose names each carry a 32-bit value (two more units a name) when `values`.
    explicit NameListing(bool values = false) : _values(values) {}
    /// The longest name a listing holds, in units (a name on disk has at most 255 bytes, and so units).
    static constexpr std::size_t kMaxNameUnits = 0x0FFF;
    /// Appends `name` (at most kMaxNameUnits units) with `type`, a tag of 4 bits that the listing keeps
    /// beside it (the directory reading's type of the entry). False, with nothing added, when the listing
    /// cannot hold more (65,536 blocks) or the name is longer. Throws only std::bad_alloc.
    bool add(const Text16& name, unsigned char type = 0) { return add(name.data(), name.size(), type); }
    bool add(const unsigned short* units, std::size_t size, unsigned char type = 0, std::uint32_t value = 0);
    /// Orders the names by compareNames. The sort orders keys made once per name and level, each name's
    /// upper-cased units four at a time in one 64-bit word, by radix, so that most names are read once a
    /// level and compared by none; short runs are ordered by compareNames. Takes 20 bytes a name while it
    /// runs, which the thread keeps for its next sort up to 2.5 MiB. Throws only std::bad_alloc, every
    /// name then still held, in some order.
    void sortByCollation();
    /// Gives back the storage that growing left unused (the last block and the positions, by copies of the
    /// exact size). Throws only std::bad_alloc, the listing then as it was.
    void shrinkToFit();
    /// The number of names.
    std::size_t size() const { return _positions.size(); }
    /// The units of all the names together.
    std::size_t unitCount() const { return _units; }
    /// The name at `index` (below size()).
    Name at(std::size_t index) const { return nameAt(_positions[index]); }
    /// The bytes the listing holds in its storage.
    std::size_t memoryBytes() const;

private:
    /// A position: the block's index in the upper 16 bits, the unit's index in the block below them.
    static constexpr unsigned kBlockBits = 16;
    static constexpr std::size_t kMaxBlockUnits = std::size_t{1} << kBlockBits;
    const unsigned short* unitsAt(std::uint32_t position) const {
        return _blocks[position >> kBlockBits].units.get() + (position & (kMaxBlockUnits - 1));
    }
    Name nameAt(std::uint32_t position) const {
        const unsigned short* head = unitsAt(position);
        const auto size = static_cast<std::size_t>(*head & kMaxNameUnits);
        const std::uint32_t value = _values ? head[size + 1] | static_cast<std::uint32_t>(head[size + 2]) << 16 : 0;
        return {head + 1, size, static_cast<unsigned char>(*head >> 12), value};
    }
    /// The units that the `count` names at `positions` share in upper case, all of them holding at least
    /// `known` units equal so: at least `known`.
    std::size_t sharedPrefix(const std::uint32_t* positions, std::size_t count, std::size_t known) const;
    struct Block {
        std::unique_ptr<unsigned short[]> units;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    std::vector<Block> _blocks;
    std::vector<std::uint32_t> _positions;
    std::size_t _units = 0;
    bool _values = false;
};

} // namespace UTIL::fs
