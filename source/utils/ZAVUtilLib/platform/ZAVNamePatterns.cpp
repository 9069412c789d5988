// SPDX-License-Identifier: Apache-2.0
// ZAVNamePatterns: Windows' wildcard matching of names (the forms of FsRtlIsNameInExpression), and
// compareNames, the collation order of names (the listing that sorts by it is ZAVNameListing.cpp).
#include "platform/ZAVNamePatterns.h"

#include "ZAVFileNameCodec.h"

#include <algorithm>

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

constexpr std::size_t kWordBits = 64;

// The text "*.*" as a pattern holds it.
bool isStarDotStar(const Text16& pattern) {
    return pattern.size() == 3 && pattern[0] == '*' && pattern[1] == kDot && pattern[2] == '*';
}

void setBit(std::uint64_t* words, std::size_t bit) {
    words[bit / kWordBits] |= std::uint64_t{1} << (bit % kWordBits);
}

// The states reached from `states` through the positions that may match nothing here (`skip`): from a
// state p whose position may be skipped, p + 1 is reached, and so on along a run of such positions. One
// addition does a whole run: adding the run's bits to the states in it carries to the run's end, and the
// bits it leaves behind, against the run, are the positions passed.
void closeOver(const std::uint64_t* skip, std::size_t words, std::uint64_t* states) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint64_t inRun = states[i] & skip[i];
        const std::uint64_t partial = skip[i] + inRun;
        const std::uint64_t carryOut = (partial < skip[i] ? 1u : 0u);
        const std::uint64_t sum = partial + carry;
        const std::uint64_t carryOut2 = (sum < partial ? 1u : 0u);
        states[i] |= sum ^ skip[i];
        carry = carryOut | carryOut2;
    }
}

} // namespace

void trimPattern(Text16& mask) {
    bool period = false;
    while (!mask.empty() && (mask.back() == ' ' || mask.back() == kDot)) {
        period = period || mask.back() == kDot;
        mask.pop_back();
    }
    const bool wildcard = std::any_of(mask.begin(), mask.end(), [](unsigned short unit) {
        return unit == '*' || unit == '?' || unit == '<' || unit == '>' || unit == '"';
    });
    if (period && wildcard) {
        mask.push_back(kDot);
    }
}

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
            _tokens.push_back(zav::upcaseUnit(unit));
        }
    }
    // The common patterns are told apart once, so that most names are matched by one comparison.
    std::size_t wildcards = 0;
    for (const std::uint32_t token : _tokens) {
        if (token > 0xFFFF) {
            ++wildcards;
        } else {
            _literals.push_back(static_cast<unsigned short>(token));
        }
    }
    if (_tokens.size() == 1 && _tokens[0] == kTokenStar) {
        _shape = Shape::Any;
        return;
    }
    if (wildcards == 0) {
        _shape = Shape::Literal;
        return;
    }
    if (wildcards == 1 && (_tokens[0] == kTokenStar || _tokens[0] == kTokenDosStar)) {
        _shape = Shape::StarTail;
        return;
    }
    // The state set: bit p stands for "the tokens before p have matched"; bit size() is the whole pattern.
    std::sort(_literals.begin(), _literals.end());
    _literals.erase(std::unique(_literals.begin(), _literals.end()), _literals.end());
    _words = _tokens.size() / kWordBits + 1;
    _masks.assign((kMaskCount + _literals.size()) * _words, 0);
    std::uint64_t* const masks = _masks.data();
    const auto at = [&](std::size_t which) { return masks + which * _words; };
    for (std::size_t p = 0; p < _tokens.size(); ++p) {
        switch (_tokens[p]) {
        case kTokenStar:
            setBit(at(kStarLoop), p);
            setBit(at(kSkip), p);
            setBit(at(kSkipAtDot), p);
            setBit(at(kSkipAtEnd), p);
            break;
        case kTokenDosStar:
            setBit(at(kDosStarLoop), p);
            setBit(at(kSkip), p);
            setBit(at(kSkipAtDot), p);
            setBit(at(kSkipAtEnd), p);
            break;
        case kTokenDosQm:
            // One unit that is not a dot; at a dot or at the end the run of them matches nothing.
            setBit(at(kOnAnyButDot), p);
            setBit(at(kSkipAtDot), p);
            setBit(at(kSkipAtEnd), p);
            break;
        case kTokenDosDot:
            // A dot, or nothing at the end of the name.
            setBit(at(kOnDot), p);
            setBit(at(kSkipAtEnd), p);
            break;
        default: {
            const auto found = std::lower_bound(_literals.begin(), _literals.end(), _tokens[p]);
            setBit(at(kMaskCount + static_cast<std::size_t>(found - _literals.begin())), p);
            break;
        }
        }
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
            if (zav::upcaseUnit(name[taken + i]) != _tokens[start + i]) {
                return false;
            }
        }
        if (start == 1 && _tokens[0] == kTokenDosStar && taken != 0) {
            const std::size_t lastDot = name.rfind(kDot);
            return lastDot == Text16::npos || lastDot >= taken;
        }
        return true;
    }
    case Shape::General:
        break;
    }
    return matchesGeneral(name);
}

