// SPDX-License-Identifier: Apache-2.0
// Fuzzes ConvertTimeString: any text in any encoding, checked against the fixed-position field rules; a
// stamp read that is a real time is written back as text that reads as the same stamp.
#include "FuzzHost.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "startup/ZAVGlobals.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;

/// What the C runtime's atoi gives for `text`: white space, one sign, then decimal digits (few enough here
/// that nothing overflows).
int decimalValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    gpStringFactory = stringClassObject();
    const auto type = static_cast<_qrxUnicodeType>(1 + (data[0] & 3));
    const std::vector<unsigned char> bytes(data + 1, data + size);

    // The text object holds the input's bytes (mended by the host where ill-formed) in the chosen encoding.
    IQRXString* text = newString();
    check(text->AssignUTF8(type, bytes.data(), static_cast<std::uint32_t>(bytes.size())) == 0);
    const unsigned char* utf8 = nullptr;
    check(text->GetUTF8String(&utf8) == 0 && utf8 != nullptr);
    const std::string form(reinterpret_cast<const char*>(utf8));

    UTIL::aafTimeStamp_t stamp;
    std::memset(&stamp, 0xA5, sizeof stamp);
    UTIL::aafTimeStamp_t expected = stamp;
    const std::int32_t result = UTIL::ConvertTimeString(text, &stamp);

    struct Field {
        std::size_t position;
        std::size_t width;
    };
    const Field fields[] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    std::int32_t expectedResult = S_OK;
    for (std::size_t i = 0; i < 6; ++i) {
        if (fields[i].position > form.size()) {
            expectedResult = E_UNEXPECTED;
            break;
        }
        const int value = decimalValue(form.substr(fields[i].position, fields[i].width));
        switch (i) {
        case 0:
            expected.date.year = static_cast<std::int16_t>(value);
            break;
        case 1:
            expected.date.month = static_cast<std::uint8_t>(value);
            break;
        case 2:
            expected.date.day = static_cast<std::uint8_t>(value);
            break;
        case 3:
            expected.time.hour = static_cast<std::uint8_t>(value);
            break;
        case 4:
            expected.time.minute = static_cast<std::uint8_t>(value);
            break;
        default:
            expected.time.second = static_cast<std::uint8_t>(value);
            expected.time.fraction = 0;
            break;
        }
    }
    check(result == expectedResult);
    check(std::memcmp(&stamp, &expected, sizeof stamp) == 0);

    // A real time read is written back and read again as the same stamp, and counted in seconds when it lies
    // in the 32-bit range.
    char written[UTIL::kTimeStampStringSize];
    if (result == S_OK && UTIL::ConvertTimeStampToString(&stamp, written, sizeof written) == S_OK) {
        check(std::strlen(written) == 19);
        IQRXString* again = newString();
        check(again->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>(written), 19) == 0);
        UTIL::aafTimeStamp_t reread;
        check(UTIL::ConvertTimeString(again, &reread) == S_OK &&
              std::memcmp(&reread, &stamp, sizeof stamp) == 0);
        again->Release();
        std::int32_t seconds = 0;
        if (UTIL::ConvertTimeStampToTime(&stamp, &seconds) == S_OK) {
            UTIL::aafTimeStamp_t date;
            check(UTIL::ConvertTime(seconds, &date) == S_OK);
            check(date.date.year == stamp.date.year && date.date.month == stamp.date.month &&
                  date.date.day == stamp.date.day);
            check((seconds % 86400 + 86400) % 86400 ==
                  stamp.time.hour * 3600 + stamp.time.minute * 60 + stamp.time.second);
        } else {
            check(stamp.date.year <= 1901 || stamp.date.year >= 2038);
        }
    }

    // The caller's object keeps its encoding and text.
    const unsigned char* after = nullptr;
    check(text->GetUnicodeType() == type);
    check(text->GetUTF8String(&after) == 0 && form == reinterpret_cast<const char*>(after));
    check(UTIL::ConvertTimeString(text, nullptr) == E_INVALIDARG);
    text->Release();
    return 0;
}
