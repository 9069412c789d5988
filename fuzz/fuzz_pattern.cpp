// Fuzzes the wildcard matcher: a pattern and a name from the input, the matcher's answer checked against the
// slow model of the rules (short inputs), and long ones matched for the time and memory they take.
#include "FuzzSupport.h"
#include "NamePatternModel.h"
#include "platform/ZAVNamePatterns.h"

#include <cstddef>
#include <cstdint>

namespace {

namespace fs = UTIL::fs;

// Units that the rules treat apart, and letters whose case differs: the first input byte of a unit picks
// from here when its high bit is clear; otherwise two bytes give a raw 16-bit unit.
constexpr unsigned short kAlphabet[] = {'*', '?', '.', '<',    '>',    '"',    ' ',    'a',
                                        'A', 'b', 'Z', 0x00E4, 0x00C4, 0x03C3, 0x03A3, 0xDC80};

// The units of `size` bytes at `data`, as above.
fs::Text16 unitsOf(const std::uint8_t* data, std::size_t size) {
    fs::Text16 text;
    for (std::size_t i = 0; i < size; ++i) {
        if ((data[i] & 0x80) == 0 || i + 1 == size) {
            text.push_back(kAlphabet[data[i] % (sizeof kAlphabet / sizeof kAlphabet[0])]);
        } else {
            text.push_back(static_cast<unsigned short>(((data[i] & 0x7F) << 8) | data[i + 1]));
            ++i;
        }
    }
    return text;
}

} // namespace

// Input: one byte that says where the pattern ends, the pattern's bytes, then the name's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t rest = size - 1;
    const std::size_t split = rest == 0 ? 0 : data[0] % (rest + 1);
    // Long patterns are built by repeating the pattern part: a high first byte asks for it.
    fs::Text16 pattern = unitsOf(data + 1, split);
    const fs::Text16 name = unitsOf(data + 1 + split, rest - split);
    if (data[0] >= 0xF0 && !pattern.empty()) {
        const fs::Text16 part = pattern;
        while (pattern.size() < 20000) {
            pattern += part;
        }
    }
    const fs::NamePattern compiled(pattern);
    const bool matched = compiled.matches(name);
    // The model takes time exponential in the stars: only short inputs are checked against it.
    if (pattern.size() <= 8 && name.size() <= 12) {
        check(matched == patternmodel::matches(pattern, name));
    }
    // A name matched twice gives the same answer (the matcher keeps its sets between names).
    check(compiled.matches(name) == matched);
    return 0;
}
