// SPDX-License-Identifier: Apache-2.0
// The text of a log line: its time stamp, level, module and message, built in the calling thread's buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace qrx {

/// Builds "2026-12-22 15:04:05.123 [16] module: message" and a line end in the calling thread's buffer and
/// returns it, `*pSize` its length; the text stays valid until the thread's next line. Line ends at the end
/// of the message are dropped, so a message written with a trailing "\n" still takes one line; control
/// characters elsewhere in the module name and the message are written as escapes (\n, \xHH, \u0085,
/// \u2028), so that a line never holds more than one line end. Throws std::bad_alloc when the buffer
/// cannot grow.
const char* buildLine(std::uint32_t level, const unsigned char* module, const unsigned char* format,
                      va_list args, std::size_t* pSize);
const char* buildLine(std::uint32_t level, const unsigned short* module, const unsigned short* format,
                      va_list args, std::size_t* pSize);
const char* buildLine(std::uint32_t level, const std::uint32_t* module, const std::uint32_t* format,
                      va_list args, std::size_t* pSize);

/// Gives back the room of a very long line once it is written, so that the thread does not keep it.
void trimLineRoom();

} // namespace qrx
