// SPDX-License-Identifier: Apache-2.0
// The log sink's printf engine: formats UTF-8, UTF-16 or UTF-32 formats with their arguments into UTF-8.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qrx {

/// Text appended to the bytes of a std::string used as a plain buffer: an append is a bounds check and a
/// copy, and the buffer grows (doubling) only when a line outgrows it. The string's size is its room;
/// `size()` is how much of it is text. The string is not touched by anything else while this writes to it.
class TextOut {
public:
    /// Writes into `storage` from its start; its present size is taken as room.
    explicit TextOut(std::string& storage) : _storage(storage) { reset(0); }

    std::size_t size() const { return static_cast<std::size_t>(_at - _storage.data()); }
    const char* data() const { return _storage.data(); }

    /// Room for `count` more bytes at the end, written by the caller and then taken with `advance`.
    char* room(std::size_t count) {
        if (static_cast<std::size_t>(_end - _at) < count) {
            grow(count);
        }
        return _at;
    }
    void advance(std::size_t count) { _at += count; }

    void append(const char* bytes, std::size_t count) {
        std::memcpy(room(count), bytes, count);
        _at += count;
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    void push(char c) {
        if (_at == _end) {
            grow(1);
        }
        *_at++ = c;
    }
    void append(std::size_t count, char fill) {
        std::memset(room(count), fill, count);
        _at += count;
    }
    /// The last byte written; the text must not be empty.
    char back() const { return _at[-1]; }
    void popBack() { --_at; }
    /// Keeps the first `count` bytes of the text (no more than its size).
    void truncate(std::size_t count) { _at = &_storage[0] + count; }

    /// Cuts the string to the text written (for callers that keep it as a string).
    void finish() { _storage.resize(size()); }

private:
    void reset(std::size_t used) {
        char* begin = &_storage[0];
        _at = begin + used;
        _end = begin + _storage.size();
    }
    void grow(std::size_t count) {
        const std::size_t used = size();
        std::size_t room = _storage.size() < 64 ? 64 : _storage.size();
        while (room - used < count) {
            room *= 2;
        }
        _storage.resize(room);
        reset(used);
    }

    std::string& _storage;
    char* _at = nullptr;
    char* _end = nullptr;
};

/// Formats `format` (zero-terminated, in the encoding of its unit type) with `args` into UTF-8, following
/// the rules documented for the log sink in QRXHost.h. `args` is only read through a copy. A null format
/// gives "(null)". Ill-formed text in the format or in a string argument becomes U+FFFD; nothing is read
/// past a terminating zero unit.
std::string formatMessage(const unsigned char* format, va_list args);
std::string formatMessage(const unsigned short* format, va_list args);
std::string formatMessage(const std::uint32_t* format, va_list args);

/// The UTF-8 form of zero-terminated text, ill-formed units as U+FFFD; null gives "(null)".
std::string toUTF8(const unsigned char* text);
std::string toUTF8(const unsigned short* text);
std::string toUTF8(const std::uint32_t* text);
/// The same, appended to `out`.
void appendUTF8Text(TextOut& out, const unsigned char* text);
void appendUTF8Text(TextOut& out, const unsigned short* text);
void appendUTF8Text(TextOut& out, const std::uint32_t* text);

} // namespace qrx
