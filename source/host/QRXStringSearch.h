// SPDX-License-Identifier: Apache-2.0
// A host string's text read by order and by position: comparison by code point or ignoring case, search in
// code units, the character at a unit index and the text with that character replaced. Internal to
// QRXString.cpp, which checks the arguments and keeps the results.
#pragma once

#include "QRXStringText.h"

#include <cstddef>
#include <cstdint>

namespace qrx::stringtext {

/// Orders `mine` and `theirs`, two texts held in one form, by code point: -1, 0 or 1.
std::int32_t compareOrdinal(Text& mine, Text& theirs);

/// Orders the full case foldings of `mine` (a text's UTF-16 units) and of `theirs` by code point: -1, 0 or
/// 1. Throws std::bad_alloc, and std::runtime_error when the platform's case folding fails.
std::int32_t compareIgnoringCase(const Units16& mine, Text& theirs);

/// Searches `text` for `what`, held in the same form, from code unit `start`: forward from `start`, or
/// backward from the last place that starts at or before it (a negative `start` is the end of the text).
/// `*pPosition` receives the unit index of the match and is left alone when there is none (or when a forward
/// `start` is past the end). A match never begins or ends inside a surrogate pair. QRX_E_INVALIDARG for a
/// negative forward `start`, else 0.
std::int32_t findText(Text& text, Text& what, std::int32_t start, std::int32_t* pPosition, bool reverse);

/// The character whose first code unit is at `index` of `text`: its scalar value (U+FFFD for ill-formed
/// units), the unit offset and the number of units it takes. QRX_E_INVALIDARG outside the text or at a unit
/// inside a character.
std::int32_t characterAt(Text& text, std::int32_t index, std::uint32_t* pCharacter, std::size_t* pOffset,
                         std::size_t* pUsed);

/// Appends to `next` (held in the form of `text`) the units of `text` with the `used` units at `offset`
/// replaced by the scalar value `c`.
void appendReplaced(Text& text, std::size_t offset, std::size_t used, std::uint32_t c, Text& next);

} // namespace qrx::stringtext
