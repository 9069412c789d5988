// The log sink's printf engine: formats UTF-8, UTF-16 or UTF-32 formats with their arguments into UTF-8.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace qrx {

/// Formats `format` (zero-terminated, in the encoding of its unit type) with `args` into UTF-8, following
/// the rules documented for the log sink in QRXHost.h. `args` is only read through a copy. A null format
/// gives "(null)". Ill-formed text in the format or in a string argument becomes U+FFFD; nothing is read
/// past a terminating zero unit.
std::string formatMessage(const unsigned char* format, va_list args);
std::string formatMessage(const unsigned short* format, va_list args);
std::string formatMessage(const std::uint32_t* format, va_list args);

/// The same, appended to `out` (the line being built).
void appendMessage(std::string& out, const unsigned char* format, va_list args);
void appendMessage(std::string& out, const unsigned short* format, va_list args);
void appendMessage(std::string& out, const std::uint32_t* format, va_list args);

/// The UTF-8 form of zero-terminated text, ill-formed units as U+FFFD; null gives "(null)".
std::string toUTF8(const unsigned char* text);
std::string toUTF8(const unsigned short* text);
std::string toUTF8(const std::uint32_t* text);
/// The same, appended to `out`.
void appendUTF8Text(std::string& out, const unsigned char* text);
void appendUTF8Text(std::string& out, const unsigned short* text);
void appendUTF8Text(std::string& out, const std::uint32_t* text);

} // namespace qrx
