// ZAVNamePatterns: the wildcard patterns of a search (`*`, `?` and the DOS forms), matched as Windows does.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace UTIL::fs {

/// The most units a pattern's last part may have: Windows refuses a longer name component
/// (kErrorFilenameTooLong) before it matches anything.
inline constexpr std::size_t kMaxPatternUnits = 255;

/// The last part of a FindFirstFile pattern, compiled by Windows' rules: case-insensitive (upcaseUnit), `*`
/// any run, `?` one unit or none before a dot or the end, `*.*` every name, a `*` before a dot stops at the
/// name's last dot, a dot before `*`, `?` or the end also matches the end of the name (so `*.` matches only
/// names without a dot). The characters < > " act as the matching wildcards of the system, as on Windows.
class NamePattern {
public:
    /// Compiles `pattern` (no separators; a pattern text that holds none of * ? < > " matches one name).
    explicit NamePattern(const Text16& pattern);
    /// True when `name` matches; time at most the pattern's length times the name's, without recursion.
    bool matches(const Text16& name) const;

private:
    /// The forms that are matched without the general search: every name, one name, a star and a tail.
    enum class Shape { Any, Literal, StarTail, General };
    bool matchesAnyForm(const Text16& name) const;

    std::vector<std::uint32_t> _tokens; // upper-cased units, or one of the wildcard tokens above 0xFFFF
    Shape _shape = Shape::General;
};

} // namespace UTIL::fs
