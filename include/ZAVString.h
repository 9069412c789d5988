// ZAVString: a value class for Unicode text held in one host string object.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"
#include "ZAVResult.h"

#include <cstdint>

namespace UTIL {

/// Wraps one host string object (IQRXString) and turns each host operation into a member that returns a plain
/// value. Failures are thrown as std::int32_t: ZAV_E_NOSTRING when there is no object to work on or no string
/// class object (library not started), and every negative host result unchanged.
///
/// Ownership: every constructor owns its object (releases it when destroyed) except ZAVString(IQRXString*,
/// flag), which adopts the caller's reference (flag nonzero) or borrows the object (flag 0). Copies duplicate
/// the text; only ZAVString(type, IQRXString*) shares the source object when it already has the requested
/// encoding. Raw text: UTF-8 as unsigned char, UTF-16 and WCHAR as unsigned short, UTF-32 as std::uint32_t
/// units.
class ZAV_API ZAVString {
public:
    /// No object. Works before the library is started.
    ZAVString();
    /// Views `source` in encoding `type`: shares it (one AddRef) when it has that encoding, else holds a
    /// converted copy. Throws ZAV_E_NOSTRING for a null source or, when converting, without a class object.
    ZAVString(_qrxUnicodeType type, IQRXString* source);
    /// Adopts `pString` (owned nonzero) or borrows it (owned 0); no AddRef. A null pointer is allowed.
    ZAVString(IQRXString* pString, std::int32_t owned);
    /// A duplicate of the source's object in its own encoding; ZAV_E_NOSTRING for a source without one.
    ZAVString(const ZAVString& other);
    /// A new object holding the zero-terminated text (count passed: length plus one).
    ZAVString(const unsigned char* text);
    ZAVString(const unsigned short* text);
    ZAVString(const std::uint32_t* text);
    /// Releases the object when it is owned.
    virtual ~ZAVString();

    /// Creates a new host string object into `ppString` (one reference). ZAV_E_NOSTRING when not started.
    static void CreateString(IQRXString** ppString);

    // Assignment: creates an object when there is none (the library must be started), then one host call.
    ZAVString& Assign(_qrxUnicodeType type, const unsigned char* data, std::uint32_t count);
    ZAVString& Assign(_qrxUnicodeType type, const unsigned short* data, std::uint32_t count);
    ZAVString& Assign(_qrxUnicodeType type, const std::uint32_t* data, std::uint32_t count);
    ZAVString& Assign(_qrxUnicodeType type, IQRXString* source);
    ZAVString& operator=(const unsigned char* text);
    ZAVString& operator=(const unsigned short* text);
    ZAVString& operator=(const std::uint32_t* text);
    /// Copies the source's text in the source's own encoding; the source itself is not held.
    ZAVString& operator=(IQRXString* source);
    ZAVString& operator=(const ZAVString& other);

    // Conversion and case of the held text.
    void ConvertTo(_qrxUnicodeType type);
    void ToUpper();
    void ToLower();

    // The zero-terminated text, owned by the object: valid while the object and its text stay unchanged.
    const unsigned char* GetUTF8String() const;
    const unsigned short* GetUTF16String() const;
    const std::uint32_t* GetUTF32String() const;
    const unsigned short* GetWCHARString() const;

    // The host's counts, unchanged.
    std::uint32_t GetByteCount() const;
    std::uint32_t GetCodePointCount() const;
    std::uint32_t GetNumCharacters() const;
    _qrxUnicodeType GetUnicodeType() const;

    /// 1 without an object, else the host's answer (nonzero when the text is empty).
    std::int32_t IsEmpty() const;
    /// Empties the text; does nothing without an object.
    void Clear();

    // Single characters, passed through to the host.
    void GetCharacter(std::int32_t index, unsigned char* buffer, std::uint32_t* pCount) const;
    void SetCharacter(std::int32_t index, unsigned char* buffer, std::uint32_t count);
    void GetCharacter(std::int32_t index, unsigned short* buffer, std::uint32_t* pCount) const;
    void SetCharacter(std::int32_t index, unsigned short* buffer, std::uint32_t count);
    void GetCharacter(std::int32_t index, std::uint32_t* pCharacter) const;
    void SetCharacter(std::int32_t index, std::uint32_t character);

