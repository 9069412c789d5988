// SPDX-License-Identifier: Apache-2.0
// MobIDs from their 64-digit hexadecimal text: field layout, case, trailing text and rejected text.
#include "ZAVMedia.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using UTIL::aafMobID_t;
using UTIL::GetMobIDFromString;

constexpr char kCounting[] = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";

/// A MobID whose every byte is 0xA5, to show what a call stored and what it left alone.
aafMobID_t filledMobID() {
    aafMobID_t mobID;
    std::memset(&mobID, 0xA5, sizeof mobID);
    return mobID;
}

std::vector<unsigned char> bytesOf(const aafMobID_t& mobID) {
    const auto* p = reinterpret_cast<const unsigned char*>(&mobID);
    return std::vector<unsigned char>(p, p + sizeof mobID);
}

void expectCountingFields(const aafMobID_t& mobID) {
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(mobID.SMPTELabel[i], i) << "label value " << i;
    }
    EXPECT_EQ(mobID.length, 0x0C);
    EXPECT_EQ(mobID.instanceHigh, 0x0D);
    EXPECT_EQ(mobID.instanceMid, 0x0E);
    EXPECT_EQ(mobID.instanceLow, 0x0F);
    EXPECT_EQ(mobID.material.Data1, 0x10111213u);
    EXPECT_EQ(mobID.material.Data2, 0x1415u);
    EXPECT_EQ(mobID.material.Data3, 0x1617u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mobID.material.Data4[i], 0x18 + i) << "Data4 value " << i;
    }
}

TEST(ZAVMobIDTest, ReadsEveryFieldAtItsPosition) {
    aafMobID_t mobID = filledMobID();
    ASSERT_EQ(GetMobIDFromString(kCounting, &mobID), S_OK);
    expectCountingFields(mobID);
}

TEST(ZAVMobIDTest, StoresTheMaterialIntegersInTheMachineByteOrder) {
    aafMobID_t mobID = filledMobID();
    ASSERT_EQ(GetMobIDFromString(kCounting, &mobID), S_OK);
    std::uint32_t data1 = 0x10111213u;
    std::uint16_t data2 = 0x1415u;
    std::uint16_t data3 = 0x1617u;
    std::vector<unsigned char> expected(32);
    for (int i = 0; i < 16; ++i) {
        expected[i] = static_cast<unsigned char>(i);
    }
    std::memcpy(&expected[16], &data1, 4);
    std::memcpy(&expected[20], &data2, 2);
    std::memcpy(&expected[22], &data3, 2);
    for (int i = 0; i < 8; ++i) {
        expected[24 + i] = static_cast<unsigned char>(0x18 + i);
    }
    EXPECT_EQ(bytesOf(mobID), expected);
}

TEST(ZAVMobIDTest, AcceptsEitherCaseAndIgnoresTrailingText) {
    const std::string upper = kCounting;
    std::string lower = upper;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string mixed = upper;
    for (std::size_t i = 0; i < mixed.size(); i += 2) {
        mixed[i + 1] = lower[i + 1];
    }
    const std::string cases[] = {upper,       lower,       mixed, upper + "FF", upper + " trailing text",
                                 upper + "-", lower + "zz"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        aafMobID_t mobID = filledMobID();
        ASSERT_EQ(GetMobIDFromString(text.c_str(), &mobID), S_OK);
        expectCountingFields(mobID);
    }
}

TEST(ZAVMobIDTest, ReadsTheExtremeDigits) {
    aafMobID_t mobID = filledMobID();
    ASSERT_EQ(GetMobIDFromString(std::string(64, 'f').c_str(), &mobID), S_OK);
    EXPECT_EQ(bytesOf(mobID), std::vector<unsigned char>(32, 0xFF));
    ASSERT_EQ(GetMobIDFromString(std::string(64, '0').c_str(), &mobID), S_OK);
    EXPECT_EQ(bytesOf(mobID), std::vector<unsigned char>(32, 0x00));
}

TEST(ZAVMobIDTest, RejectsTextThatBreaksTheLayoutAndLeavesTheMobIDUntouched) {
    const std::string valid = kCounting;
    std::string replacedLast = valid;
    replacedLast[63] = 'g';
    std::string spaceFirst = valid;
    spaceFirst[0] = ' ';
    std::string signInMaterial = valid;
    signInMaterial[32] = '+';
    std::string prefixInLabel = valid;
    prefixInLabel[1] = 'x';
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one digit short", valid.substr(0, 63)},
        {"label only", valid.substr(0, 24)},
        {"non-hex last digit", replacedLast},
        {"leading space", spaceFirst},
        {"sign inside the material number", signInMaterial},
        {"0x prefix inside the label", prefixInLabel},
        {"dashed form", "00010203-0405-0607-0809-0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text sits alone in a heap block of its exact size, so a read past its zero shows up under
        // AddressSanitizer.
        std::vector<char> exact(c.text.begin(), c.text.end());
        exact.push_back('\0');
        aafMobID_t mobID = filledMobID();
        EXPECT_EQ(zavtest::codeName(GetMobIDFromString(exact.data(), &mobID)),
                  zavtest::codeName(E_INVALIDARG));
        EXPECT_EQ(bytesOf(mobID), bytesOf(filledMobID()));
    }
}

TEST(ZAVMobIDTest, NullArgumentsAreInvalid) {
    aafMobID_t mobID = filledMobID();
    EXPECT_EQ(zavtest::codeName(GetMobIDFromString(nullptr, &mobID)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(bytesOf(mobID), bytesOf(filledMobID()));
    EXPECT_EQ(zavtest::codeName(GetMobIDFromString(kCounting, nullptr)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(GetMobIDFromString(nullptr, nullptr)), zavtest::codeName(E_INVALIDARG));
}

} // namespace
