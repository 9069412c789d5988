// NamePatternModel: Windows' wildcard rules spelled out as a slow, plainly recursive match on the pattern's
// own characters, the oracle of the pattern matcher's tests and fuzz target (short inputs only: it is
// exponential in the number of stars).
#pragma once

#include "platform/ZAVFileNames.h"
#include "platform/ZAVFileSystem.h"

#include <cstddef>

namespace patternmodel {

using UTIL::fs::Text16;

/// Whether `name` from unit `n` on matches `pattern` from unit `p` on.
inline bool matchesFrom(const Text16& pattern, std::size_t p, const Text16& name, std::size_t n) {
    if (p == pattern.size()) {
        return n == name.size();
    }
    const unsigned short c = pattern[p];
    const bool lastInPattern = p + 1 == pattern.size();
    const unsigned short following = lastInPattern ? 0 : pattern[p + 1];
    const bool atEnd = n == name.size();
    const bool atDot = !atEnd && name[n] == '.';
    const std::size_t lastDot = name.rfind('.');
    if (c == '*' && following != '.') {
        // Any run of units, the empty one included.
        for (std::size_t end = n; end <= name.size(); ++end) {
            if (matchesFrom(pattern, p + 1, name, end)) {
                return true;
            }
        }
        return false;
    }
    if (c == '*' || c == '<') {
        // A star before a dot, and <: any run that does not take the name's last dot.
        for (std::size_t end = n; end <= name.size(); ++end) {
            if (end > n && lastDot != Text16::npos && end - 1 >= lastDot) {
                return false;
            }
            if (matchesFrom(pattern, p + 1, name, end)) {
                return true;
            }
        }
        return false;
    }
    if (c == '?' || c == '>') {
        // One unit; nothing at a dot or at the end of the name.
        return atEnd || atDot ? matchesFrom(pattern, p + 1, name, n)
                              : matchesFrom(pattern, p + 1, name, n + 1);
    }
    if (c == '"' || (c == '.' && (lastInPattern || following == '*' || following == '?'))) {
        // A dot, or nothing at the end of the name.
        return atEnd ? matchesFrom(pattern, p + 1, name, n)
                     : atDot && matchesFrom(pattern, p + 1, name, n + 1);
    }
    return !atEnd && UTIL::fs::upcaseUnit(name[n]) == UTIL::fs::upcaseUnit(c) &&
           matchesFrom(pattern, p + 1, name, n + 1);
}

/// Whether `name` matches `pattern`; "*.*" is every name.
inline bool matches(const Text16& pattern, const Text16& name) {
    static const Text16 kEveryName = {'*', '.', '*'};
    return pattern == kEveryName || matchesFrom(pattern, 0, name, 0);
}

} // namespace patternmodel
