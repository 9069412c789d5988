// SPDX-License-Identifier: Apache-2.0
// Fuzzes ConvertFramesToTC and ConvertFramesToTCString: any count, rate and drop flag; a count within the
// 120 hours gives a timecode in range that ConvertTCToFrames counts back, and a label that reads as it.
#include "FuzzSupport.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 13) {
        return 0;
    }
    std::uint64_t rawCount = 0;
    std::memcpy(&rawCount, data, 8);
    std::uint32_t rate = 0;
    std::memcpy(&rate, data + 8, 4);
    const bool drop = (data[12] & 1) != 0;
    // Mostly small rates and counts within reach, now and then any value.
    if ((data[12] & 2) == 0) {
        rate %= 10000;
    }
    const auto count = static_cast<std::int64_t>((data[12] & 4) == 0 ? rawCount % 5000000000u : rawCount);

    const bool drops = drop && (rate == 30 || rate == 60);
    const std::uint64_t end = drops ? (432000u * rate - 6480u * (rate / 15)) : std::uint64_t{432000} * rate;
    const bool valid = rate >= 1 && rate <= 9942 && count >= 0 && static_cast<std::uint64_t>(count) < end;

    std::uint32_t fields[4] = {0xA5A5A5A5u, 0xA5A5A5A5u, 0xA5A5A5A5u, 0xA5A5A5A5u};
    const std::int32_t made =
        UTIL::ConvertFramesToTC(count, rate, drop, &fields[0], &fields[1], &fields[2], &fields[3]);
    char text[UTIL::kTCStringSize + 1];
    std::memset(text, 'x', sizeof text);
    const std::int32_t written = UTIL::ConvertFramesToTCString(count, rate, drop, text, UTIL::kTCStringSize);
    if (!valid) {
        check(made == E_INVALIDARG && written == E_INVALIDARG);
        check(fields[0] == 0xA5A5A5A5u && fields[1] == 0xA5A5A5A5u && fields[2] == 0xA5A5A5A5u &&
              fields[3] == 0xA5A5A5A5u);
        check(text[0] == 'x');
        return 0;
    }
    check(made == S_OK && written == S_OK);
    const std::uint32_t h = fields[0];
    const std::uint32_t m = fields[1];
    const std::uint32_t s = fields[2];
    const std::uint32_t f = fields[3];
    check(h < 120 && m < 60 && s < 60 && f < rate);
    check(!drops || s != 0 || m % 10 == 0 || f >= rate / 15); // never a frame number that drop frame skips
    std::uint32_t back = 0;
    check(UTIL::ConvertTCToFrames(h, m, s, f, rate, drop, &back) == S_OK && back == count);

    // The label: hours, minutes and seconds in two digits (hours three from 100), frames as wide as the
    // highest frame number at the rate, ';' before them only where drop frame applies.
    const int frameDigits = rate <= 100 ? 2 : rate <= 1000 ? 3 : 4;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02u:%02u:%02u%c%0*u", h, m, s, drops ? ';' : ':', frameDigits,
                  f);
    check(std::strcmp(text, expected) == 0);
    check(text[UTIL::kTCStringSize] == 'x');
    const std::size_t length = std::strlen(text);
    check(UTIL::ConvertFramesToTCString(count, rate, drop, text, length) == E_INVALIDARG);
    return 0;
}
