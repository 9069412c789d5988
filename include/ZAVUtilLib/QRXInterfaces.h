// SPDX-License-Identifier: Apache-2.0
// Host component interfaces: the factory, definition, class object, log sink and string objects.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>

/// Calling convention of every host operation: the component standard on 32-bit Windows, the default
/// elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define QRX_CALL __stdcall
#define QRX_VARCALL __cdecl
#else
#define QRX_CALL
#define QRX_VARCALL
#endif

/// A 16-byte identifier of a class, an interface, a definition or an attribute.
struct QRXID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
static_assert(sizeof(QRXID) == 16, "identifiers are 16 bytes");

inline bool operator==(const QRXID& a, const QRXID& b) {
    return std::memcmp(&a, &b, sizeof(QRXID)) == 0;
}
inline bool operator!=(const QRXID& a, const QRXID& b) {
    return !(a == b);
}

/// The encoding of a text.
enum _qrxUnicodeType : std::int32_t {
    kUnicodeTypeUTF8 = 1,
    kUnicodeTypeUTF16 = 2,
    kUnicodeTypeUTF32 = 3,
    kUnicodeTypeWCHAR = 4, ///< the platform's wide characters: 16-bit units on every build
};

/// Truth values of the host interfaces.
enum _qrxBool : std::int32_t { kQRXFalse = 0, kQRXTrue = 1 };

/// The level passed with each log message; the library itself passes these three.
enum _qrxDebugLevel : std::uint32_t {
    kDebugLevelError = 1,   ///< an iterator, stack or full path cannot be made, a search step failed
    kDebugLevelWarning = 2, ///< volume information, directories, attributes or times cannot be read
    kDebugLevelInfo = 16,   ///< the start-up level and the start-up message
};

// Identifiers of the host framework.
inline constexpr QRXID kStringDefinitionID = {
    0x5a415601, 0x0001, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x01}};
inline constexpr QRXID kDefinitionIID = {
    0x5a415601, 0x0002, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x02}};
inline constexpr QRXID kClassIDAttributeID = {
    0x5a415601, 0x0003, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x03}};
inline constexpr QRXID kClassIDAttributeTypeID = {
    0x5a415601, 0x0004, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x04}};
inline constexpr QRXID kClassFactoryIID = {
    0x5a415601, 0x0005, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x05}};
inline constexpr QRXID kLoggerClassID = {
    0x5a415601, 0x0006, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x06}};
inline constexpr QRXID kLoggerIID = {
    0x5a415601, 0x0007, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x07}};
inline constexpr QRXID kStringIID = {
    0x5a415601, 0x0008, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x08}};
/// Interface identifier of IQRXUnknown, which every host object answers.
inline constexpr QRXID kUnknownIID = {
    0x5a415601, 0x0009, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x00, 0x00, 0x09}};

/// The three operations every host object starts with. No virtual destructor: objects release themselves.
struct IQRXUnknown {
    virtual std::int32_t QRX_CALL QueryInterface(const QRXID& iid, void** ppObject) = 0;
    virtual std::uint32_t QRX_CALL AddRef() = 0;
    virtual std::uint32_t QRX_CALL Release() = 0;
};

struct IQRXString;

/// A definition record of the host framework: attributes looked up by identifier.
struct IQRXDefinition : IQRXUnknown {
    virtual std::int32_t QRX_CALL Reserved1() = 0;
    virtual std::int32_t QRX_CALL Reserved2() = 0;
    /// Copies the attribute's value into `buffer` of `size` bytes.
    virtual std::int32_t QRX_CALL GetAttribute(const QRXID& attributeID, const QRXID& typeID, void* buffer,
                                               std::uint32_t size) = 0;
};

/// A class object: makes new instances of one implementation.
struct IQRXClassFactory : IQRXUnknown {
    /// A new object with one reference in `*ppObject`; `pFactory` is the class object itself, `pOuter` null.
    virtual std::int32_t QRX_CALL CreateInstance(IQRXUnknown* pFactory, IQRXUnknown* pOuter, const QRXID& iid,
                                                 void** ppObject) = 0;
};

