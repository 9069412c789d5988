// SPDX-License-Identifier: Apache-2.0
// ZAVString: a value class for Unicode text held in one host string object.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"
#include "ZAVResult.h"

#include <cstdint>

namespace UTIL {

/// What a wrapper made from a pointer does with the object's reference (the flag ZAVString(IQRXString*,
/// flag) stores; any nonzero int still means adopt).
enum _ZAVStringOwnership : std::int32_t {
    kStringBorrow = 0, ///< the caller keeps its reference; the wrapper never releases the object
    kStringAdopt = 1,  ///< the wrapper takes over the caller's reference and releases it when destroyed
};

/// Wraps one host string object (IQRXString) and turns each host operation into a member that returns a plain
/// value. Failures are thrown as std::int32_t: ZAV_E_NOSTRING when there is no object to work on or no string
/// class object (library not started), and every negative host result unchanged.
///
/// Ownership: every constructor owns its object (releases it when destroyed) except ZAVString(IQRXString*,
/// flag), which adopts the caller's reference (kStringAdopt, or any nonzero flag) or borrows the object
/// (kStringBorrow, 0). Copies duplicate the text; only ZAVString(type, IQRXString*) shares the source object
/// when it already has the requested encoding. A move hands the object on without a host call, and Detach
/// hands it to the caller. Raw text: UTF-8 as unsigned char, UTF-16 and WCHAR as unsigned short, UTF-32 as
/// std::uint32_t units. A null raw text whose length the wrapper must take, and a null source of
/// operator=(IQRXString*), throw E_INVALIDARG before any host call; other pointers are passed to the host as
/// they are.
class ZAV_API ZAVString {
public:
    /// No object. Works before the library is started.
    ZAVString();
    /// Views `source` in encoding `type`: shares it (one AddRef) when it has that encoding, else holds a
    /// converted copy. Throws ZAV_E_NOSTRING for a null source or, when converting, without a class object.
    ZAVString(_qrxUnicodeType type, IQRXString* source);
    /// Adopts `pString` (owned nonzero) or borrows it (owned 0); no AddRef. A null pointer is allowed.
    ZAVString(IQRXString* pString, std::int32_t owned);
    /// The same with the ownership named: ZAVString(object, kStringAdopt) or (object, kStringBorrow).
    ZAVString(IQRXString* pString, _ZAVStringOwnership ownership)
        : ZAVString(pString, static_cast<std::int32_t>(ownership)) {}
    /// A duplicate of the source's object in its own encoding; ZAV_E_NOSTRING for a source without one.
    ZAVString(const ZAVString& other);
    /// Takes `other`'s object and its ownership flag, with no host call; `other` is left as a default wrapper
    /// (no object, owning). Never throws.
    ZAVString(ZAVString&& other) noexcept;
    /// A new object holding the zero-terminated UTF-8 text, assigned with its length plus one.
    /// ZAV_E_NOSTRING when the library is not started; host failures thrown. Owns the object.
    ZAVString(const unsigned char* text);
    /// The same with UTF-16 text.
    ZAVString(const unsigned short* text);
    /// The same with UTF-32 text.
    ZAVString(const std::uint32_t* text);
    /// Releases the object when it is owned.
    virtual ~ZAVString();

    /// Creates a new host string object into `ppString` (one reference). ZAV_E_NOSTRING when not started.
    static void CreateString(IQRXString** ppString);

    /// Assigns `count` units of UTF-8 `data` (passed unchanged) into the held object, which keeps the text in
    /// encoding `type`. Creates an object when there is none. ZAV_E_NOSTRING when the library is not started,
    /// even with an object; host failures thrown. Returns the wrapper.
    ZAVString& Assign(_qrxUnicodeType type, const unsigned char* data, std::uint32_t count);
    /// The same with UTF-16 data.
    ZAVString& Assign(_qrxUnicodeType type, const unsigned short* data, std::uint32_t count);
    /// The same with UTF-32 data.
    ZAVString& Assign(_qrxUnicodeType type, const std::uint32_t* data, std::uint32_t count);
    /// The same with the text of `source`, which is only read.
    ZAVString& Assign(_qrxUnicodeType type, IQRXString* source);
    /// Assign in UTF-8 with the zero-terminated text and its length plus one.
    ZAVString& operator=(const unsigned char* text);
    /// Assign in UTF-16 with the zero-terminated text and its length plus one.
    ZAVString& operator=(const unsigned short* text);
    /// Assign in UTF-32 with the zero-terminated text and its length plus one.
    ZAVString& operator=(const std::uint32_t* text);
    /// Copies the source's text in the source's own encoding; the source itself is not held.
    ZAVString& operator=(IQRXString* source);
    /// Copies the other wrapper's text in its object's encoding into the held object (ZAV_E_NOSTRING when the
    /// other holds none). Self-assignment keeps the text.
    ZAVString& operator=(const ZAVString& other);
    /// A target without an object takes `other`'s object and flag with no host call, leaving `other` as a
    /// default wrapper. A target that holds an object keeps it and has the text written into it, as the copy
    /// assignment does (whoever else holds that object sees the new text), and so does a source without an
    /// object (ZAV_E_NOSTRING); `other` is then left unchanged. Self-assignment changes nothing.
    ZAVString& operator=(ZAVString&& other);

