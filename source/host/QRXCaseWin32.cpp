// Case mapping of the reference host through the Windows locale services (LCMapStringW).
//
// The system maps one UTF-16 unit to one unit. The full mappings that change the length of a text, and the
// final form of sigma, are the context-free and Final_Sigma rules of Unicode's special casing, applied here
// on top of the system's simple mappings.
#include "QRXCase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <stdexcept>

#include <windows.h>

namespace qrx::casemap {
namespace {

/// A character whose uppercase form is more than one character.
struct Expansion {
    std::uint16_t character;
    char16_t upper[4];
};

// Unicode's unconditional special casing, uppercase column, for the characters of the BMP; and final sigma,
// whose one-to-one uppercase some versions of the system's table lack.
constexpr Expansion kUpperExpansions[] = {
    {0x00DF, u"\u0053\u0053"},       {0x0149, u"\u02BC\u004E"},       {0x01F0, u"\u004A\u030C"},
    {0x0390, u"\u0399\u0308\u0301"}, {0x03B0, u"\u03A5\u0308\u0301"}, {0x03C2, u"\u03A3"},
    {0x0587, u"\u0535\u0552"},       {0x1E96, u"\u0048\u0331"},       {0x1E97, u"\u0054\u0308"},
    {0x1E98, u"\u0057\u030A"},       {0x1E99, u"\u0059\u030A"},       {0x1E9A, u"\u0041\u02BE"},
    {0x1F50, u"\u03A5\u0313"},       {0x1F52, u"\u03A5\u0313\u0300"}, {0x1F54, u"\u03A5\u0313\u0301"},
    {0x1F56, u"\u03A5\u0313\u0342"}, {0x1F80, u"\u1F08\u0399"},       {0x1F81, u"\u1F09\u0399"},
    {0x1F82, u"\u1F0A\u0399"},       {0x1F83, u"\u1F0B\u0399"},       {0x1F84, u"\u1F0C\u0399"},
    {0x1F85, u"\u1F0D\u0399"},       {0x1F86, u"\u1F0E\u0399"},       {0x1F87, u"\u1F0F\u0399"},
    {0x1F88, u"\u1F08\u0399"},       {0x1F89, u"\u1F09\u0399"},       {0x1F8A, u"\u1F0A\u0399"},
    {0x1F8B, u"\u1F0B\u0399"},       {0x1F8C, u"\u1F0C\u0399"},       {0x1F8D, u"\u1F0D\u0399"},
    {0x1F8E, u"\u1F0E\u0399"},       {0x1F8F, u"\u1F0F\u0399"},       {0x1F90, u"\u1F28\u0399"},
    {0x1F91, u"\u1F29\u0399"},       {0x1F92, u"\u1F2A\u0399"},       {0x1F93, u"\u1F2B\u0399"},
    {0x1F94, u"\u1F2C\u0399"},       {0x1F95, u"\u1F2D\u0399"},       {0x1F96, u"\u1F2E\u0399"},
    {0x1F97, u"\u1F2F\u0399"},       {0x1F98, u"\u1F28\u0399"},       {0x1F99, u"\u1F29\u0399"},
    {0x1F9A, u"\u1F2A\u0399"},       {0x1F9B, u"\u1F2B\u0399"},       {0x1F9C, u"\u1F2C\u0399"},
    {0x1F9D, u"\u1F2D\u0399"},       {0x1F9E, u"\u1F2E\u0399"},       {0x1F9F, u"\u1F2F\u0399"},
    {0x1FA0, u"\u1F68\u0399"},       {0x1FA1, u"\u1F69\u0399"},       {0x1FA2, u"\u1F6A\u0399"},
    {0x1FA3, u"\u1F6B\u0399"},       {0x1FA4, u"\u1F6C\u0399"},       {0x1FA5, u"\u1F6D\u0399"},
    {0x1FA6, u"\u1F6E\u0399"},       {0x1FA7, u"\u1F6F\u0399"},       {0x1FA8, u"\u1F68\u0399"},
    {0x1FA9, u"\u1F69\u0399"},       {0x1FAA, u"\u1F6A\u0399"},       {0x1FAB, u"\u1F6B\u0399"},
    {0x1FAC, u"\u1F6C\u0399"},       {0x1FAD, u"\u1F6D\u0399"},       {0x1FAE, u"\u1F6E\u0399"},
    {0x1FAF, u"\u1F6F\u0399"},       {0x1FB2, u"\u1FBA\u0399"},       {0x1FB3, u"\u0391\u0399"},
    {0x1FB4, u"\u0386\u0399"},       {0x1FB6, u"\u0391\u0342"},       {0x1FB7, u"\u0391\u0342\u0399"},
    {0x1FBC, u"\u0391\u0399"},       {0x1FC2, u"\u1FCA\u0399"},       {0x1FC3, u"\u0397\u0399"},
    {0x1FC4, u"\u0389\u0399"},       {0x1FC6, u"\u0397\u0342"},       {0x1FC7, u"\u0397\u0342\u0399"},
    {0x1FCC, u"\u0397\u0399"},       {0x1FD2, u"\u0399\u0308\u0300"}, {0x1FD3, u"\u0399\u0308\u0301"},
    {0x1FD6, u"\u0399\u0342"},       {0x1FD7, u"\u0399\u0308\u0342"}, {0x1FE2, u"\u03A5\u0308\u0300"},
    {0x1FE3, u"\u03A5\u0308\u0301"}, {0x1FE4, u"\u03A1\u0313"},       {0x1FE6, u"\u03A5\u0342"},
    {0x1FE7, u"\u03A5\u0308\u0342"}, {0x1FF2, u"\u1FFA\u0399"},       {0x1FF3, u"\u03A9\u0399"},
    {0x1FF4, u"\u038F\u0399"},       {0x1FF6, u"\u03A9\u0342"},       {0x1FF7, u"\u03A9\u0342\u0399"},
    {0x1FFC, u"\u03A9\u0399"},       {0xFB00, u"\u0046\u0046"},       {0xFB01, u"\u0046\u0049"},
    {0xFB02, u"\u0046\u004C"},       {0xFB03, u"\u0046\u0046\u0049"}, {0xFB04, u"\u0046\u0046\u004C"},
    {0xFB05, u"\u0053\u0054"},       {0xFB06, u"\u0053\u0054"},       {0xFB13, u"\u0544\u0546"},
    {0xFB14, u"\u0544\u0535"},       {0xFB15, u"\u0544\u053B"},       {0xFB16, u"\u054E\u0546"},
    {0xFB17, u"\u0544\u053D"},
};

/// A block of capital letters beyond the BMP whose small letters lie `offset` code points above them.
struct SupplementaryCase {
    char32_t firstCapital;
    char32_t lastCapital;
    char32_t offset;
};

// The cased scripts beyond the BMP (Deseret, Osage, Vithkuqi, Old Hungarian, Warang Citi, Medefaidrin,
// Adlam): the system's mapping works on single UTF-16 units, so their pairs are mapped here.
constexpr SupplementaryCase kSupplementaryCases[] = {
    {0x10400, 0x10427, 0x28}, {0x104B0, 0x104D3, 0x28}, {0x10570, 0x1057A, 0x27}, {0x1057C, 0x1058A, 0x27},
    {0x1058C, 0x10592, 0x27}, {0x10594, 0x10595, 0x27}, {0x10C80, 0x10CB2, 0x40}, {0x118A0, 0x118BF, 0x20},
    {0x16E40, 0x16E5F, 0x20}, {0x1E900, 0x1E921, 0x22},
};

char32_t supplementaryUpper(char32_t c) {
    for (const SupplementaryCase& block : kSupplementaryCases) {
        if (c >= block.firstCapital + block.offset && c <= block.lastCapital + block.offset) {
            return c - block.offset;
        }
    }
    return c;
}

char32_t supplementaryLower(char32_t c) {
    for (const SupplementaryCase& block : kSupplementaryCases) {
        if (c >= block.firstCapital && c <= block.lastCapital) {
            return c + block.offset;
        }
    }
    return c;
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

/// Maps the surrogate pair at `text[at]` (well-formed text) and appends the result.
void appendSupplementary(const std::u16string& text, std::size_t at, bool upper, std::u16string& out) {
    const char32_t c = 0x10000 + ((static_cast<char32_t>(text[at]) - 0xD800) << 10) +
                       (static_cast<char32_t>(text[at + 1]) - 0xDC00);
    const char32_t mapped = (upper ? supplementaryUpper(c) : supplementaryLower(c)) - 0x10000;
    out += static_cast<char16_t>(0xD800 + (mapped >> 10));
    out += static_cast<char16_t>(0xDC00 + (mapped & 0x3FF));
}

constexpr char16_t kCapitalSigma = 0x03A3;
constexpr char16_t kSmallSigma = 0x03C3;
constexpr char16_t kFinalSigma = 0x03C2;
constexpr char16_t kCapitalIWithDot = 0x0130;
// The capital sharp s, whose lowercase some versions of the system's table lack.
constexpr char16_t kCapitalSharpS = 0x1E9E;
constexpr char16_t kSmallSharpS = 0x00DF;

const Expansion* upperExpansion(char16_t c) {
    const auto* end = std::end(kUpperExpansions);
    const auto* found = std::lower_bound(std::begin(kUpperExpansions), end, c,
                                         [](const Expansion& e, char16_t key) { return e.character < key; });
    return found != end && found->character == c ? found : nullptr;
}

/// The system's one-to-one mapping of `count` units, appended to `out`. The invariant locale without
/// linguistic casing keeps the mapping free of any language's rules.
void appendSystemMapping(const char16_t* text, std::size_t count, DWORD flags, std::u16string& out) {
    if (count == 0) {
        return;
    }
    if (count > static_cast<std::size_t>(INT_MAX)) {
        throw std::bad_alloc();
    }
    const std::size_t at = out.size();
    out.resize(at + count);
    const int written =
        LCMapStringW(LOCALE_INVARIANT, flags, reinterpret_cast<LPCWSTR>(text), static_cast<int>(count),
                     reinterpret_cast<LPWSTR>(&out[at]), static_cast<int>(count));
    if (written != static_cast<int>(count)) {
        throw std::runtime_error("LCMapStringW failed");
    }
}

char16_t systemMapping(char16_t c, DWORD flags) {
    std::u16string one;
    appendSystemMapping(&c, 1, flags, one);
    return one[0];
}

/// Unicode's Case_Ignorable characters that occur between letters of words in practice: apostrophes,
/// periods, the middle dot, soft hyphen, modifier letters, combining marks and format characters.
bool isCaseIgnorable(char16_t c) {
    switch (c) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x005E:
    case 0x0060:
    case 0x00A8:
    case 0x00AD:
    case 0x00AF:
    case 0x00B4:
    case 0x00B7:
    case 0x00B8:
    case 0x0374:
    case 0x0375:
    case 0x037A:
    case 0x0384:
    case 0x0385:
    case 0x0387:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFEFF:
        return true;
    default:
        break;
    }
    return (c >= 0x02B0 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x20D0 && c <= 0x20F0) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

/// A cased letter: one that has another case. (Units of surrogate pairs count as not cased.)
bool isCased(char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        return false;
    }
    return systemMapping(c, LCMAP_LOWERCASE) != c || systemMapping(c, LCMAP_UPPERCASE) != c;
}

/// Unicode's Final_Sigma condition for the capital sigma at `at`: a cased letter before it and none after
/// it, case-ignorable characters skipped on both sides.
bool endsWord(const std::u16string& text, std::size_t at) {
    std::size_t before = at;
    while (before > 0 && isCaseIgnorable(text[before - 1])) {
        --before;
    }
    if (before == 0 || !isCased(text[before - 1])) {
        return false;
    }
    std::size_t after = at + 1;
    while (after < text.size() && isCaseIgnorable(text[after])) {
        ++after;
    }
    return after == text.size() || !isCased(text[after]);
}

} // namespace

std::u16string toUpper(const std::u16string& text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size()) {
            appendSystemMapping(text.data() + run, i - run, LCMAP_UPPERCASE, result);
            appendSupplementary(text, i, true, result);
            run = i + 2;
            ++i;
            continue;
        }
        const Expansion* expansion = upperExpansion(text[i]);
        if (expansion != nullptr) {
            appendSystemMapping(text.data() + run, i - run, LCMAP_UPPERCASE, result);
            result += expansion->upper;
            run = i + 1;
        }
    }
    appendSystemMapping(text.data() + run, text.size() - run, LCMAP_UPPERCASE, result);
    return result;
}

