// The log sink's printf engine: conversions, flags, width, precision and length modifiers over three
// encodings.
#include "QRXFormat.h"

#include "QRXUnicode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qrx {
namespace {

using unicode::isScalarValue;
using unicode::kReplacementCharacter;

std::uint32_t decode(const unsigned char* text, std::size_t count, std::size_t* pUsed) {
    return unicode::decodeUTF8(text, count, pUsed);
}
std::uint32_t decode(const unsigned short* text, std::size_t count, std::size_t* pUsed) {
    return unicode::decodeUTF16(text, count, pUsed);
}
std::uint32_t decode(const std::uint32_t* text, std::size_t count, std::size_t* pUsed) {
    return unicode::decodeUTF32(text, count, pUsed);
}

/// Reads the character at `p` and advances past it; `end` is the text's terminating zero unit, which is
/// never read as part of a character.
template <class Unit>
std::uint32_t decodeNext(const Unit*& p, const Unit* end) {
    if (*p < 0x80) {
        return *p++; // ASCII, the common case, without a call
    }
    std::size_t used = 1;
    const std::uint32_t c = decode(p, static_cast<std::size_t>(end - p), &used);
    p += used;
    return c;
}

/// The end of zero-terminated text: its terminating zero unit.
template <class Unit>
const Unit* endOf(const Unit* text) {
    return text + unicode::textLength(text, SIZE_MAX);
}
const unsigned char* endOf(const unsigned char* text) {
    return text + std::strlen(reinterpret_cast<const char*>(text));
}

void appendUTF8(TextOut& out, std::uint32_t c) {
    out.advance(unicode::encodeUTF8(c, reinterpret_cast<unsigned char*>(out.room(4))));
}

/// The length of the run of ASCII units at `p` that holds no `stop` unit (zero always stops it); `end` is
/// the text's terminating zero unit.
template <class Unit>
std::size_t asciiRun(const Unit* p, const Unit* /*end*/, Unit stop) {
    std::size_t n = 0;
    while (p[n] != 0 && p[n] < 0x80 && p[n] != stop) {
        ++n;
    }
    return n;
}
/// The same for UTF-8, eight bytes at a time while they lie before the end.
std::size_t asciiRun(const unsigned char* p, const unsigned char* end, unsigned char stop) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const std::uint64_t stops = kOnes * stop;
    std::size_t n = 0;
    while (end - (p + n) >= 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p + n, sizeof chunk);
        const std::uint64_t matches = chunk ^ stops; // a zero byte where the stop unit is
        // The high bit of each byte beyond ASCII, and of the first stop unit (a borrow marks only bytes
        // above the first zero byte, so the lowest mark is exact).
        const std::uint64_t marks = (chunk | ((matches - kOnes) & ~matches)) & kHighBits;
        if (marks != 0) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return n + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
#else
            break; // found below, a byte at a time
#endif
        }
        n += 8;
    }
    while (p[n] != 0 && p[n] < 0x80 && p[n] != stop) {
        ++n;
    }
    return n;
}

/// Appends `count` ASCII units as the bytes they are.
void appendAscii(TextOut& out, const unsigned char* units, std::size_t count) {
    out.append(reinterpret_cast<const char*>(units), count);
}
template <class Unit>
void appendAscii(TextOut& out, const Unit* units, std::size_t count) {
    char* at = out.room(count);
    for (std::size_t i = 0; i < count; ++i) {
        at[i] = static_cast<char>(units[i]);
    }
    out.advance(count);
}

/// Appends at most `limit` characters of `text` (all when `limit` is negative); returns how many. Runs of
/// ASCII, which need no decoding, are copied whole.
template <class Unit>
std::size_t appendText(TextOut& out, const Unit* text, long long limit) {
    std::size_t count = 0;
    const Unit* end = endOf(text);
    if (limit < 0) {
        for (;;) {
            const std::size_t run = asciiRun(text, end, Unit(0));
            appendAscii(out, text, run);
            text += run;
            count += run;
            if (text == end) {
                return count;
            }
            appendUTF8(out, decodeNext(text, end));
            ++count;
        }
    }
    while (text != end && static_cast<long long>(count) < limit) {
        appendUTF8(out, decodeNext(text, end));
        ++count;
    }
    return count;
}

/// A va_list held in a struct, so one argument list can be read through several functions on every ABI
/// (va_list is an array type on some of them).
struct ArgList {
    va_list list;
};

enum class TextKind { utf8, utf16, utf32 };

template <class Unit>
constexpr TextKind kindOf();
template <>
constexpr TextKind kindOf<unsigned char>() {
    return TextKind::utf8;
}
template <>
constexpr TextKind kindOf<unsigned short>() {
    return TextKind::utf16;
}
template <>
constexpr TextKind kindOf<std::uint32_t>() {
    return TextKind::utf32;
}