    /// Changes the held text to encoding `type`. ZAV_E_NOSTRING without an object; host failures thrown.
    void ConvertTo(_qrxUnicodeType type);
    /// Maps the held text to upper case. ZAV_E_NOSTRING without an object; host failures thrown.
    void ToUpper();
    /// Maps the held text to lower case. ZAV_E_NOSTRING without an object; host failures thrown.
    void ToLower();

    /// The zero-terminated text in UTF-8, owned by the object: valid while the object and its text stay
    /// unchanged. ZAV_E_NOSTRING without an object; host failures thrown.
    const unsigned char* GetUTF8String() const;
    /// The same in UTF-16.
    const unsigned short* GetUTF16String() const;
    /// The same in UTF-32.
    const std::uint32_t* GetUTF32String() const;
    /// The same in the platform's wide characters (16-bit units).
    const unsigned short* GetWCHARString() const;

    /// The host's byte count, unchanged (a count, never a failure). ZAV_E_NOSTRING without an object.
    std::uint32_t GetByteCount() const;
    /// The host's code point count, unchanged. ZAV_E_NOSTRING without an object.
    std::uint32_t GetCodePointCount() const;
    /// The host's character count, unchanged. ZAV_E_NOSTRING without an object.
    std::uint32_t GetNumCharacters() const;
    /// The encoding of the held text. ZAV_E_NOSTRING without an object.
    _qrxUnicodeType GetUnicodeType() const;

    /// 1 without an object, else the host's answer (nonzero when the text is empty).
    std::int32_t IsEmpty() const;
    /// Empties the text; does nothing without an object.
    void Clear();

    /// Reads the character at `index` as UTF-8 into `buffer`, its unit count into `*pCount`; the arguments go
    /// to the host unchanged. ZAV_E_NOSTRING without an object; host failures thrown.
    void GetCharacter(std::int32_t index, unsigned char* buffer, std::uint32_t* pCount) const;
    /// Replaces the character at `index` with `count` UTF-8 units of `buffer`. Failures as GetCharacter.
    void SetCharacter(std::int32_t index, unsigned char* buffer, std::uint32_t count);
    /// As the UTF-8 form, with UTF-16 units.
    void GetCharacter(std::int32_t index, unsigned short* buffer, std::uint32_t* pCount) const;
    /// As the UTF-8 form, with UTF-16 units.
    void SetCharacter(std::int32_t index, unsigned short* buffer, std::uint32_t count);
    /// Reads the character at `index` as one UTF-32 value. Failures as the UTF-8 form.
    void GetCharacter(std::int32_t index, std::uint32_t* pCharacter) const;
    /// Replaces the character at `index` with one UTF-32 value. Failures as the UTF-8 form.
    void SetCharacter(std::int32_t index, std::uint32_t character);

    /// The object, lent without a reference. ZAV_E_NOSTRING without one.
    IQRXString* InArg() const;
    /// Releases an owned object (a borrowed one is only let go) and returns the empty slot for a callee to
    /// fill with a new reference, which the wrapper then holds under its unchanged flag. Never throws.
    IQRXString** OutArg();
    /// Hands the object to the caller and leaves the wrapper as a default one (no object, owning): with the
    /// wrapper's reference when it owned the object (the caller releases it), as a plain pointer when it
    /// borrowed it. Null without an object. Never throws.
    IQRXString* Detach() noexcept;

    /// Lets the host keep the text in `buffer` of `size` bytes in encoding `type`. Creates an object when
    /// there is none; ZAV_E_NOSTRING when the library is not started; host failures thrown.
    void SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer, std::uint32_t size);
    /// Takes the external buffer back into `*ppBuffer`. ZAV_E_NOSTRING without an object; host failures
    /// thrown.
    void RemoveExternalBuffer(unsigned char** ppBuffer);

    /// Appends `count` UTF-8 units of `data` (passed unchanged) to the held object; never creates one.
    /// ZAV_E_NOSTRING without an object; host failures thrown. Returns the wrapper.
    ZAVString& Append(const unsigned char* data, std::uint32_t count);
    /// The same with UTF-16 data.
    ZAVString& Append(const unsigned short* data, std::uint32_t count);
    /// The same with UTF-32 data.
    ZAVString& Append(const std::uint32_t* data, std::uint32_t count);
    /// The same with the text of `source`, which is only read.
    ZAVString& Append(IQRXString* source);