std::u16string toLower(const std::u16string& text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size()) {
            appendSystemMapping(text.data() + run, i - run, LCMAP_LOWERCASE, result);
            appendSupplementary(text, i, false, result);
            run = i + 2;
            ++i;
            continue;
        }
        if (text[i] != kCapitalSigma && text[i] != kCapitalIWithDot && text[i] != kCapitalSharpS) {
            continue;
        }
        appendSystemMapping(text.data() + run, i - run, LCMAP_LOWERCASE, result);
        if (text[i] == kCapitalIWithDot) {
            result += u"\u0069\u0307";
        } else if (text[i] == kCapitalSharpS) {
            result += kSmallSharpS;
        } else {
            result += endsWord(text, i) ? kFinalSigma : kSmallSigma;
        }
        run = i + 1;
    }
    appendSystemMapping(text.data() + run, text.size() - run, LCMAP_LOWERCASE, result);
    return result;
}

// Full case folding is, but for the order of a few scripts' cases (Cherokee folds to capitals), the
// one-to-one lowercase of the full uppercase of the full lowercase: the first step brings the capital sharp s
// to ß and the dotted capital I to i with a dot, the second expands ß to SS, the last folds final sigma to σ.
std::u16string foldCase(const std::u16string& text) {
    const std::u16string upper = toUpper(toLower(text));
    std::u16string result;
    result.reserve(upper.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (isHighSurrogate(upper[i]) && i + 1 < upper.size()) {
            appendSystemMapping(upper.data() + run, i - run, LCMAP_LOWERCASE, result);
            appendSupplementary(upper, i, false, result);
            run = i + 2;
            ++i;
        }
    }
    appendSystemMapping(upper.data() + run, upper.size() - run, LCMAP_LOWERCASE, result);
    return result;
}

} // namespace qrx::casemap