bool NamePattern::matchesGeneral(const Text16& name) const {
    // Two state sets on the stack for patterns of a name's usual length, else one allocation per call.
    constexpr std::size_t kLocalWords = 8;
    std::uint64_t local[2 * kLocalWords];
    std::vector<std::uint64_t> heap;
    std::uint64_t* states = local;
    if (_words > kLocalWords) {
        heap.resize(2 * _words);
        states = heap.data();
    }
    std::uint64_t* const closed = states + _words;
    std::fill(states, states + _words, 0);
    states[0] = 1;

    const std::size_t lastDot = name.rfind(kDot);
    const std::uint64_t* const starLoop = mask(kStarLoop);
    const std::uint64_t* const dosStarLoop = mask(kDosStarLoop);
    for (std::size_t n = 0; n < name.size(); ++n) {
        const unsigned short unit = zav::upcaseUnit(name[n]);
        const bool dot = unit == kDot;
        std::copy(states, states + _words, closed);
        closeOver(mask(dot ? kSkipAtDot : kSkip), _words, closed);
        const auto literal = std::lower_bound(_literals.begin(), _literals.end(), unit);
        const std::uint64_t* const onUnit =
            literal != _literals.end() && *literal == unit
                ? mask(kMaskCount + static_cast<std::size_t>(literal - _literals.begin()))
                : nullptr;
        const std::uint64_t* const onWildcard = mask(dot ? kOnDot : kOnAnyButDot);
        const bool dosStarStays = n != lastDot;
        std::uint64_t shifted = 0; // the bit that moves into the next word
        std::uint64_t any = 0;
        for (std::size_t i = 0; i < _words; ++i) {
            const std::uint64_t advancing = closed[i] & ((onUnit != nullptr ? onUnit[i] : 0) | onWildcard[i]);
            const std::uint64_t staying = closed[i] & (starLoop[i] | (dosStarStays ? dosStarLoop[i] : 0));
            states[i] = (advancing << 1) | shifted | staying;
            shifted = advancing >> (kWordBits - 1);
            any |= states[i];
        }
        if (any == 0) {
            return false;
        }
    }
    closeOver(mask(kSkipAtEnd), _words, states);
    const std::size_t end = _tokens.size();
    return (states[end / kWordBits] >> (end % kWordBits) & 1u) != 0;
}

int compareNames(const unsigned short* left, std::size_t leftSize, const unsigned short* right,
                 std::size_t rightSize) {
    const std::size_t common = std::min(leftSize, rightSize);
    int tie = 0; // the first difference of the units themselves, for names equal in upper case
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned short l = left[i];
        const unsigned short r = right[i];
        if (l == r) {
            continue;
        }
        const unsigned short upperL = zav::upcaseUnit(l);
        const unsigned short upperR = zav::upcaseUnit(r);
        if (upperL != upperR) {
            return upperL < upperR ? -1 : 1;
        }
        if (tie == 0) {
            tie = l < r ? -1 : 1;
        }
    }
    if (leftSize != rightSize) {
        return leftSize < rightSize ? -1 : 1;
    }
    return tie;
}

} // namespace UTIL::fs
