// SPDX-License-Identifier: Apache-2.0
// Fuzzes NamePattern: every pattern and name are matched without a crash; short ones give what a slow
// model of the wildcard rules gives (a memoised walk over pattern and name positions).
#include "FuzzSupport.h"
#include "ZAVFileNameCodec.h"
#include "platform/ZAVNamePatterns.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

namespace fs = UTIL::fs;

// The units the input's small bytes stand for: wildcards, dots, letters in both cases, letters beyond ASCII
// whose upper case is another unit.
constexpr unsigned short kAlphabet[] = {'*',  '?',   '.',   '<',    '>',    '"',    'a',    'A',
                                        'b',  'B',   ' ',   0x00E9, 0x00C9, 0x03C3, 0x03A3, 0x00DF};

fs::Text16 unitsOf(const std::uint8_t* data, std::size_t size) {
    fs::Text16 text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(data[i] < 16 ? kAlphabet[data[i]] : data[i]);
    }
    return text;
}

enum Kind { Literal, Star, DosStar, DosQm, DosDot };
struct Token {
    Kind kind;
    unsigned short unit;
};

// The model: each wildcard as the rules state it, matched by trying every way, each (token, unit) pair once.
class Model {
public:
    Model(const fs::Text16& pattern, const fs::Text16& name) : _name(name) {
        _any = pattern.size() == 3 && pattern[0] == '*' && pattern[1] == '.' && pattern[2] == '*';
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const unsigned short c = pattern[i];
            const unsigned short next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
            const bool end = i + 1 == pattern.size();
            if (c == '?' || c == '>') {
                _tokens.push_back({DosQm, 0});
            } else if (c == '*') {
                _tokens.push_back({next == '.' ? DosStar : Star, 0});
            } else if (c == '<') {
                _tokens.push_back({DosStar, 0});
            } else if (c == '"' || (c == '.' && (end || next == '*' || next == '?'))) {
                _tokens.push_back({DosDot, 0});
            } else {
                _tokens.push_back({Literal, zav::upcaseUnit(c)});
            }
        }
        _lastDot = name.rfind('.');
        _memo.assign((_tokens.size() + 1) * (name.size() + 1), 0);
    }

    bool matches() { return _any || at(0, 0); }

private:
    bool at(std::size_t p, std::size_t n) {
        unsigned char& known = _memo[p * (_name.size() + 1) + n];
        if (known == 0) {
            known = compute(p, n) ? 2 : 1;
        }
        return known == 2;
    }

    bool compute(std::size_t p, std::size_t n) {
        const std::size_t size = _name.size();
        if (p == _tokens.size()) {
            return n == size;
        }
        const bool end = n == size;
        const bool dot = !end && _name[n] == '.';
        switch (_tokens[p].kind) {
        case Star: // any run
            return at(p + 1, n) || (!end && at(p, n + 1));
        case DosStar: // any run that does not take the name's last dot
            return at(p + 1, n) || (!end && n != _lastDot && at(p, n + 1));
        case DosQm: // one unit; nothing at a dot or at the end
            return (end || dot) ? at(p + 1, n) : at(p + 1, n + 1);
        case DosDot: // a dot, or nothing at the end
            return end ? at(p + 1, n) : (dot && at(p + 1, n + 1));
        case Literal:
            return !end && zav::upcaseUnit(_name[n]) == _tokens[p].unit && at(p + 1, n + 1);
        }
        return false;
    }

    fs::Text16 _name;
    std::vector<Token> _tokens;
    std::vector<unsigned char> _memo;
    std::size_t _lastDot = 0;
    bool _any = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte splits the rest into pattern and name.
    const std::size_t rest = size - 1;
    const std::size_t patternSize = rest == 0 ? 0 : data[0] % (rest + 1);
    const fs::Text16 pattern = unitsOf(data + 1, patternSize);
    const fs::Text16 name = unitsOf(data + 1 + patternSize, rest - patternSize);

    const fs::NamePattern compiled(pattern);
    const bool matched = compiled.matches(name);
    // Once more, with the pattern's storage reused: a match leaves nothing behind.
    check(compiled.matches(name) == matched);
    if (pattern.size() <= 64 && name.size() <= 64) {
        Model model(pattern, name);
        check(matched == model.matches());
    }
    return 0;
}
