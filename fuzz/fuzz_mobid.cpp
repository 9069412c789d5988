// SPDX-License-Identifier: Apache-2.0
// Fuzzes GetMobIDFromString and GetStringFromMobID: any text, given with exactly its own length plus the
// terminating zero; a MobID read comes back as its text in upper case.
#include "FuzzSupport.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// The value of `count` digits at `text`, most significant first.
std::uint32_t number(const char* text, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value * 16 + static_cast<std::uint32_t>(digitValue(text[i]));
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap copy of exactly size + 1 bytes: AddressSanitizer reports any read past the terminating zero.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const std::size_t length = std::strlen(text.data());

    UTIL::aafMobID_t mobID;
    std::memset(&mobID, 0xA5, sizeof mobID);
    UTIL::aafMobID_t untouched = mobID;
    const std::int32_t result = UTIL::GetMobIDFromString(text.data(), &mobID);

    bool wellFormed = length >= 64;
    for (std::size_t i = 0; wellFormed && i < 64; ++i) {
        wellFormed = digitValue(text[i]) >= 0;
    }
    if (!wellFormed) {
        check(result == E_INVALIDARG);
        check(std::memcmp(&mobID, &untouched, sizeof mobID) == 0);
        return 0;
    }
    check(result == S_OK);
    const char* t = text.data();
    for (int i = 0; i < 12; ++i) {
        check(mobID.SMPTELabel[i] == number(t + 2 * i, 2));
    }
    check(mobID.length == number(t + 24, 2));
    check(mobID.instanceHigh == number(t + 26, 2));
    check(mobID.instanceMid == number(t + 28, 2));
    check(mobID.instanceLow == number(t + 30, 2));
    check(mobID.material.Data1 == number(t + 32, 8));
    check(mobID.material.Data2 == number(t + 40, 4));
    check(mobID.material.Data3 == number(t + 44, 4));
    for (int i = 0; i < 8; ++i) {
        check(mobID.material.Data4[i] == number(t + 48 + 2 * i, 2));
    }
    // Written back: the first 64 characters in upper case, and read again the same MobID.
    char written[UTIL::kMobIDStringSize];
    check(UTIL::GetStringFromMobID(&mobID, written, sizeof written) == S_OK);
    for (std::size_t i = 0; i < 64; ++i) {
        const char c = t[i];
        check(written[i] == (c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c));
    }
    check(written[64] == '\0');
    UTIL::aafMobID_t again;
    check(UTIL::GetMobIDFromString(written, &again) == S_OK &&
          std::memcmp(&again, &mobID, sizeof mobID) == 0);
    check(UTIL::GetStringFromMobID(&mobID, written, 64) == E_INVALIDARG);
    check(UTIL::GetMobIDFromString(nullptr, &mobID) == E_INVALIDARG);
    check(UTIL::GetMobIDFromString(t, nullptr) == E_INVALIDARG);
    return 0;
}
