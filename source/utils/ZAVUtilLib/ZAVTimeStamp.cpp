// AAF time stamps from time values and from date-time text with fixed field positions.
#include "ZAVCivilTime.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVString.h"

#include <cstdlib>
#include <string>

namespace UTIL {

namespace {

/// Where each field of the date-time text starts and how many bytes it spans, in the order they are read.
struct TextField {
    std::string::size_type position;
    std::string::size_type width;
};
constexpr TextField kYearField{0, 4};
constexpr TextField kMonthField{5, 2};
constexpr TextField kDayField{8, 2};
constexpr TextField kHourField{11, 2};
constexpr TextField kMinuteField{14, 2};
constexpr TextField kSecondField{17, 2};

/// The decimal value of a field as atoi reads it (white space, one sign, digits; 0 without a digit). A
/// position beyond the end of the text throws std::out_of_range; one at the end gives an empty field.
int fieldValue(const std::string& text, const TextField& field) {
    return std::atoi(text.substr(field.position, field.width).c_str());
}

/// The low 8 bits of a field's value, as the stamp's one-byte fields keep it.
std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

/// The UTF-8 bytes of `text` up to its first zero, read through a wrapper that is gone when this returns.
std::string utf8Copy(IQRXString* text) {
    const ZAVString utf8(kUnicodeTypeUTF8, text);
    const unsigned char* bytes = utf8.GetUTF8String();
    if (bytes == nullptr) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(bytes));
}

} // namespace

std::int32_t ConvertTime(std::int32_t time, aafTimeStamp_t* pStamp) {
    if (pStamp == nullptr) {
        return E_INVALIDARG;
    }
    // Own calendar arithmetic rather than gmtime: no shared static result, and the dates before 1970 that
    // some runtimes refuse come out right.
    const civil::Date date = civil::dateFromSeconds(time);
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
        const std::string bytes = utf8Copy(text);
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
