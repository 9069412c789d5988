// SPDX-License-Identifier: Apache-2.0
// ZAVString: lifetime, assignment, conversion and access of the wrapped host string object.
#include "ZAVString.h"

#include "startup/ZAVGlobals.h"
#include "strings/ZAVStringText.h"

namespace UTIL {

using zavstring::requireObject;
using zavstring::textLength;

namespace {

/// Throws ZAV_E_NOSTRING while the library is not started.
void requireFactory() {
    if (gpStringFactory == nullptr) {
        throw ZAV_E_NOSTRING;
    }
}

/// Lazy creation: the class object test comes first, even when `slot` already holds an object; an empty slot
/// receives a new object from the class object. Returns the object to make the member's host call on.
IQRXString* lazyObject(IQRXString*& slot) {
    requireFactory();
    if (slot == nullptr) {
        CheckResult(gpStringFactory->CreateInstance(gpStringFactory, nullptr, kStringIID,
                                                    reinterpret_cast<void**>(&slot)));
    }
    return requireObject(slot);
}

} // namespace

ZAVString::ZAVString() : _string(nullptr), _owned(1) {}

// The constructors that make host calls delegate to the default constructor: once it has run, a throw from
// the body runs the destructor, which releases any object made so far, so a failed construction leaks none.
ZAVString::ZAVString(_qrxUnicodeType type, IQRXString* source) : ZAVString() {
    if (source == nullptr) {
        throw ZAV_E_NOSTRING;
    }
    if (source->GetUnicodeType() == type) {
        _string = source;
        _string->AddRef();
        return;
    }
    CheckResult(lazyObject(_string)->Assign(type, source));
}

ZAVString::ZAVString(IQRXString* pString, std::int32_t owned) : _string(pString), _owned(owned) {}

ZAVString::ZAVString(const ZAVString& other) : ZAVString() {
    IQRXString* source = requireObject(other._string);
    CheckResult(source->Duplicate(source->GetUnicodeType(), &_string));
}

ZAVString::ZAVString(ZAVString&& other) noexcept : _string(other._string), _owned(other._owned) {
    other._string = nullptr;
    other._owned = kStringAdopt;
}

ZAVString::ZAVString(const unsigned char* text) : ZAVString() {
    const std::uint32_t count = textLength(text) + 1;
    CheckResult(lazyObject(_string)->AssignUTF8(kUnicodeTypeUTF8, text, count));
}

ZAVString::ZAVString(const unsigned short* text) : ZAVString() {
    const std::uint32_t count = textLength(text) + 1;
    CheckResult(lazyObject(_string)->AssignUTF16(kUnicodeTypeUTF16, text, count));
}

ZAVString::ZAVString(const std::uint32_t* text) : ZAVString() {
    const std::uint32_t count = textLength(text) + 1;
    CheckResult(lazyObject(_string)->AssignUTF32(kUnicodeTypeUTF32, text, count));
}

ZAVString::~ZAVString() {
    if (_string != nullptr && _owned != 0) {
        _string->Release();
    }
}

void ZAVString::CreateString(IQRXString** ppString) {
    requireFactory();
    CheckResult(gpStringFactory->CreateInstance(gpStringFactory, nullptr, kStringIID,
                                                reinterpret_cast<void**>(ppString)));
}

ZAVString& ZAVString::Assign(_qrxUnicodeType type, const unsigned char* data, std::uint32_t count) {
    CheckResult(lazyObject(_string)->AssignUTF8(type, data, count));
    return *this;
}

ZAVString& ZAVString::Assign(_qrxUnicodeType type, const unsigned short* data, std::uint32_t count) {
    CheckResult(lazyObject(_string)->AssignUTF16(type, data, count));
    return *this;
}

ZAVString& ZAVString::Assign(_qrxUnicodeType type, const std::uint32_t* data, std::uint32_t count) {
    CheckResult(lazyObject(_string)->AssignUTF32(type, data, count));
    return *this;
}

ZAVString& ZAVString::Assign(_qrxUnicodeType type, IQRXString* source) {
    CheckResult(lazyObject(_string)->Assign(type, source));
    return *this;
}

ZAVString& ZAVString::operator=(const unsigned char* text) {
    return Assign(kUnicodeTypeUTF8, text, textLength(text) + 1);
}

ZAVString& ZAVString::operator=(const unsigned short* text) {
    return Assign(kUnicodeTypeUTF16, text, textLength(text) + 1);
}

ZAVString& ZAVString::operator=(const std::uint32_t* text) {
    return Assign(kUnicodeTypeUTF32, text, textLength(text) + 1);
}

ZAVString& ZAVString::operator=(IQRXString* source) {
    // The class object test of lazy creation comes before any host call, the source's included.
    requireFactory();
    if (source == nullptr) {
        throw E_INVALIDARG;
    }
    return Assign(source->GetUnicodeType(), source);
}

// Self-assignment needs no special case: the held object is told to assign its own text to itself, which the
// host must handle anyway for two wrappers that share one object.
ZAVString& ZAVString::operator=(const ZAVString& other) {
    IQRXString* source = requireObject(other._string);
    requireFactory();
    return Assign(source->GetUnicodeType(), source);
}

ZAVString& ZAVString::operator=(ZAVString&& other) {
    if (this == &other) {
        return *this;
    }
    if (_string != nullptr || other._string == nullptr) {
        // A held object may be shared or borrowed: its other holders must see the assignment. A source
        // without an object fails as the copy assignment does.
        return *this = static_cast<const ZAVString&>(other);
    }
    _string = other._string;
    _owned = other._owned;
    other._string = nullptr;
    other._owned = kStringAdopt;
    return *this;
}

void ZAVString::ConvertTo(_qrxUnicodeType type) {
    CheckResult(requireObject(_string)->ConvertTo(type));
}

void ZAVString::ToUpper() {
    CheckResult(requireObject(_string)->ToUpper());
}

void ZAVString::ToLower() {
    CheckResult(requireObject(_string)->ToLower());
}

const unsigned char* ZAVString::GetUTF8String() const {
    IQRXString* object = requireObject(_string);
    const unsigned char* text = nullptr;
    CheckResult(object->GetUTF8String(&text));
    return text;
}

const unsigned short* ZAVString::GetUTF16String() const {
    IQRXString* object = requireObject(_string);
    const unsigned short* text = nullptr;
    CheckResult(object->GetUTF16String(&text));
    return text;
}

const std::uint32_t* ZAVString::GetUTF32String() const {
    IQRXString* object = requireObject(_string);
    const std::uint32_t* text = nullptr;
    CheckResult(object->GetUTF32String(&text));
    return text;
}

const unsigned short* ZAVString::GetWCHARString() const {
    IQRXString* object = requireObject(_string);
    const unsigned short* text = nullptr;
    CheckResult(object->GetWCHARString(&text));
    return text;
}

// The three counts are values, not result codes: a large count must not be mistaken for a failure.
std::uint32_t ZAVString::GetByteCount() const {
    return requireObject(_string)->GetByteCount();
}

std::uint32_t ZAVString::GetCodePointCount() const {
    return requireObject(_string)->GetCodePointCount();
}

std::uint32_t ZAVString::GetNumCharacters() const {
    return requireObject(_string)->GetNumCharacters();
}

_qrxUnicodeType ZAVString::GetUnicodeType() const {
    return requireObject(_string)->GetUnicodeType();
}

std::int32_t ZAVString::IsEmpty() const {
    if (_string == nullptr) {
        return 1;
    }
    return _string->IsEmpty();
}

void ZAVString::Clear() {
    if (_string != nullptr) {
        _string->Clear();
    }
}

void ZAVString::GetCharacter(std::int32_t index, unsigned char* buffer, std::uint32_t* pCount) const {
    CheckResult(requireObject(_string)->GetCharacterUTF8(index, buffer, pCount));
}

void ZAVString::SetCharacter(std::int32_t index, unsigned char* buffer, std::uint32_t count) {
    CheckResult(requireObject(_string)->SetCharacterUTF8(index, buffer, count));
}

void ZAVString::GetCharacter(std::int32_t index, unsigned short* buffer, std::uint32_t* pCount) const {
    CheckResult(requireObject(_string)->GetCharacterUTF16(index, buffer, pCount));
}

void ZAVString::SetCharacter(std::int32_t index, unsigned short* buffer, std::uint32_t count) {
    CheckResult(requireObject(_string)->SetCharacterUTF16(index, buffer, count));
}

void ZAVString::GetCharacter(std::int32_t index, std::uint32_t* pCharacter) const {
    CheckResult(requireObject(_string)->GetCharacterUTF32(index, pCharacter));
}

void ZAVString::SetCharacter(std::int32_t index, std::uint32_t character) {
    CheckResult(requireObject(_string)->SetCharacterUTF32(index, character));
}

IQRXString* ZAVString::InArg() const {
    return requireObject(_string);
}

// A borrowed object is let go without Release: the wrapper never held a reference to it.
IQRXString** ZAVString::OutArg() {
    if (_string != nullptr && _owned != 0) {
        _string->Release();
    }
    _string = nullptr;
    return &_string;
}

IQRXString* ZAVString::Detach() noexcept {
    IQRXString* object = _string;
    _string = nullptr;
    _owned = kStringAdopt;
    return object;
}

void ZAVString::SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer, std::uint32_t size) {
    CheckResult(lazyObject(_string)->SetExternalBuffer(type, buffer, size));
}

void ZAVString::RemoveExternalBuffer(unsigned char** ppBuffer) {
    CheckResult(requireObject(_string)->RemoveExternalBuffer(ppBuffer));
}

} // namespace UTIL
