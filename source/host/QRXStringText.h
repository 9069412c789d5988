// SPDX-License-Identifier: Apache-2.0
// The text of a host string object: its units in one of three storage forms, conversions between the forms,
// order by code point, and the checks of raw text that every operation makes. Internal to the string object
// (QRXString.cpp, QRXStringSearch.cpp).
#pragma once

#include "QRXHost.h"
#include "QRXInterfaces.h"
#include "QRXUnicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace qrx::stringtext {

using namespace unicode;

inline constexpr std::size_t kNoRoom = static_cast<std::size_t>(-1);
/// The longest text an object holds: positions and counts must fit a signed 32-bit value.
inline constexpr std::size_t kMaxUnits = 0x7FFFFFFE;

/// The three storage forms; UTF-16 and WCHAR share one.
enum class Form { utf8, utf16, utf32 };

inline bool formOf(_qrxUnicodeType type, Form* pForm) {
    switch (type) {
    case kUnicodeTypeUTF8:
        *pForm = Form::utf8;
        return true;
    case kUnicodeTypeUTF16:
    case kUnicodeTypeWCHAR:
        *pForm = Form::utf16;
        return true;
    case kUnicodeTypeUTF32:
        *pForm = Form::utf32;
        return true;
    }
    return false;
}

inline Form formOf(_qrxUnicodeType type) {
    Form form = Form::utf8;
    formOf(type, &form);
    return form;
}

/// A growable array of code units, always followed by a zero unit; grows without clearing new room.
template <class Unit>
class Units {
public:
    Units() = default;
    Units(Units&&) noexcept = default;
    Units& operator=(Units&&) noexcept = default;

    const Unit* text() const { return _data ? _data.get() : &kZero; }
    std::size_t size() const { return _size; }

    /// Room for `extra` more units after the present ones (and the zero after them).
    Unit* grow(std::size_t extra) {
        if (extra == kNoRoom || extra > kMaxUnits || _size + extra > kMaxUnits) {
            throw std::bad_alloc();
        }
        const std::size_t need = _size + extra + 1;
        if (need > _capacity) {
            const std::size_t capacity =
                std::max(need, _size == 0 ? need : std::min(_capacity * 2, kMaxUnits));
            std::unique_ptr<Unit[]> data(new Unit[capacity]);
            if (_size != 0) {
                std::memcpy(data.get(), _data.get(), _size * sizeof(Unit));
            }
            _data = std::move(data);
            _capacity = capacity;
        }
        return _data.get() + _size;
    }
    /// Takes `written` units that were written into the room of grow().
    void commit(std::size_t written) {
        _size += written;
        _data[_size] = 0;
    }
    void append(const Unit* units, std::size_t count) {
        Unit* out = grow(count);
        if (count != 0) {
            std::memcpy(out, units, count * sizeof(Unit));
        }
        commit(count);
    }
    void clear() {
        _size = 0;
        if (_data) {
            _data[0] = 0;
        }
    }

private:
    static constexpr Unit kZero = 0;
    std::unique_ptr<Unit[]> _data;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
};

using Units8 = Units<unsigned char>;
using Units16 = Units<unsigned short>;
using Units32 = Units<std::uint32_t>;

// Appends `count` units of one encoding, made well formed, to units of another.
inline void appendConverted(Units8& out, const unsigned char* in, std::size_t count) {
    out.commit(utf8ToUTF8(in, count, out.grow(maxUTF8ForUTF8(count))));
}
inline void appendConverted(Units8& out, const unsigned short* in, std::size_t count) {
    out.commit(utf16ToUTF8(in, count, out.grow(maxUTF8ForUTF16(count))));
}
inline void appendConverted(Units8& out, const std::uint32_t* in, std::size_t count) {
    out.commit(utf32ToUTF8(in, count, out.grow(maxUTF8ForUTF32(count))));
}
inline void appendConverted(Units16& out, const unsigned char* in, std::size_t count) {
    out.commit(utf8ToUTF16(in, count, out.grow(maxUTF16ForUTF8(count))));
}
inline void appendConverted(Units16& out, const unsigned short* in, std::size_t count) {
    // 16-bit text into 16-bit text keeps every unit, unpaired surrogates too: a Windows file name may hold
    // them, and a name that comes from the system must go back to it unchanged.
    std::copy(in, in + count, out.grow(count));
    out.commit(count);
}
inline void appendConverted(Units16& out, const std::uint32_t* in, std::size_t count) {
    out.commit(utf32ToUTF16(in, count, out.grow(maxUTF16ForUTF32(count))));
}
inline void appendConverted(Units32& out, const unsigned char* in, std::size_t count) {
    out.commit(utf8ToUTF32(in, count, out.grow(maxUTF32ForAny(count))));
}
inline void appendConverted(Units32& out, const unsigned short* in, std::size_t count) {
    out.commit(utf16ToUTF32(in, count, out.grow(maxUTF32ForAny(count))));
}
inline void appendConverted(Units32& out, const std::uint32_t* in, std::size_t count) {
    out.commit(utf32ToUTF32(in, count, out.grow(maxUTF32ForAny(count))));
}