    /// The object, lent without a reference. ZAV_E_NOSTRING without one.
    IQRXString* InArg() const;
    /// Releases an owned object and returns the empty slot for a callee to fill with a new reference.
    IQRXString** OutArg();

    // External buffers, passed through to the host.
    void SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer, std::uint32_t size);
    void RemoveExternalBuffer(unsigned char** ppBuffer);

    // Appending to the held object (never creates one).
    ZAVString& Append(const unsigned char* data, std::uint32_t count);
    ZAVString& Append(const unsigned short* data, std::uint32_t count);
    ZAVString& Append(const std::uint32_t* data, std::uint32_t count);
    ZAVString& Append(IQRXString* source);

    /// The host's comparison result unchanged: negative, zero or positive.
    std::int32_t Compare(const unsigned char* data, std::uint32_t count, std::int32_t mode) const;
    std::int32_t Compare(const unsigned short* data, std::uint32_t count, std::int32_t mode) const;
    std::int32_t Compare(const std::uint32_t* data, std::uint32_t count, std::int32_t mode) const;
    std::int32_t Compare(IQRXString* other, std::int32_t mode) const;

    /// The host's position of the match, or -1. Raw text is passed with its length (no terminating zero).
    std::int32_t FindString(IQRXString* what, std::int32_t start) const;
    std::int32_t FindString(const unsigned char* text, std::int32_t start) const;
    std::int32_t FindString(const unsigned short* text, std::int32_t start) const;
    std::int32_t FindString(const std::uint32_t* text, std::int32_t start) const;
    std::int32_t FindStringReverse(IQRXString* what, std::int32_t start) const;
    std::int32_t FindStringReverse(const unsigned char* text, std::int32_t start) const;
    std::int32_t FindStringReverse(const unsigned short* text, std::int32_t start) const;
    std::int32_t FindStringReverse(const std::uint32_t* text, std::int32_t start) const;

    // Appending operators: raw text with its length plus one.
    ZAVString& operator+=(const unsigned char* text);
    ZAVString& operator+=(const unsigned short* text);
    ZAVString& operator+=(const std::uint32_t* text);
    ZAVString& operator+=(IQRXString* source);
    ZAVString& operator+=(const ZAVString& other);

    // Comparison operators: ordinal comparison (mode 1), 1 for true and 0 for false.
    std::int32_t operator==(const unsigned char* text) const;
    std::int32_t operator==(const unsigned short* text) const;
    std::int32_t operator==(const std::uint32_t* text) const;
    std::int32_t operator==(IQRXString* other) const;
    std::int32_t operator==(const ZAVString& other) const;
    std::int32_t operator!=(const unsigned char* text) const;
    std::int32_t operator!=(const unsigned short* text) const;
    std::int32_t operator!=(const std::uint32_t* text) const;
    std::int32_t operator!=(IQRXString* other) const;
    std::int32_t operator!=(const ZAVString& other) const;
    std::int32_t operator<(const unsigned char* text) const;
    std::int32_t operator<(const unsigned short* text) const;
    std::int32_t operator<(const std::uint32_t* text) const;
    std::int32_t operator<(IQRXString* other) const;
    std::int32_t operator<(const ZAVString& other) const;
    std::int32_t operator>(const unsigned char* text) const;
    std::int32_t operator>(const unsigned short* text) const;
    std::int32_t operator>(const std::uint32_t* text) const;
    std::int32_t operator>(IQRXString* other) const;
    std::int32_t operator>(const ZAVString& other) const;

private:
    IQRXString* _string;
    std::int32_t _owned;
};

/// A new wrapper holding the two texts joined; both operands are left unchanged.
ZAV_API ZAVString operator+(const ZAVString& left, const ZAVString& right);
ZAV_API ZAVString operator+(const unsigned char* left, const ZAVString& right);
ZAV_API ZAVString operator+(const unsigned short* left, const ZAVString& right);
ZAV_API ZAVString operator+(const std::uint32_t* left, const ZAVString& right);
ZAV_API ZAVString operator+(const ZAVString& left, const unsigned char* right);
ZAV_API ZAVString operator+(const ZAVString& left, const unsigned short* right);
ZAV_API ZAVString operator+(const ZAVString& left, const std::uint32_t* right);

} // namespace UTIL