/// The host's component factory, handed to ZAVInitialize and only borrowed for that call.
struct IQRXComponentFactory : IQRXUnknown {
    /// A new component of class `classID` with one reference in `*ppObject`.
    virtual std::int32_t QRX_CALL CreateComponent(const QRXID& classID, IQRXUnknown* pOuter, const QRXID& iid,
                                                  void** ppObject) = 0;
    virtual std::int32_t QRX_CALL Reserved1() = 0;
    /// The class object of `classID` with one reference in `*ppObject`.
    virtual std::int32_t QRX_CALL GetClassObject(const QRXID& classID, const QRXID& iid, void** ppObject) = 0;
    /// The definition `definitionID` with one reference in `*ppObject`.
    virtual std::int32_t QRX_CALL GetDefinition(const QRXID& definitionID, const QRXID& iid,
                                                void** ppObject) = 0;
};

/// The process's one log sink.
struct IQRXLogger : IQRXUnknown {
    /// Directs later messages to the file named by `path`; the sink keeps its own copy of the name.
    virtual std::int32_t QRX_CALL SetLogFile(IQRXString* path) = 0;
    /// Closes the log; called once before the final Release.
    virtual std::int32_t QRX_CALL Shutdown() = 0;
    /// Sets the sink's one level.
    virtual std::int32_t QRX_CALL SetLogLevel(std::uint32_t level) = 0;
    /// The sink's level itself (not a result code).
    virtual std::uint32_t QRX_CALL GetLogLevel() = 0;
    /// Writes one message; `module` and `format` are UTF-8, the arguments follow the format printf-style.
    virtual std::int32_t QRX_VARCALL Log(_qrxDebugLevel level, const unsigned char* module,
                                         const unsigned char* format, ...) = 0;
    virtual std::int32_t QRX_CALL Reserved1() = 0;
    virtual std::int32_t QRX_CALL Reserved2() = 0;
    /// As Log, with the arguments as a list.
    virtual std::int32_t QRX_CALL LogV(_qrxDebugLevel level, const unsigned char* module,
                                       const unsigned char* format, va_list args) = 0;
    /// As LogV, with UTF-16 module name and format.
    virtual std::int32_t QRX_CALL LogVUTF16(_qrxDebugLevel level, const unsigned short* module,
                                            const unsigned short* format, va_list args) = 0;
    /// As LogV, with UTF-32 module name and format.
    virtual std::int32_t QRX_CALL LogVUTF32(_qrxDebugLevel level, const std::uint32_t* module,
                                            const std::uint32_t* format, va_list args) = 0;
};

