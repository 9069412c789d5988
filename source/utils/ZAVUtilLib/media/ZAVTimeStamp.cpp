// SPDX-License-Identifier: Apache-2.0
// AAF time stamps from time values and from date-time text with fixed field positions.
#include "ZAVCivilCalendar.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVString.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace UTIL {

namespace {

/// Where each field of the date-time text starts and how many bytes it spans, in the order they are read.
struct TextField {
    std::size_t position;
    std::size_t width;
};
constexpr TextField kYearField{0, 4};
constexpr TextField kMonthField{5, 2};
constexpr TextField kDayField{8, 2};
constexpr TextField kHourField{11, 2};
constexpr TextField kMinuteField{14, 2};
constexpr TextField kSecondField{17, 2};

constexpr std::size_t kWidestField = 4;

/// The decimal value of a field as atoi reads it (white space, one sign, digits; 0 without a digit), taken
/// as a substring is: a field past the end is cut there, one at the very end is empty, and one that starts
/// beyond the end throws std::out_of_range.
int fieldValue(const std::vector<char>& text, const TextField& field) {
    if (field.position > text.size()) {
        throw std::out_of_range("the date-time text ends before a field");
    }
    char digits[kWidestField + 1] = {};
    const std::size_t count = std::min({field.width, kWidestField, text.size() - field.position});
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(field.position), count, digits);
    return std::atoi(digits);
}

/// The low 8 bits of a field's value, as the stamp's one-byte fields keep it.
std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

/// The UTF-8 bytes of `text` up to its first zero, read through a wrapper that is gone when this returns.
std::vector<char> utf8Copy(IQRXString* text) {
    const ZAVString utf8(kUnicodeTypeUTF8, text);
    const char* bytes = reinterpret_cast<const char*>(utf8.GetUTF8String());
    if (bytes == nullptr) {
        return std::vector<char>();
    }
    return std::vector<char>(bytes, bytes + std::strlen(bytes));
}

} // namespace

std::int32_t ConvertTime(std::int32_t time, aafTimeStamp_t* pStamp) {
    if (pStamp == nullptr) {
        return E_INVALIDARG;
    }
    // Own calendar arithmetic rather than gmtime: no shared static result, and the dates before 1970 that
    // some runtimes refuse come out right.
    const zav::civil::Date date = zav::civil::dateFromSeconds(time);
    *pStamp = aafTimeStamp_t{};
    pStamp->date.year = static_cast<std::int16_t>(date.year); // 1901 to 2038: always fits
    pStamp->date.month = static_cast<std::uint8_t>(date.month);
    pStamp->date.day = static_cast<std::uint8_t>(date.day);
    return S_OK;
}

std::int32_t ConvertTimeString(IQRXString* text, aafTimeStamp_t* pStamp) {
    if (pStamp == nullptr) {
        return E_INVALIDARG;
    }
    try {
        const std::vector<char> bytes = utf8Copy(text);
        // Each field is stored as soon as it is read: a text that ends early keeps the fields before it.
        const int year = fieldValue(bytes, kYearField);
        pStamp->date.year =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(year)));
        pStamp->date.month = lowByte(fieldValue(bytes, kMonthField));
        pStamp->date.day = lowByte(fieldValue(bytes, kDayField));
        pStamp->time.hour = lowByte(fieldValue(bytes, kHourField));
        pStamp->time.minute = lowByte(fieldValue(bytes, kMinuteField));
        pStamp->time.second = lowByte(fieldValue(bytes, kSecondField));
        pStamp->time.fraction = 0;
        return S_OK;
    } catch (std::int32_t code) {
        return code;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace UTIL
