// SPDX-License-Identifier: Apache-2.0
// ZAVString: appending, comparison, search, the operators and the UTIL::operator+ concatenations.
#include "ZAVString.h"

#include "strings/ZAVStringText.h"

namespace UTIL {

using zavstring::requireObject;
using zavstring::textLength;

ZAVString& ZAVString::Append(const unsigned char* data, std::uint32_t count) {
    CheckResult(requireObject(_string)->AppendUTF8(data, count));
    return *this;
}

ZAVString& ZAVString::Append(const unsigned short* data, std::uint32_t count) {
    CheckResult(requireObject(_string)->AppendUTF16(data, count));
    return *this;
}

ZAVString& ZAVString::Append(const std::uint32_t* data, std::uint32_t count) {
    CheckResult(requireObject(_string)->AppendUTF32(data, count));
    return *this;
}

ZAVString& ZAVString::Append(IQRXString* source) {
    CheckResult(requireObject(_string)->Append(source));
    return *this;
}

std::int32_t ZAVString::Compare(const unsigned char* data, std::uint32_t count, std::int32_t mode) const {
    IQRXString* object = requireObject(_string);
    std::int32_t result = 0;
    CheckResult(object->CompareUTF8(data, count, &result, mode));
    return result;
}

std::int32_t ZAVString::Compare(const unsigned short* data, std::uint32_t count, std::int32_t mode) const {
    IQRXString* object = requireObject(_string);
    std::int32_t result = 0;
    CheckResult(object->CompareUTF16(data, count, &result, mode));
    return result;
}

std::int32_t ZAVString::Compare(const std::uint32_t* data, std::uint32_t count, std::int32_t mode) const {
    IQRXString* object = requireObject(_string);
    std::int32_t result = 0;
    CheckResult(object->CompareUTF32(data, count, &result, mode));
    return result;
}

std::int32_t ZAVString::Compare(IQRXString* other, std::int32_t mode) const {
    IQRXString* object = requireObject(_string);
    std::int32_t result = 0;
    CheckResult(object->Compare(other, &result, mode));
    return result;
}

// Searches pass the text's length without the terminating zero unit; -1 stays when the host finds nothing.
std::int32_t ZAVString::FindString(IQRXString* what, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindString(what, start, &position));
    return position;
}

std::int32_t ZAVString::FindString(const unsigned char* text, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringUTF8(text, textLength(text), start, &position));
    return position;
}

std::int32_t ZAVString::FindString(const unsigned short* text, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringUTF16(text, textLength(text), start, &position));
    return position;
}

std::int32_t ZAVString::FindString(const std::uint32_t* text, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringUTF32(text, textLength(text), start, &position));
    return position;
}

std::int32_t ZAVString::FindStringReverse(IQRXString* what, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringReverse(what, start, &position));
    return position;
}

std::int32_t ZAVString::FindStringReverse(const unsigned char* text, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringReverseUTF8(text, textLength(text), start, &position));
    return position;
}

std::int32_t ZAVString::FindStringReverse(const unsigned short* text, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringReverseUTF16(text, textLength(text), start, &position));
    return position;
}

std::int32_t ZAVString::FindStringReverse(const std::uint32_t* text, std::int32_t start) const {
    IQRXString* object = requireObject(_string);
    std::int32_t position = -1;
    CheckResult(object->FindStringReverseUTF32(text, textLength(text), start, &position));
    return position;
}

// Appending operators: raw text goes with its terminating zero unit.
ZAVString& ZAVString::operator+=(const unsigned char* text) {
    return Append(text, textLength(text) + 1);
}

ZAVString& ZAVString::operator+=(const unsigned short* text) {
    return Append(text, textLength(text) + 1);
}

ZAVString& ZAVString::operator+=(const std::uint32_t* text) {
    return Append(text, textLength(text) + 1);
}

ZAVString& ZAVString::operator+=(IQRXString* source) {
    return Append(source);
}

ZAVString& ZAVString::operator+=(const ZAVString& other) {
    requireObject(_string);
    return Append(requireObject(other._string));
}

// Comparison operators: an ordinal comparison (mode 1) reduced by its sign alone.
namespace {
constexpr std::int32_t kOrdinal = 1;
} // namespace

std::int32_t ZAVString::operator==(const unsigned char* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) == 0 ? 1 : 0;
}
std::int32_t ZAVString::operator==(const unsigned short* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) == 0 ? 1 : 0;
}
std::int32_t ZAVString::operator==(const std::uint32_t* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) == 0 ? 1 : 0;
}
std::int32_t ZAVString::operator==(IQRXString* other) const {
    return Compare(other, kOrdinal) == 0 ? 1 : 0;
}
std::int32_t ZAVString::operator==(const ZAVString& other) const {
    return Compare(requireObject(other._string), kOrdinal) == 0 ? 1 : 0;
}

std::int32_t ZAVString::operator!=(const unsigned char* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) != 0 ? 1 : 0;
}
std::int32_t ZAVString::operator!=(const unsigned short* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) != 0 ? 1 : 0;
}
std::int32_t ZAVString::operator!=(const std::uint32_t* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) != 0 ? 1 : 0;
}
std::int32_t ZAVString::operator!=(IQRXString* other) const {
    return Compare(other, kOrdinal) != 0 ? 1 : 0;
}
std::int32_t ZAVString::operator!=(const ZAVString& other) const {
    return Compare(requireObject(other._string), kOrdinal) != 0 ? 1 : 0;
}

std::int32_t ZAVString::operator<(const unsigned char* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) < 0 ? 1 : 0;
}
std::int32_t ZAVString::operator<(const unsigned short* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) < 0 ? 1 : 0;
}
std::int32_t ZAVString::operator<(const std::uint32_t* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) < 0 ? 1 : 0;
}
std::int32_t ZAVString::operator<(IQRXString* other) const {
    return Compare(other, kOrdinal) < 0 ? 1 : 0;
}
std::int32_t ZAVString::operator<(const ZAVString& other) const {
    return Compare(requireObject(other._string), kOrdinal) < 0 ? 1 : 0;
}

std::int32_t ZAVString::operator>(const unsigned char* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) > 0 ? 1 : 0;
}
std::int32_t ZAVString::operator>(const unsigned short* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) > 0 ? 1 : 0;
}
std::int32_t ZAVString::operator>(const std::uint32_t* text) const {
    return Compare(text, textLength(text) + 1, kOrdinal) > 0 ? 1 : 0;
}
std::int32_t ZAVString::operator>(IQRXString* other) const {
    return Compare(other, kOrdinal) > 0 ? 1 : 0;
}
std::int32_t ZAVString::operator>(const ZAVString& other) const {
    return Compare(requireObject(other._string), kOrdinal) > 0 ? 1 : 0;
}

// Concatenation: a temporary starts as a copy of the left operand, takes the right one, and the result is a
// duplicate of it. `return ZAVString(temporary)` is that duplicate: the copy is made straight into the
// result, and the temporary releases its object as it goes, also when a step throws.
ZAVString operator+(const ZAVString& left, const ZAVString& right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

ZAVString operator+(const unsigned char* left, const ZAVString& right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

ZAVString operator+(const unsigned short* left, const ZAVString& right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

ZAVString operator+(const std::uint32_t* left, const ZAVString& right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

ZAVString operator+(const ZAVString& left, const unsigned char* right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

ZAVString operator+(const ZAVString& left, const unsigned short* right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

ZAVString operator+(const ZAVString& left, const std::uint32_t* right) {
    ZAVString temporary(left);
    temporary += right;
    return ZAVString(temporary);
}

} // namespace UTIL
