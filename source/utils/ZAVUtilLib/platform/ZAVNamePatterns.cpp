// ZAVNamePatterns: Windows' wildcard matching of names (the forms of FsRtlIsNameInExpression).
#include "platform/ZAVNamePatterns.h"

#include "platform/ZAVFileNames.h"

#include <algorithm>
#include <cstddef>

namespace UTIL::fs {
namespace {

constexpr unsigned short kDot = '.';

// Wildcard tokens, above every 16-bit unit. The DOS forms are what Windows makes of a pattern's `?`, of a `*`
// before a dot and of a dot before a wildcard or the end (FsRtlIsNameInExpression's DOS_QM, DOS_STAR,
// DOS_DOT).
constexpr std::uint32_t kTokenStar = 0x10000;
constexpr std::uint32_t kTokenDosStar = 0x10001;
constexpr std::uint32_t kTokenDosQm = 0x10002;
constexpr std::uint32_t kTokenDosDot = 0x10003;

// The text "*.*" as a pattern holds it.
bool isStarDotStar(const Text16& pattern) {
    return pattern.size() == 3 && pattern[0] == '*' && pattern[1] == kDot && pattern[2] == '*';
}

} // namespace

NamePattern::NamePattern(const Text16& pattern) {
    // "*.*" is every name, as Windows special-cases it before matching.
    if (isStarDotStar(pattern)) {
        _tokens.push_back(kTokenStar);
        _shape = Shape::Any;
        return;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const unsigned short unit = pattern[i];
        const bool atEnd = i + 1 == pattern.size();
        const unsigned short next = atEnd ? 0 : pattern[i + 1];
        if (unit == '?' || unit == '>') {
            _tokens.push_back(kTokenDosQm);
        } else if (unit == '*') {
            _tokens.push_back(next == kDot ? kTokenDosStar : kTokenStar);
        } else if (unit == '<') {
            _tokens.push_back(kTokenDosStar);
        } else if ((unit == kDot && (atEnd || next == '*' || next == '?')) || unit == '"') {
            _tokens.push_back(kTokenDosDot);
        } else {
            _tokens.push_back(upcaseUnit(unit));
        }
    }
    // The common patterns are told apart once, so that most names are matched by one comparison.
    std::size_t wildcards = 0;
    for (std::size_t i = 0; i < _tokens.size(); ++i) {
        if (_tokens[i] > 0xFFFF) {
            ++wildcards;
        }
    }
    if (_tokens.size() == 1 && _tokens[0] == kTokenStar) {
        _shape = Shape::Any;
    } else if (wildcards == 0) {
        _shape = Shape::Literal;
    } else if (wildcards == 1 && (_tokens[0] == kTokenStar || _tokens[0] == kTokenDosStar)) {
        _shape = Shape::StarTail;
    }
}

bool NamePattern::matches(const Text16& name) const {
    const std::size_t nameSize = name.size();
    switch (_shape) {
    case Shape::Any:
        return true;
    case Shape::Literal:
    case Shape::StarTail: {
        // A leading star takes every unit before the tail; a DOS star may not take the name's last dot.
        const std::size_t start = _shape == Shape::StarTail ? 1 : 0;
        const std::size_t tail = _tokens.size() - start;
        if (nameSize < tail || (start == 0 && nameSize != tail)) {
            return false;
        }
        const std::size_t taken = nameSize - tail;
        for (std::size_t i = 0; i < tail; ++i) {
            if (upcaseUnit(name[taken + i]) != _tokens[start + i]) {
                return false;
            }
        }
        if (start == 1 && _tokens[0] == kTokenDosStar && taken != 0) {
            const std::size_t lastDot = name.rfind(kDot);
            return lastDot == Text16::npos || taken - 1 < lastDot;
        }
        return true;
    }
    case Shape::General:
        break;
    }
    return matchesAnyForm(name);
}

// The general form runs the pattern as a set of token positions over the name, one unit at a time: no
// recursion and no table per name; time at most pattern times name (only the span of positions that may be
// live is visited, so a run of question marks costs one position per unit), memory the pattern's length. A
// position is live where the tokens before it matched the units read so far; the pattern matches when its
// end is live as the name ends.
bool NamePattern::matchesAnyForm(const Text16& name) const {
    const std::size_t tokens = _tokens.size();
    const std::size_t lastDot = name.rfind(kDot); // a DOS star may not pass it
    // Each thread keeps its two sets from name to name; only [low, high] of `current` may be set.
    thread_local std::vector<unsigned char> current;
    thread_local std::vector<unsigned char> next;
    current.assign(tokens + 1, 0);
    next.assign(tokens + 1, 0);
    current[0] = 1;
    std::size_t low = 0;
    std::size_t high = 0;
    for (std::size_t n = 0;; ++n) {
        // The tokens that may match no unit here: a star, a DOS question mark at a dot or the end, a DOS
        // dot at the end. They only lead forward, so one pass in order closes the set.
        const bool atEnd = n == name.size();
        const bool atDot = !atEnd && name[n] == kDot;
        for (std::size_t p = low; p <= high && p < tokens; ++p) {
            const std::uint32_t token = _tokens[p];
            if (current[p] != 0 &&
                (token == kTokenStar || token == kTokenDosStar ||
                 (token == kTokenDosQm && (atEnd || atDot)) || (token == kTokenDosDot && atEnd))) {
                current[p + 1] = 1;
                high = std::max(high, p + 1);
            }
        }
        if (atEnd) {
            return current[tokens] != 0;
        }
        // The tokens that take the unit at n.
        const unsigned short upper = upcaseUnit(name[n]);
        std::size_t nextLow = tokens + 1;
        std::size_t nextHigh = 0;
        const auto live = [&](std::size_t position) {
            next[position] = 1;
            nextLow = std::min(nextLow, position);
            nextHigh = std::max(nextHigh, position);
        };
        for (std::size_t p = low; p <= high && p < tokens; ++p) {
            if (current[p] == 0) {
                continue;
            }
            const std::uint32_t token = _tokens[p];
            if (token == kTokenStar || (token == kTokenDosStar && (lastDot == Text16::npos || n < lastDot))) {
                live(p);
            } else if ((token == kTokenDosQm && !atDot) || (token == kTokenDosDot && atDot) ||
                       token == upper) {
                live(p + 1);
            }
        }
        std::fill(current.begin() + static_cast<std::ptrdiff_t>(low),
                  current.begin() + static_cast<std::ptrdiff_t>(high + 1), 0);
        if (nextLow > nextHigh) {
            return false;
        }
        current.swap(next);
        low = nextLow;
        high = nextHigh;
    }
}

} // namespace UTIL::fs