    /// Compares the held text with `count` UTF-8 units of `data` in `mode` (1: ordinal), both passed
    /// unchanged. Returns the host's result unchanged: negative, zero or positive as the held text orders
    /// before, equal to or after the other. ZAV_E_NOSTRING without an object; host failures thrown.
    std::int32_t Compare(const unsigned char* data, std::uint32_t count, std::int32_t mode) const;
    /// The same with UTF-16 data.
    std::int32_t Compare(const unsigned short* data, std::uint32_t count, std::int32_t mode) const;
    /// The same with UTF-32 data.
    std::int32_t Compare(const std::uint32_t* data, std::uint32_t count, std::int32_t mode) const;
    /// The same with the text of `other`.
    std::int32_t Compare(IQRXString* other, std::int32_t mode) const;

    /// Searches forward from `start` for the text of `what`: the host's position of the match, or -1.
    /// ZAV_E_NOSTRING without an object; host failures thrown.
    std::int32_t FindString(IQRXString* what, std::int32_t start) const;
    /// The same with zero-terminated UTF-8 text, passed with its length (no terminating zero).
    std::int32_t FindString(const unsigned char* text, std::int32_t start) const;
    /// The same with UTF-16 text.
    std::int32_t FindString(const unsigned short* text, std::int32_t start) const;
    /// The same with UTF-32 text.
    std::int32_t FindString(const std::uint32_t* text, std::int32_t start) const;
    /// Searches backwards from `start` for the text of `what`: the host's position of the match, or -1.
    /// ZAV_E_NOSTRING without an object; host failures thrown.
    std::int32_t FindStringReverse(IQRXString* what, std::int32_t start) const;
    /// The same with zero-terminated UTF-8 text, passed with its length (no terminating zero).
    std::int32_t FindStringReverse(const unsigned char* text, std::int32_t start) const;
    /// The same with UTF-16 text.
    std::int32_t FindStringReverse(const unsigned short* text, std::int32_t start) const;
    /// The same with UTF-32 text.
    std::int32_t FindStringReverse(const std::uint32_t* text, std::int32_t start) const;

    /// Appends zero-terminated UTF-8 text with its length plus one. Failures as Append.
    ZAVString& operator+=(const unsigned char* text);
    /// Appends zero-terminated UTF-16 text with its length plus one. Failures as Append.
    ZAVString& operator+=(const unsigned short* text);
    /// Appends zero-terminated UTF-32 text with its length plus one. Failures as Append.
    ZAVString& operator+=(const std::uint32_t* text);
    /// Appends the text of `source`. Failures as Append.
    ZAVString& operator+=(IQRXString* source);
    /// Appends the other wrapper's text; ZAV_E_NOSTRING also when the other holds no object.
    ZAVString& operator+=(const ZAVString& other);

    /// Comparison operators: one ordinal Compare (mode 1; raw text with its length plus one) reduced by its
    /// sign: 1 for true, 0 for false. ZAV_E_NOSTRING when this wrapper or a wrapper operand holds no
    /// object; host failures thrown.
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
    IQRXString* _string; ///< the held host string object, or null
    std::int32_t _owned; ///< nonzero: the wrapper holds a reference and releases it; zero: borrowed
};
// Callers embed wrappers in their own objects: the virtual table, the object pointer and the flag, padded to
// the pointer size (12 bytes with 32-bit pointers, 24 with 64-bit ones).
static_assert(sizeof(ZAVString) == (sizeof(void*) == 8 ? 24 : 12), "a ZAVString is one pointer and one flag");

/// A new wrapper, with an object of its own, holding the two texts joined in the left operand's encoding;
/// both operands are left unchanged. ZAV_E_NOSTRING when a wrapper operand holds no object; host failures
/// thrown. Works before start-up.
ZAV_API ZAVString operator+(const ZAVString& left, const ZAVString& right);
/// The same with zero-terminated UTF-8 text on the left (a new object, UTF-8): needs a started library.
ZAV_API ZAVString operator+(const unsigned char* left, const ZAVString& right);
/// The same with UTF-16 text on the left.
ZAV_API ZAVString operator+(const unsigned short* left, const ZAVString& right);
/// The same with UTF-32 text on the left.
ZAV_API ZAVString operator+(const std::uint32_t* left, const ZAVString& right);
/// The left wrapper's text with zero-terminated UTF-8 text appended (its length plus one); works before
/// start-up.
ZAV_API ZAVString operator+(const ZAVString& left, const unsigned char* right);
/// The same with UTF-16 text on the right.
ZAV_API ZAVString operator+(const ZAVString& left, const unsigned short* right);
/// The same with UTF-32 text on the right.
ZAV_API ZAVString operator+(const ZAVString& left, const std::uint32_t* right);

} // namespace UTIL