inline std::uint32_t decodeAt(const unsigned char* text, std::size_t count, std::size_t* pUsed) {
    return decodeUTF8(text, count, pUsed);
}
inline std::uint32_t decodeAt(const unsigned short* text, std::size_t count, std::size_t* pUsed) {
    return decodeUTF16(text, count, pUsed);
}
inline std::uint32_t decodeAt(const std::uint32_t* text, std::size_t count, std::size_t* pUsed) {
    return decodeUTF32(text, count, pUsed);
}

inline std::size_t encodeAt(std::uint32_t c, unsigned char* out) {
    return encodeUTF8(c, out);
}
inline std::size_t encodeAt(std::uint32_t c, unsigned short* out) {
    return encodeUTF16(c, out);
}
inline std::size_t encodeAt(std::uint32_t c, std::uint32_t* out) {
    *out = c;
    return 1;
}

/// True when the unit at `at` of well-formed units is inside a character rather than at its start: a UTF-8
/// continuation byte, or the low surrogate of a pair. (16-bit units may hold a lone low surrogate, which is a
/// character of its own.)
inline bool isInsideCharacter(const unsigned char* text, std::size_t at) {
    return text[at] >= 0x80 && text[at] <= 0xBF;
}
inline bool isInsideCharacter(const unsigned short* text, std::size_t at) {
    return text[at] >= 0xDC00 && text[at] <= 0xDFFF && at > 0 && text[at - 1] >= 0xD800 &&
           text[at - 1] <= 0xDBFF;
}
inline bool isInsideCharacter(const std::uint32_t* /*text*/, std::size_t /*at*/) {
    return false;
}

/// Code point order of well-formed UTF-16 units: surrogates (the supplementary planes) sort after U+FFFF.
inline std::uint32_t orderKey(unsigned short unit) {
    if (unit >= 0xE000) {
        return unit - 0x800u;
    }
    if (unit >= 0xD800) {
        return unit + 0x2000u;
    }
    return unit;
}
inline std::uint32_t orderKey(char16_t unit) {
    return orderKey(static_cast<unsigned short>(unit));
}
inline std::uint32_t orderKey(unsigned char unit) {
    return unit;
}
inline std::uint32_t orderKey(std::uint32_t unit) {
    return unit;
}

/// Orders two well-formed texts of one encoding by code point: -1, 0 or 1.
template <class Unit>
std::int32_t compareByCodePoint(const Unit* a, std::size_t aCount, const Unit* b, std::size_t bCount) {
    const std::size_t common = std::min(aCount, bCount);
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return orderKey(a[i]) < orderKey(b[i]) ? -1 : 1;
        }
    }
    return aCount < bCount ? -1 : (aCount > bCount ? 1 : 0);
}

/// One text in one encoding: the units of its form are valid, the others are spare storage.
struct Text {
    _qrxUnicodeType type = kUnicodeTypeUTF8;
    Units8 u8;
    Units16 u16;
    Units32 u32;
};

/// The unit type of a Units reference.
template <class U>
using UnitOf = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<U>().text())>>;

/// The storage form of a unit type.
template <class Unit>
inline constexpr Form kFormOfUnit = std::is_same_v<Unit, unsigned char>    ? Form::utf8
                                    : std::is_same_v<Unit, unsigned short> ? Form::utf16
                                                                           : Form::utf32;

/// The units of `text` of unit type `Unit`.
template <class Unit>
Units<Unit>& unitsOf(Text& text) {
    if constexpr (kFormOfUnit<Unit> == Form::utf8) {
        return text.u8;
    } else if constexpr (kFormOfUnit<Unit> == Form::utf16) {
        return text.u16;
    } else {
        return text.u32;
    }
}

/// The units of `text` of the same form as `like`.
template <class Like>
auto& unitsLike(Text& text, const Like& /*like*/) {
    return unitsOf<UnitOf<const Like&>>(text);
}

/// Calls `f` with the units of the text's own form.
template <class F>
decltype(auto) withUnits(Text& text, F&& f) {
    switch (formOf(text.type)) {
    case Form::utf16:
        return f(text.u16);
    case Form::utf32:
        return f(text.u32);
    case Form::utf8:
    default:
        return f(text.u8);
    }
}

/// Appends `count` units of any encoding to the text, in the text's encoding.
template <class In>
void appendTo(Text& text, const In* in, std::size_t count) {
    withUnits(text, [&](auto& units) { appendConverted(units, in, count); });
}

inline std::u16string toU16String(const Units16& units) {
    return std::u16string(units.text(), units.text() + units.size());
}

/// Wraps an operation so that a failed allocation or platform call becomes a result code.
template <class F>
std::int32_t guarded(F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return QRX_E_OUTOFMEMORY;
    } catch (...) {
        return QRX_E_FAIL;
    }
}

/// Checks the data and count of raw text; a null pointer is allowed only with count 0.
template <class In>
std::int32_t checkedLength(const In* data, std::uint32_t count, std::size_t* pLength) {
    if (data == nullptr && count != 0) {
        return QRX_E_POINTER;
    }
    *pLength = textLength(data, count);
    return 0;
}

} // namespace qrx::stringtext
