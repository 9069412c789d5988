// SPDX-License-Identifier: Apache-2.0
// Full Unicode case mapping of UTF-16 text for the reference host's string objects, one backend per platform.
#pragma once

#include <string>

namespace qrx::casemap {

/// The full uppercase mapping of UTF-16 `text` in the root locale (no language-specific rules: i maps to I
/// also for Turkish users); ß becomes SS. Unpaired surrogates are kept as they are, by all three mappings.
/// Throws std::bad_alloc when memory runs out and std::runtime_error when the platform's mapping fails.
std::u16string toUpper(const std::u16string& text);

/// The full lowercase mapping in the root locale; a capital sigma that ends a word becomes ς.
std::u16string toLower(const std::u16string& text);

/// The full case folding used by case-insensitive comparison: texts that differ only in case fold to the same
/// text (Straße and STRASSE both give strasse).
std::u16string foldCase(const std::u16string& text);

} // namespace qrx::casemap
