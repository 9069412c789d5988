// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the benchmarks: a started library, sample texts and a scratch directory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zavbench {

/// Starts the library once for the whole run (log files go to the scratch directory).
void startLibrary();

/// A directory of the run's own, removed when the process ends.
const std::string& scratchDirectory();

/// `bytes` of UTF-8 text: plain ASCII, 30% accented Latin, or CJK.
enum class TextKind { Ascii, Accented, Cjk };
std::string sampleText(TextKind kind, std::size_t bytes);

/// A 64-byte media file path in UTF-8.
std::string samplePath64();

/// A plain scalar UTF-8 to UTF-16 loop and back: the hand-written baseline.
std::u16string scalarToUtf16(const std::string& utf8);
std::string scalarToUtf8(const std::u16string& utf16);

/// The Windows-form path of a POSIX directory under the default drive mapping (Z: is /).
std::u16string windowsForm(const std::string& posixPath);

} // namespace zavbench