enum class Length { none, hh, h, l, ll, z };

/// One parsed conversion: flags, width, precision (-1 when absent), length and the conversion letter.
struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    long long width = 0;
    long long precision = -1;
    Length length = Length::none;
    std::uint32_t conversion = 0;
};

void pad(TextOut& out, long long count, char fill) {
    if (count > 0) {
        out.append(static_cast<std::size_t>(count), fill);
    }
}

/// Writes `body` (of `characters` characters) padded to the width.
void appendPadded(TextOut& out, const Directive& directive, const std::string& body,
                  std::size_t characters) {
    const long long padding = directive.width - static_cast<long long>(characters);
    if (!directive.left) {
        pad(out, padding, ' ');
    }
    out.append(body.data(), body.size());
    if (directive.left) {
        pad(out, padding, ' ');
    }
}

/// Writes a decimal number with no flag, width or precision: its digits, after a '-' when negative. The
/// digits are counted first and written in place, last to first.
void appendPlainDecimal(TextOut& out, bool negative, unsigned long long magnitude) {
    std::size_t digits = 1;
    for (unsigned long long rest = magnitude; rest >= 10; rest /= 10) {
        ++digits;
    }
    const std::size_t count = digits + (negative ? 1 : 0);
    char* at = out.room(count);
    if (negative) {
        *at = '-';
    }
    for (char* p = at + count; digits != 0; --digits) {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    out.advance(count);
}

void appendInteger(TextOut& out, const Directive& directive, bool negative,
                   unsigned long long magnitude) {
    // A plain %d, %i or %u (no flag, width or precision), the common case, is written straight out.
    if (!directive.left && !directive.plus && !directive.space && !directive.alternate && !directive.zero &&
        directive.width == 0 && directive.precision < 0 &&
        (directive.conversion == 'd' || directive.conversion == 'i' || directive.conversion == 'u')) {
        appendPlainDecimal(out, negative, magnitude);
        return;
    }
    const char* digitsOf = directive.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned base =
        (directive.conversion == 'x' || directive.conversion == 'X' || directive.conversion == 'p') ? 16
        : directive.conversion == 'o'                                                               ? 8
                                                                                                    : 10;
    char reversed[24]; // 22 octal digits hold 64 bits
    std::size_t count = 0;
    for (unsigned long long v = magnitude; v != 0; v /= base) {
        reversed[count++] = digitsOf[v % base];
    }
    std::string digits(count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        digits[i] = reversed[count - 1 - i];
    }
    // Precision is the minimum number of digits; with the default of one, zero prints "0", with ".0" nothing.
    const long long minimumDigits = directive.precision >= 0 ? directive.precision : 1;
    if (static_cast<long long>(digits.size()) < minimumDigits) {
        digits.insert(0, static_cast<std::size_t>(minimumDigits) - digits.size(), '0');
    }

    std::string prefix;
    const bool isSigned = directive.conversion == 'd' || directive.conversion == 'i';
    if (negative) {
        prefix = "-";
    } else if (isSigned && directive.plus) {
        prefix = "+";
    } else if (isSigned && directive.space) {
        prefix = " ";
    }
    if (directive.conversion == 'p' || (directive.alternate && magnitude != 0 && base == 16)) {
        prefix += directive.conversion == 'X' ? "0X" : "0x";
    } else if (directive.alternate && base == 8 && (digits.empty() || digits[0] != '0')) {
        digits.insert(digits.begin(), '0');
    }

    const long long length = static_cast<long long>(prefix.size() + digits.size());
    if (directive.zero && !directive.left && directive.precision < 0) {
        out.append(prefix.data(), prefix.size());
        pad(out, directive.width - length, '0');
        out.append(digits.data(), digits.size());
        return;
    }
    appendPadded(out, directive, prefix + digits, static_cast<std::size_t>(length));
}

long long signedArgument(ArgList& args, Length length) {
    switch (length) {
    case Length::hh:
        return static_cast<signed char>(va_arg(args.list, int));
    case Length::h:
        return static_cast<short>(va_arg(args.list, int));
    case Length::l:
        return va_arg(args.list, long);
    case Length::ll:
        return va_arg(args.list, long long);
    case Length::z:
        return va_arg(args.list, std::ptrdiff_t);
    case Length::none:
        break;
    }
    return va_arg(args.list, int);
}

unsigned long long unsignedArgument(ArgList& args, Length length) {
    switch (length) {
    case Length::hh:
        return static_cast<unsigned char>(va_arg(args.list, unsigned int));
    case Length::h:
        return static_cast<unsigned short>(va_arg(args.list, unsigned int));
    case Length::l:
        return va_arg(args.list, unsigned long);
    case Length::ll:
        return va_arg(args.list, unsigned long long);
    case Length::z:
        return va_arg(args.list, std::size_t);
    case Length::none:
        break;
    }
    return va_arg(args.list, unsigned int);
}

/// The encoding of a %s or %S argument: "h" always UTF-8 and "l" always UTF-16; otherwise %s takes text of
/// the format's own encoding and %S the other common one (UTF-16 in a UTF-8 format, UTF-8 in a wide one).
TextKind argumentKind(const Directive& directive, TextKind formatKind) {
    if (directive.length == Length::h) {
        return TextKind::utf8;
    }
    if (directive.length == Length::l) {
        return TextKind::utf16;
    }
    if (directive.conversion == 's') {
        return formatKind;
    }
    return formatKind == TextKind::utf8 ? TextKind::utf16 : TextKind::utf8;
}

/// Appends the text of a string argument straight to `out` (no width, no precision to apply).
void appendStringDirect(TextOut& out, TextKind kind, ArgList& args) {
    switch (kind) {
    case TextKind::utf8:
        if (const auto* text = va_arg(args.list, const unsigned char*)) {
            appendText(out, text, -1);
            return;
        }
        break;
    case TextKind::utf16:
        if (const auto* text = va_arg(args.list, const unsigned short*)) {
            appendText(out, text, -1);
            return;
        }
        break;
    case TextKind::utf32:
        if (const auto* text = va_arg(args.list, const std::uint32_t*)) {
            appendText(out, text, -1);
            return;
        }
        break;
    }
    out.append("(null)");
}

/// Appends at most `limit` characters of the text at `text` (null gives "(null)") to `body`; returns how
/// many characters, 0 for "(null)".
template <class Unit>
std::size_t bodyText(std::string& body, const Unit* text, long long limit) {
    if (text == nullptr) {
        body = "(null)";
        return 0;
    }
    TextOut out(body);
    const std::size_t characters = appendText(out, text, limit);
    out.finish();
    return characters;
}

void appendString(TextOut& out, const Directive& directive, TextKind kind, ArgList& args) {
    if (directive.width == 0 && directive.precision < 0) {
        appendStringDirect(out, kind, args);
        return;
    }
    std::string body;
    std::size_t characters = 0;
    switch (kind) {
    case TextKind::utf8:
        characters = bodyText(body, va_arg(args.list, const unsigned char*), directive.precision);
        break;
    case TextKind::utf16:
        characters = bodyText(body, va_arg(args.list, const unsigned short*), directive.precision);
        break;
    case TextKind::utf32:
        characters = bodyText(body, va_arg(args.list, const std::uint32_t*), directive.precision);
        break;
    }
    if (characters == 0) {
        characters = body.size(); // "(null)" or empty
    }
    appendPadded(out, directive, body, characters);
}

template <class Unit>
void format(TextOut& out, const Unit* formatText, va_list source) {
    if (formatText == nullptr) {
        out.append("(null)");
        return;
    }
    ArgList args;
    va_copy(args.list, source);
    const Unit* p = formatText;
    const Unit* end = endOf(formatText);
    while (p != end) {
        // The text between conversions is mostly ASCII: copied a run at a time.
        const std::size_t run = asciiRun(p, end, Unit('%'));
        if (run != 0) {
            appendAscii(out, p, run);
            p += run;
            continue;
        }
        const std::uint32_t c = decodeNext(p, end);
        if (c != '%') {
            appendUTF8(out, c);
            continue;
        }
        // The conversion's own text (ASCII up to its letter), written back as it stands when the conversion
        // is refused or unknown.
        const Unit* text = p - 1;
        // A plain %s or %d, the common case, is written without parsing flags, width or precision.
        if (*p == 's') {
            ++p;
            appendStringDirect(out, kindOf<Unit>(), args);
            continue;
        }
        if (*p == 'd') {
            ++p;
            const int value = va_arg(args.list, int);
            appendPlainDecimal(out, value < 0,
                               value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value));
            continue;
        }
        Directive directive;
        for (;; ++p) {
            const Unit unit = *p;
            if (unit == '-') {
                directive.left = true;
            } else if (unit == '+') {
                directive.plus = true;
            } else if (unit == ' ') {
                directive.space = true;
            } else if (unit == '#') {
                directive.alternate = true;
            } else if (unit == '0') {
                directive.zero = true;
            } else {
                break;
            }
        }
        if (*p == '*') {
            ++p;
            const int width = va_arg(args.list, int);
            directive.left = directive.left || width < 0;
            directive.width = width < 0 ? -static_cast<long long>(width) : width;
        } else {
            for (; *p >= '0' && *p <= '9'; ++p) {
                directive.width =
                    directive.width < 100000 ? directive.width * 10 + (*p - '0') : directive.width;
            }
        }
        if (*p == '.') {
            ++p;
            directive.precision = 0;
            if (*p == '*') {
                ++p;
                const int precision = va_arg(args.list, int);
                directive.precision = precision < 0 ? -1 : precision;
            } else {
                for (; *p >= '0' && *p <= '9'; ++p) {
                    directive.precision = directive.precision < 100000 ? directive.precision * 10 + (*p - '0')
                                                                       : directive.precision;
                }
            }
        }
        if (*p == 'h') {
            ++p;
            directive.length = Length::h;
            if (*p == 'h') {
                ++p;
                directive.length = Length::hh;
            }
        } else if (*p == 'l') {
            ++p;
            directive.length = Length::l;
            if (*p == 'l') {
                ++p;
                directive.length = Length::ll;
            }
        } else if (*p == 'z') {
            ++p;
            directive.length = Length::z;
        }
        if (*p == 0) {
            appendAscii(out, text, static_cast<std::size_t>(p - text)); // a format that ends inside a conversion
            break;
        }
        const Unit* letter = p;
        directive.conversion = decodeNext(p, end);
        switch (directive.conversion) {
        case 'd':
        case 'i': {
            const long long value = signedArgument(args, directive.length);
            const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                           : static_cast<unsigned long long>(value);
            appendInteger(out, directive, value < 0, magnitude);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            appendInteger(out, directive, false, unsignedArgument(args, directive.length));
            break;
        case 'p': {
            directive.precision = -1;
            const void* pointer = va_arg(args.list, const void*);
            appendInteger(out, directive, false, reinterpret_cast<std::uintptr_t>(pointer));
            break;
        }
        case 'c': {
            const int value = va_arg(args.list, int);
            const auto code = static_cast<std::uint32_t>(value);
            std::string body;
            TextOut bodyOut(body);
            appendUTF8(bodyOut, value >= 0 && isScalarValue(code) ? code : kReplacementCharacter);
            bodyOut.finish();
            appendPadded(out, directive, body, 1);
            break;
        }
        case 's':
        case 'S':
            appendString(out, directive, argumentKind(directive, kindOf<Unit>()), args);
            break;
        case '%':
            out.push('%');
            break;
        case 'n':
            // Refused: nothing is stored through the pointer. It is taken off the list so that the
            // conversions after it still meet their own arguments, and the conversion is written as it
            // stands.
            (void)va_arg(args.list, void*);
            appendAscii(out, text, static_cast<std::size_t>(p - text));
            break;
        default:
            // Unknown: written as it stands, no argument taken.
            appendAscii(out, text, static_cast<std::size_t>(letter - text));
            appendUTF8(out, directive.conversion);
            break;
        }
    }
    va_end(args.list);
}

template <class Unit>
std::string convert(const Unit* text) {
    return text != nullptr ? unicode::toUTF8(text, SIZE_MAX) : std::string("(null)");
}

} // namespace

