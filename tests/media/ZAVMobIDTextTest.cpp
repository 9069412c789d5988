// SPDX-License-Identifier: Apache-2.0
// MobIDs to their 64-digit text: field order, upper case, round trips both ways, refused arguments.
#include "ZAVMedia.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

using UTIL::aafMobID_t;
using UTIL::GetMobIDFromString;
using UTIL::GetStringFromMobID;

std::string textOf(const aafMobID_t& mobID) {
    char text[UTIL::kMobIDStringSize];
    EXPECT_EQ(GetStringFromMobID(&mobID, text, sizeof text), S_OK);
    return std::string(text);
}

std::string upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(ZAVMobIDTextTest, WritesTheFieldsInOrderWithTheMaterialIntegersAsNumbers) {
    aafMobID_t mobID{};
    for (int i = 0; i < 12; ++i) {
        mobID.SMPTELabel[i] = static_cast<std::uint8_t>(i);
    }
    mobID.length = 0x0C;
    mobID.instanceHigh = 0x0D;
    mobID.instanceMid = 0x0E;
    mobID.instanceLow = 0x0F;
    // Set as numbers: the text is the same on a machine of either byte order.
    mobID.material.Data1 = 0x10111213u;
    mobID.material.Data2 = 0x1415u;
    mobID.material.Data3 = 0x1617u;
    for (int i = 0; i < 8; ++i) {
        mobID.material.Data4[i] = static_cast<std::uint8_t>(0x18 + i);
    }
    EXPECT_EQ(textOf(mobID), "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
    aafMobID_t extremes;
    std::memset(&extremes, 0xFF, sizeof extremes);
    EXPECT_EQ(textOf(extremes), std::string(64, 'F'));
    EXPECT_EQ(textOf(aafMobID_t{}), std::string(64, '0'));
}

TEST(ZAVMobIDTextTest, TextToMobIDToTextGivesTheTextInUpperCase) {
    const std::string texts[] = {
        "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
        "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
        "060A2B340101010101010F00130000000b1c2e3a9f4d11d8a0e1c3e6e1c0ffee",
        "abcdefABCDEF0123456789abcdefABCDEF0123456789abcdefABCDEF01234567",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        aafMobID_t mobID{};
        ASSERT_EQ(GetMobIDFromString(text.c_str(), &mobID), S_OK);
        EXPECT_EQ(textOf(mobID), upper(text));
    }
}

TEST(ZAVMobIDTextTest, MobIDToTextToMobIDGivesTheMobIDForRandomBytes) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 2000; ++round) {
        aafMobID_t mobID;
        auto* bytes = reinterpret_cast<unsigned char*>(&mobID);
        for (std::size_t i = 0; i < sizeof mobID; ++i) {
            bytes[i] = static_cast<unsigned char>(random());
        }
        const std::string text = textOf(mobID);
        aafMobID_t back;
        std::memset(&back, 0xA5, sizeof back);
        ASSERT_EQ(GetMobIDFromString(text.c_str(), &back), S_OK) << text;
        ASSERT_EQ(std::memcmp(&back, &mobID, sizeof mobID), 0) << text;
    }
}

TEST(ZAVMobIDTextTest, RefusesNullPointersAndShortBuffersAndWritesNothing) {
    const aafMobID_t mobID{};
    char text[UTIL::kMobIDStringSize + 1];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(zavtest::codeName(GetStringFromMobID(nullptr, text, sizeof text)),
              zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(GetStringFromMobID(&mobID, nullptr, sizeof text)),
              zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(GetStringFromMobID(&mobID, text, UTIL::kMobIDStringSize - 1)),
              zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(GetStringFromMobID(&mobID, text, 0)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'));
    // Exactly the digits and the zero: the byte after them is not touched.
    ASSERT_EQ(GetStringFromMobID(&mobID, text, UTIL::kMobIDStringSize), S_OK);
    EXPECT_EQ(std::strlen(text), 64u);
    EXPECT_EQ(text[UTIL::kMobIDStringSize], 'x');
}

} // namespace
