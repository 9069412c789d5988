// SPDX-License-Identifier: Apache-2.0
// Fuzzes the host string object's conversions: arbitrary units in any of the four encodings, checked against
// an independent decoder (ill-formed input mended with U+FFFD, well-formed input round-tripped exactly).
#include "FuzzHost.h"

#include <algorithm>
#include <vector>

namespace {

using namespace fuzzsupport;

/// The input's bytes after the first as units of `Unit`, little-endian, in a heap block of exactly that size.
template <class Unit>
std::vector<Unit> unitsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<Unit> units(size / sizeof(Unit));
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit unit = 0;
        for (std::size_t b = 0; b < sizeof(Unit); ++b) {
            unit = static_cast<Unit>(
                unit | static_cast<Unit>(static_cast<Unit>(data[i * sizeof(Unit) + b]) << (8 * b)));
        }
        units[i] = unit;
    }
    return units;
}

/// Checks that `string` holds exactly the code points `cps`, read back in every encoding. `raw16`, when
/// given, is the 16-bit text the object keeps unit for unit (unpaired surrogates included) and gives back in
/// its 16-bit forms.
void checkHolds(IQRXString* string, const std::vector<std::uint32_t>& cps,
                const std::vector<unsigned short>* raw16 = nullptr) {
    const std::vector<unsigned char> utf8 = encode8(cps);
    const std::vector<unsigned short> utf16 = raw16 != nullptr ? *raw16 : encode16(cps);
    const unsigned char* text8 = nullptr;
    const unsigned short* text16 = nullptr;
    const std::uint32_t* text32 = nullptr;
    const unsigned short* textW = nullptr;
    check(string->GetUTF8String(&text8) == 0 && sameText(text8, utf8));
    check(string->GetUTF16String(&text16) == 0 && sameText(text16, utf16));
    check(string->GetUTF32String(&text32) == 0 && sameText(text32, cps));
    check(string->GetWCHARString(&textW) == 0 && sameText(textW, utf16));
    check((string->IsEmpty() != 0) == cps.empty());
}

