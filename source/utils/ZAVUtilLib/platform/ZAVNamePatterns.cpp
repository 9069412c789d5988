// ZAVNamePatterns: Windows' wildcard matching of names (the forms of FsRtlIsNameInExpression).
#include "platform/ZAVNamePatterns.h"

#include "platform/ZAVFileNames.h"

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
    // Memo over (token, unit) positions: 0 unknown, 1 no match, 2 match.
    std::vector<unsigned char> memo((_tokens.size() + 1) * (nameSize + 1), 0);
    return matchesFrom(name, name.rfind(kDot), 0, 0, memo);
}

// lastDot: the position of the name's last dot, which a DOS star may not pass.
bool NamePattern::matchesFrom(const Text16& name, std::size_t lastDot, std::size_t p, std::size_t n,
                              std::vector<unsigned char>& memo) const {
    const std::size_t patternSize = _tokens.size();
    const std::size_t nameSize = name.size();
    unsigned char& known = memo[p * (nameSize + 1) + n];
    if (known != 0) {
        return known == 2;
    }
    const auto match = [&](std::size_t nextP, std::size_t nextN) {
        return matchesFrom(name, lastDot, nextP, nextN, memo);
    };
    bool result = false;
    if (p == patternSize) {
        result = n == nameSize;
    } else {
        const std::uint32_t token = _tokens[p];
        switch (token) {
        case kTokenStar:
            result = match(p + 1, n) || (n < nameSize && match(p, n + 1));
            break;
        case kTokenDosStar:
            result = match(p + 1, n) ||
                     (n < nameSize && (lastDot == Text16::npos || n < lastDot) && match(p, n + 1));
            break;
        case kTokenDosQm:
            // One unit; none at a dot or at the end of the name.
            result = (n == nameSize || name[n] == kDot) ? match(p + 1, n) : match(p + 1, n + 1);
            break;
        case kTokenDosDot:
            // A dot, or nothing at the end of the name.
            result = n == nameSize ? match(p + 1, n) : (name[n] == kDot && match(p + 1, n + 1));
            break;
        default:
            result = n < nameSize && upcaseUnit(name[n]) == token && match(p + 1, n + 1);
            break;
        }
    }
    known = result ? 2 : 1;
    return result;
}

} // namespace UTIL::fs