/// A host string object: one text in one encoding, reference counted.
/// Counts are in code units of the encoding an operation names; a zero unit inside a count ends the text.
struct IQRXString : IQRXUnknown {
    // Assignment: the object holds the text in encoding `type` afterwards.
    virtual std::int32_t QRX_CALL Assign(_qrxUnicodeType type, IQRXString* source) = 0;
    virtual std::int32_t QRX_CALL AssignUTF8(_qrxUnicodeType type, const unsigned char* data,
                                             std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL AssignUTF16(_qrxUnicodeType type, const unsigned short* data,
                                              std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL AssignUTF32(_qrxUnicodeType type, const std::uint32_t* data,
                                              std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL AssignWCHAR(_qrxUnicodeType type, const unsigned short* data,
                                              std::uint32_t count) = 0;

    // Conversion and case.
    virtual std::int32_t QRX_CALL ConvertTo(_qrxUnicodeType type) = 0;
    virtual std::int32_t QRX_CALL ToLower() = 0;
    virtual std::int32_t QRX_CALL ToUpper() = 0;

    /// A new object holding a copy of the text in encoding `type`, with one reference.
    virtual std::int32_t QRX_CALL Duplicate(_qrxUnicodeType type, IQRXString** ppCopy) = 0;

    // Appending, in the object's own encoding.
    virtual std::int32_t QRX_CALL Append(IQRXString* source) = 0;
    virtual std::int32_t QRX_CALL AppendUTF8(const unsigned char* data, std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL AppendUTF16(const unsigned short* data, std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL AppendUTF32(const std::uint32_t* data, std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL Reserved5() = 0;

    // The zero-terminated text, owned by the object.
    virtual std::int32_t QRX_CALL GetUTF8String(const unsigned char** ppText) = 0;
    virtual std::int32_t QRX_CALL GetUTF16String(const unsigned short** ppText) = 0;
    virtual std::int32_t QRX_CALL GetUTF32String(const std::uint32_t** ppText) = 0;
    virtual std::int32_t QRX_CALL GetWCHARString(const unsigned short** ppText) = 0;

    // Counts, returned as values.
    virtual std::uint32_t QRX_CALL GetByteCount() = 0;
    virtual std::uint32_t QRX_CALL GetCodePointCount() = 0;
    virtual std::uint32_t QRX_CALL GetNumCharacters() = 0;

    // Comparison: `*pResult` negative, zero or positive as this text orders before, equal to or after the
    // other.
    virtual std::int32_t QRX_CALL Compare(IQRXString* other, std::int32_t* pResult, std::int32_t mode) = 0;
    virtual std::int32_t QRX_CALL CompareUTF8(const unsigned char* data, std::uint32_t count,
                                              std::int32_t* pResult, std::int32_t mode) = 0;
    virtual std::int32_t QRX_CALL CompareUTF16(const unsigned short* data, std::uint32_t count,
                                               std::int32_t* pResult, std::int32_t mode) = 0;
    virtual std::int32_t QRX_CALL CompareUTF32(const std::uint32_t* data, std::uint32_t count,
                                               std::int32_t* pResult, std::int32_t mode) = 0;
    virtual std::int32_t QRX_CALL Reserved8() = 0;

    // Forward search from `start`; `*pPosition` stays -1 without a match.
    virtual std::int32_t QRX_CALL FindString(IQRXString* what, std::int32_t start,
                                             std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL FindStringUTF8(const unsigned char* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL FindStringUTF16(const unsigned short* data, std::uint32_t count,
                                                  std::int32_t start, std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL FindStringUTF32(const std::uint32_t* data, std::uint32_t count,
                                                  std::int32_t start, std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL Reserved9() = 0;

    // Backward search from `start`.
    virtual std::int32_t QRX_CALL FindStringReverse(IQRXString* what, std::int32_t start,
                                                    std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL FindStringReverseUTF8(const unsigned char* data, std::uint32_t count,
                                                        std::int32_t start, std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL FindStringReverseUTF16(const unsigned short* data, std::uint32_t count,
                                                         std::int32_t start, std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL FindStringReverseUTF32(const std::uint32_t* data, std::uint32_t count,
                                                         std::int32_t start, std::int32_t* pPosition) = 0;
    virtual std::int32_t QRX_CALL Reserved10() = 0;

    // Single characters.
    virtual std::int32_t QRX_CALL GetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                                   std::uint32_t* pCount) = 0;
    virtual std::int32_t QRX_CALL SetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                                   std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL GetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                                    std::uint32_t* pCount) = 0;
    virtual std::int32_t QRX_CALL SetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                                    std::uint32_t count) = 0;
    virtual std::int32_t QRX_CALL GetCharacterUTF32(std::int32_t index, std::uint32_t* pCharacter) = 0;
    virtual std::int32_t QRX_CALL SetCharacterUTF32(std::int32_t index, std::uint32_t character) = 0;
    virtual std::int32_t QRX_CALL Reserved11() = 0;

    // External buffers.
    virtual std::int32_t QRX_CALL SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer,
                                                    std::uint32_t size) = 0;
    virtual std::int32_t QRX_CALL RemoveExternalBuffer(unsigned char** ppBuffer) = 0;

    virtual _qrxUnicodeType QRX_CALL GetUnicodeType() = 0;
    /// Nonzero for an empty text.
    virtual std::int32_t QRX_CALL IsEmpty() = 0;
    virtual std::int32_t QRX_CALL Clear() = 0;
};