std::uint32_t expectedCount(_qrxUnicodeType type, const std::vector<std::uint32_t>& cps,
                            const std::vector<unsigned short>* raw16 = nullptr) {
    if (raw16 != nullptr) {
        return static_cast<std::uint32_t>(raw16->size());
    }
    switch (type) {
    case kUnicodeTypeUTF8:
        return static_cast<std::uint32_t>(encode8(cps).size() + 1);
    case kUnicodeTypeUTF32:
        return static_cast<std::uint32_t>(cps.size());
    default:
        return static_cast<std::uint32_t>(encode16(cps).size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto source = static_cast<_qrxUnicodeType>(1 + (data[0] & 3));
    const auto target = static_cast<_qrxUnicodeType>(1 + ((data[0] >> 2) & 3));
    ++data;
    --size;

    IQRXString* string = newString();
    bool wellFormed = false;
    std::vector<std::uint32_t> cps;
    std::int32_t result = 0;
    // Each text is assigned with exactly its own count and no terminating zero: reading past it is a finding.
    std::vector<unsigned char> in8;
    std::vector<unsigned short> in16;
    std::vector<std::uint32_t> in32;
    switch (source) {
    case kUnicodeTypeUTF8:
        in8.assign(data, data + size);
        cps = decode8(in8.data(), in8.size(), &wellFormed);
        result = string->AssignUTF8(target, in8.data(), static_cast<std::uint32_t>(in8.size()));
        break;
    case kUnicodeTypeUTF16:
    case kUnicodeTypeWCHAR:
        in16 = unitsOf<unsigned short>(data, size);
        cps = decode16(in16.data(), in16.size(), &wellFormed);
        result = source == kUnicodeTypeUTF16
                     ? string->AssignUTF16(target, in16.data(), static_cast<std::uint32_t>(in16.size()))
                     : string->AssignWCHAR(target, in16.data(), static_cast<std::uint32_t>(in16.size()));
        break;
    case kUnicodeTypeUTF32:
        in32 = unitsOf<std::uint32_t>(data, size);
        cps = decode32(in32.data(), in32.size(), &wellFormed);
        result = string->AssignUTF32(target, in32.data(), static_cast<std::uint32_t>(in32.size()));
        break;
    }
    check(result == 0);
    check(string->GetUnicodeType() == target);
    // 16-bit text into a 16-bit object is kept unit for unit; everything else is held mended.
    const bool is16 = [](_qrxUnicodeType type) {
        return type == kUnicodeTypeUTF16 || type == kUnicodeTypeWCHAR;
    }(source);
    const bool keepsUnits = is16 && (target == kUnicodeTypeUTF16 || target == kUnicodeTypeWCHAR);
    std::vector<unsigned short> raw16;
    if (keepsUnits) {
        for (std::size_t i = 0; i < in16.size() && in16[i] != 0; ++i) {
            raw16.push_back(in16[i]);
        }
    }
    check(string->GetByteCount() == expectedCount(target, cps, keepsUnits ? &raw16 : nullptr));
    checkHolds(string, cps, keepsUnits ? &raw16 : nullptr);

    // Well-formed input comes back unit for unit in every encoding: the oracle's own encoding of the
    // decoded text is the input up to its first zero unit, and the object was checked against that above.
    if (wellFormed && source == kUnicodeTypeUTF8) {
        const std::vector<unsigned char> again = encode8(cps);
        check(std::equal(again.begin(), again.end(), in8.begin()) &&
              (again.size() == in8.size() || in8[again.size()] == 0));
    } else if (wellFormed && source == kUnicodeTypeUTF32) {
        check(std::equal(cps.begin(), cps.end(), in32.begin()) &&
              (cps.size() == in32.size() || in32[cps.size()] == 0));
    } else if (wellFormed) {
        const std::vector<unsigned short> again = encode16(cps);
        check(std::equal(again.begin(), again.end(), in16.begin()) &&
              (again.size() == in16.size() || in16[again.size()] == 0));
    }

    // Every conversion keeps the text; a duplicate in each encoding holds the same, and compares equal.
    for (int type = kUnicodeTypeUTF8; type <= kUnicodeTypeWCHAR; ++type) {
        const auto each = static_cast<_qrxUnicodeType>(type);
        check(string->ConvertTo(each) == 0);
        check(string->GetUnicodeType() == each);
        check(string->GetByteCount() == expectedCount(each, cps));
        checkHolds(string, cps);
        IQRXString* copy = nullptr;
        check(string->Duplicate(target, &copy) == 0 && copy != nullptr);
        checkHolds(copy, cps);
        std::int32_t order = 7;
        check(string->Compare(copy, &order, kQRXCompareOrdinal) == 0 && order == 0);
        copy->Release();
    }

    // Assigning an object to itself keeps its text.
    check(string->Assign(kUnicodeTypeUTF16, string) == 0);
    checkHolds(string, cps);

    // The raw input, mended the same way, compares equal to the object and is found in it at 0. (Whether
    // unpaired surrogates of 16-bit input are mended for a 16-bit object is not fixed: only well-formed
    // 16-bit input is compared.)
    std::int32_t order = 7;
    std::int32_t position = -1;
    switch (source) {
    case kUnicodeTypeUTF8:
        check(string->CompareUTF8(in8.data(), static_cast<std::uint32_t>(in8.size()), &order, 1) == 0);
        check(string->FindStringUTF8(in8.data(), static_cast<std::uint32_t>(in8.size()), 0, &position) == 0);
        break;
    case kUnicodeTypeUTF16:
    case kUnicodeTypeWCHAR:
        if (!wellFormed) {
            order = 0;
            position = 0;
            break;
        }
        check(string->CompareUTF16(in16.data(), static_cast<std::uint32_t>(in16.size()), &order, 1) == 0);
        check(string->FindStringUTF16(in16.data(), static_cast<std::uint32_t>(in16.size()), 0, &position) ==
              0);
        break;
    case kUnicodeTypeUTF32:
        check(string->CompareUTF32(in32.data(), static_cast<std::uint32_t>(in32.size()), &order, 1) == 0);
        check(string->FindStringUTF32(in32.data(), static_cast<std::uint32_t>(in32.size()), 0, &position) ==
              0);
        break;
    }
    check(order == 0 && position == 0);

    // Case mapping keeps the text well formed; appending the text to itself doubles it.
    check(string->ToUpper() == 0 && string->ToLower() == 0);
    const std::uint32_t* lowered = nullptr;
    check(string->GetUTF32String(&lowered) == 0 && lowered != nullptr);
    bool loweredWellFormed = false;
    std::size_t loweredLength = 0;
    while (lowered[loweredLength] != 0) {
        ++loweredLength;
    }
    decode32(lowered, loweredLength, &loweredWellFormed);
    check(loweredWellFormed);
    IQRXString* twice = newString();
    check(twice->AssignUTF32(target, cps.data(), static_cast<std::uint32_t>(cps.size())) == 0);
    IQRXString* again = nullptr;
    check(twice->Duplicate(kUnicodeTypeUTF8, &again) == 0);
    check(twice->Append(again) == 0);
    std::vector<std::uint32_t> doubled = cps;
    doubled.insert(doubled.end(), cps.begin(), cps.end());
    checkHolds(twice, doubled);
    again->Release();
    twice->Release();
    string->Release();
    return 0;
}
