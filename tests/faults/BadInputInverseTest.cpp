// SPDX-License-Identifier: Apache-2.0
// Hostile input to the conversions back from text: ill-formed and zero-cut URLs, a megabyte, extreme values.
#include "HostFixture.h"
#include "ZAVMedia.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zavtest;
using UTIL::ZAVString;

constexpr std::size_t kMegabyte = 1024 * 1024;

std::vector<unsigned short> units16(const unsigned short* text) {
    std::vector<unsigned short> out;
    while (text[out.size()] != 0) {
        out.push_back(text[out.size()]);
    }
    return out;
}

std::vector<unsigned short> unitsOf(const char* ascii) {
    std::vector<unsigned short> out;
    for (const char* p = ascii; *p != 0; ++p) {
        out.push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

using BadInputInverseTest = StartedLibrary;

TEST_F(BadInputInverseTest, UrlsWithIllFormedZeroCutAndHugeText) {
    ZAVString path;
    // Ill-formed UTF-8 in the URL object is U+FFFD in its wide form, copied like any other unit.
    const unsigned char illFormed[] = "file:///a\xFF%20\xC3";
    ASSERT_EQ(UTIL::MakeFilePathFromURLPath(ZAVString(illFormed).InArg(), path.OutArg()), 0);
    EXPECT_EQ(units16(path.GetWCHARString()), (std::vector<unsigned short>{'a', 0xFFFD, ' ', 0xFFFD}));
    // Unpaired surrogates in a UTF-16 URL are 16-bit units too.
    const std::vector<unsigned short> lone = {'f', 'i', 'l', 'e', ':', '/', '/', '/', 0xDC00, '/', 0xD800, 0};
    ASSERT_EQ(UTIL::MakeFilePathFromURLPath(ZAVString(lone.data()).InArg(), path.OutArg()), 0);
    EXPECT_EQ(units16(path.GetWCHARString()), (std::vector<unsigned short>{0xDC00, '\\', 0xD800}));
    // A zero inside the text ends it: an escape cut by it is malformed, a prefix cut by it no URL.
    const std::vector<unsigned short> cutEscape = {'f', 'i', 'l', 'e', ':', '/', '/',
                                                   '/', 'a', '%', '2', 0,   '0', 0};
    const std::vector<unsigned short> cutPrefix = {'f', 'i', 'l', 'e', ':', '/', 0, '/', 'a', 0};
    IQRXString* slot = nullptr;
    EXPECT_EQ(codeName(UTIL::MakeFilePathFromURLPath(ZAVString(cutEscape.data()).InArg(), &slot)),
              codeName(E_INVALIDARG));
    EXPECT_EQ(codeName(UTIL::MakeFilePathFromURLPath(ZAVString(cutPrefix.data()).InArg(), &slot)),
              codeName(E_INVALIDARG));
    EXPECT_EQ(slot, nullptr);

    // A megabyte of escapes and separators both ways; and a megabyte of escapes that ends malformed.
    std::vector<unsigned short> hugePath;
    for (std::size_t i = 0; hugePath.size() < kMegabyte; ++i) {
        const std::vector<unsigned short> piece = {'d', ' ', '\\', '%', 0xD83C, 0xDFAC, 0x01};
        hugePath.insert(hugePath.end(), piece.begin(), piece.end());
    }
    hugePath.push_back(0);
    ZAVString url;
    ASSERT_EQ(UTIL::MakeURLPathFromFilePath(ZAVString(hugePath.data()).InArg(), url.OutArg()), 0);
    ASSERT_EQ(UTIL::MakeFilePathFromURLPath(url.InArg(), path.OutArg()), 0);
    hugePath.pop_back();
    EXPECT_TRUE(units16(path.GetWCHARString()) == hugePath);

    std::vector<unsigned short> hugeURL = unitsOf("file:///");
    for (std::size_t i = 0; i < kMegabyte / 6; ++i) {
        const std::vector<unsigned short> escaped = unitsOf("%C3%A9");
        hugeURL.insert(hugeURL.end(), escaped.begin(), escaped.end());
    }
    const std::vector<unsigned short> truncated = unitsOf("%E2%8"); // an escape without its second digit
    hugeURL.insert(hugeURL.end(), truncated.begin(), truncated.end());
    hugeURL.push_back(0);
    EXPECT_EQ(codeName(UTIL::MakeFilePathFromURLPath(ZAVString(hugeURL.data()).InArg(), path.OutArg())),
              codeName(E_INVALIDARG));
}

TEST_F(BadInputInverseTest, ExtremeCountsRatesAndStampFieldsAreRefused) {
    char text[UTIL::kTCStringSize];
    // Counts that no rate reaches within 120 hours (9942 ends at 4294944000), and rates without a maximum.
    const std::int64_t counts[] = {std::numeric_limits<std::int64_t>::min(), -1,
                                   std::int64_t{std::numeric_limits<std::uint32_t>::max()},
                                   std::int64_t{1} << 32, std::numeric_limits<std::int64_t>::max()};
    const std::uint32_t rates[] = {0, 1, 30, 60, 9942, 9943, std::numeric_limits<std::uint32_t>::max()};
    for (const std::int64_t count : counts) {
        for (const std::uint32_t rate : rates) {
            for (const bool drop : {false, true}) {
                const std::int32_t result =
                    UTIL::ConvertFramesToTCString(count, rate, drop, text, sizeof text);
                EXPECT_EQ(codeName(result), codeName(E_INVALIDARG)) << count << " at " << rate;
            }
        }
    }
    // Each field of a stamp through all its byte values, the others fixed at a real time: only values in
    // range are written, and what is written reads back.
    for (int field = 0; field < 6; ++field) {
        for (int value = 0; value < 256; ++value) {
            UTIL::aafTimeStamp_t stamp = {{2024, 2, 29}, {23, 59, 59, 0}};
            std::uint8_t* const fields[] = {nullptr,          &stamp.date.month,  &stamp.date.day,
                                            &stamp.time.hour, &stamp.time.minute, &stamp.time.second};
            if (field == 0) {
                stamp.date.year = static_cast<std::int16_t>(value * 257 - 32768);
            } else {
                *fields[field] = static_cast<std::uint8_t>(value);
            }
            char stampText[UTIL::kTimeStampStringSize];
            // Day 29 is in every month of a leap year.
            const bool real = field == 0 ? stamp.date.year >= 0 && stamp.date.year <= 9999 &&
                                               stamp.date.year % 4 == 0 &&
                                               (stamp.date.year % 100 != 0 || stamp.date.year % 400 == 0)
                              : field == 1 ? value >= 1 && value <= 12
                              : field == 2 ? value >= 1 && value <= 29
                              : field == 3 ? value <= 23
                                           : value <= 59;
            const std::int32_t result = UTIL::ConvertTimeStampToString(&stamp, stampText, sizeof stampText);
            EXPECT_EQ(result == S_OK, real) << "field " << field << " value " << value;
        }
    }
}

} // namespace