void appendMessage(TextOut& out, const unsigned char* format, va_list args) {
    qrx::format(out, format, args);
}
void appendMessage(TextOut& out, const unsigned short* format, va_list args) {
    qrx::format(out, format, args);
}
void appendMessage(TextOut& out, const std::uint32_t* format, va_list args) {
    qrx::format(out, format, args);
}

namespace {
template <class Unit>
std::string formatted(const Unit* format, va_list args) {
    std::string text;
    TextOut out(text);
    qrx::format(out, format, args);
    out.finish();
    return text;
}

template <class Unit>
void appendTextOrNull(TextOut& out, const Unit* text) {
    if (text == nullptr) {
        out.append("(null)");
    } else {
        appendText(out, text, -1);
    }
}
} // namespace

std::string formatMessage(const unsigned char* format, va_list args) {
    return formatted(format, args);
}
std::string formatMessage(const unsigned short* format, va_list args) {
    return formatted(format, args);
}
std::string formatMessage(const std::uint32_t* format, va_list args) {
    return formatted(format, args);
}

void appendUTF8Text(TextOut& out, const unsigned char* text) {
    appendTextOrNull(out, text);
}
void appendUTF8Text(TextOut& out, const unsigned short* text) {
    appendTextOrNull(out, text);
}
void appendUTF8Text(TextOut& out, const std::uint32_t* text) {
    appendTextOrNull(out, text);
}

std::string toUTF8(const unsigned char* text) {
    return convert(text);
}
std::string toUTF8(const unsigned short* text) {
    return convert(text);
}
std::string toUTF8(const std::uint32_t* text) {
    return convert(text);
}

} // namespace qrx
