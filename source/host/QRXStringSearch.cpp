// SPDX-License-Identifier: Apache-2.0
// A host string's text read by order and by position: comparison, search, single characters.
#include "QRXStringSearch.h"

#include "QRXCase.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace qrx::stringtext {

// Compares, searches and edits text in whichever of the three storage forms it is held. Except in
// compareIgnoringCase, withUnits picks the array named by the first text's type and unitsLike
// takes the array of that same unit type from the second text. That second step does not look at
// the second text's own type, so both texts must share one form or spare storage would be read.
// compareIgnoringCase instead brings its second text to UTF-16 and compares folded copies.
// appendReplaced takes the offset and unit count in the shape that characterAt reports them.
std::int32_t compareOrdinal(Text& mine, Text& theirs) {
    return withUnits(mine, [&](const auto& units) {
        const auto* other = &unitsLike(theirs, units);
        return compareByCodePoint(units.text(), units.size(), other->text(), other->size());
    });
}

std::int32_t compareIgnoringCase(const Units16& mine, Text& theirs) {
    Text theirs16;
    theirs16.type = kUnicodeTypeUTF16;
    // appendTo picks the receiving array by `theirs16.type`, so the type has to be set first; with
    // the default of UTF-8, `u16` would stay empty.
    withUnits(theirs, [&](const auto& units) { appendTo(theirs16, units.text(), units.size()); });
    const std::u16string a = casemap::foldCase(toU16String(mine));
    const std::u16string b = casemap::foldCase(toU16String(theirs16.u16));
    return compareByCodePoint(a.data(), a.size(), b.data(), b.size());
}

namespace {

/// Whether a match of `length` (> 0) units at `at` of `hay` begins or ends between the two units of a
/// surrogate pair. Only 16-bit text can: it keeps unpaired surrogates, so a text to find may be half a pair.
template <class Unit>
bool splitsPair(const Unit* hay, std::size_t size, std::size_t at, std::size_t length) {
    if constexpr (std::is_same_v<Unit, unsigned short>) {
        const auto between = [&](std::size_t cut) {
            return cut > 0 && cut < size && hay[cut - 1] >= 0xD800 && hay[cut - 1] <= 0xDBFF &&
                   hay[cut] >= 0xDC00 && hay[cut] <= 0xDFFF;
        };
        // In D83D DE00, a search for DE00 alone matches at 1, where the cut falls inside the pair,
        // so that match is refused.
        return between(at) || between(at + length);
    } else {
        (void)hay;
        (void)size;
        (void)at;
        (void)length;
        return false;
    }
}

} // namespace

std::int32_t findText(Text& text, Text& what, std::int32_t start, std::int32_t* pPosition, bool reverse) {
    if (!reverse && start < 0) {
        return QRX_E_INVALIDARG;
    }
    return withUnits(text, [&](const auto& mine) {
        using Unit = UnitOf<decltype(mine)>;
        const auto* needle = &unitsLike(what, mine);
        const Unit* hay = mine.text();
        const std::size_t size = mine.size();
        const std::size_t length = needle->size();
        // Also keeps `size - length` below from wrapping around.
        if (length > size) {
            return 0;
        }
        if (!reverse) {
            const std::size_t from = static_cast<std::size_t>(start);
            if (from > size) {
                return 0;
            }
            // An empty text is found at `from` itself. std::search would return its starting
            // point, which at the end of the text looks the same as no match.
            if (length == 0) {
                *pPosition = static_cast<std::int32_t>(from);
                return 0;
            }
            for (const Unit* next = hay + from;;) {
                const Unit* found = std::search(next, hay + size, needle->text(), needle->text() + length);
                if (found == hay + size) {
                    return 0;
                }
                const std::size_t at = static_cast<std::size_t>(found - hay);
                if (!splitsPair(hay, size, at, length)) {
                    *pPosition = static_cast<std::int32_t>(at);
                    return 0;
                }
                // Moves on by one unit, not by `length`, so that a match overlapping the refused
                // one is still seen.
                next = found + 1;
            }
        }
        // The last place where a match fits. With size 10 and length 3 that is 7; a `start` of 2
        // lowers it to 2, while 9 or -1 leaves it at 7.
        std::size_t at = size - length;
        if (start >= 0 && static_cast<std::size_t>(start) < at) {
            at = static_cast<std::size_t>(start);
        }
        for (;;) {
            if (std::equal(needle->text(), needle->text() + length, hay + at) &&
                (length == 0 || !splitsPair(hay, size, at, length))) {
                *pPosition = static_cast<std::int32_t>(at);
                return 0;
            }
            // `at` is unsigned, so zero must be caught before the decrement.
            if (at == 0) {
                return 0;
            }
            --at;
        }
    });
}

std::int32_t characterAt(Text& text, std::int32_t index, std::uint32_t* pCharacter, std::size_t* pOffset,
                         std::size_t* pUsed) {
    return withUnits(text, [&](const auto& units) {
        if (index < 0 || static_cast<std::size_t>(index) >= units.size()) {
            return QRX_E_INVALIDARG;
        }
        const std::size_t at = static_cast<std::size_t>(index);
        if (isInsideCharacter(units.text(), at)) {
            return QRX_E_INVALIDARG;
        }
        *pCharacter = decodeAt(units.text() + at, units.size() - at, pUsed);
        *pOffset = at;
        return 0;
    });
}

void appendReplaced(Text& text, std::size_t offset, std::size_t used, std::uint32_t c, Text& next) {
    withUnits(text, [&](const auto& units) {
        // `next` must be a different object from `text`, whose units are still read after the
        // target has grown.
        auto* target = &unitsLike(next, units);
        UnitOf<decltype(units)> encoded[4];
        const std::size_t length = encodeAt(c, encoded);
        target->append(units.text(), offset);
        target->append(encoded, length);
        target->append(units.text() + offset + used, units.size() - offset - used);
    });
}

} // namespace qrx::stringtext
