// SPDX-License-Identifier: Apache-2.0
// Host string objects for the media conversion tests, made whether or not the library is started.
#pragma once

#include "QRXHost.h"
#include "startup/ZAVGlobals.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zavtest {

/// Makes host string objects from the reference host's own string class object, so that a test has text
/// objects whether or not the library is started. Releases the class object when destroyed.
class HostText {
public:
    /// `createFactory` makes the factory whose string class object is used: the reference host's by default.
    explicit HostText(std::int32_t (*createFactory)(IQRXComponentFactory**) = QRXCreateComponentFactory) {
        IQRXComponentFactory* factory = nullptr;
        EXPECT_EQ(createFactory(&factory), 0);
        EXPECT_EQ(zavtest::stringClassObject(factory, &_class), 0);
        factory->Release();
    }
    ~HostText() {
        for (IQRXString* object : _objects) {
            object->Release();
        }
        if (_class != nullptr) {
            _class->Release();
        }
    }
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;

    /// The string class object, without a reference.
    IQRXClassFactory* classObject() const { return _class; }

    /// A UTF-8 object holding `bytes`; released with this maker.
    IQRXString* utf8(const std::string& bytes) {
        IQRXString* object = create();
        EXPECT_EQ(object->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>(bytes.c_str()),
                                     static_cast<std::uint32_t>(bytes.size())),
                  0);
        return object;
    }
    /// An object holding `units` in `type` (UTF-16 or WCHAR).
    IQRXString* units16(_qrxUnicodeType type, const std::u16string& text) {
        std::vector<unsigned short> units(text.begin(), text.end());
        units.push_back(0); // a valid pointer for empty text; the count leaves the zero out
        IQRXString* object = create();
        const std::int32_t result = type == kUnicodeTypeWCHAR
                                        ? object->AssignWCHAR(type, units.data(), std::uint32_t(text.size()))
                                        : object->AssignUTF16(type, units.data(), std::uint32_t(text.size()));
        EXPECT_EQ(result, 0);
        return object;
    }
    /// A UTF-32 object holding `text`.
    IQRXString* utf32(const std::u32string& text) {
        std::vector<std::uint32_t> units(text.begin(), text.end());
        units.push_back(0);
        IQRXString* object = create();
        EXPECT_EQ(object->AssignUTF32(kUnicodeTypeUTF32, units.data(), std::uint32_t(text.size())), 0);
        return object;
    }

private:
    IQRXString* create() {
        IQRXString* object = nullptr;
        if (_class == nullptr) {
            ADD_FAILURE() << "no string class object";
            throw std::runtime_error("no string class object");
        }
        EXPECT_EQ(_class->CreateInstance(_class, nullptr, kStringIID, reinterpret_cast<void**>(&object)), 0);
        _objects.push_back(object);
        return object;
    }

    IQRXClassFactory* _class = nullptr;
    std::vector<IQRXString*> _objects;
};

/// Printable form of 16-bit text for failure messages: ASCII as it is, every other unit as \uXXXX.
inline std::string printable(const std::u16string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            out.push_back(static_cast<char>(unit));
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.push_back(kHex[(unit >> shift) & 0xF]);
            }
        }
    }
    return out;
}

/// A value for an out-slot that no call may overwrite when it fails (never dereferenced).
inline IQRXString* sentinel() {
    static int marker;
    return reinterpret_cast<IQRXString*>(&marker);
}

/// The 16-bit units of `object`'s wide-character text, read back without changing the object.
inline std::u16string wideUnits(IQRXString* object) {
    const unsigned short* text = nullptr;
    EXPECT_EQ(object->GetWCHARString(&text), 0);
    std::u16string units;
    for (const unsigned short* p = text; p != nullptr && *p != 0; ++p) {
        units.push_back(static_cast<char16_t>(*p));
    }
    return units;
}

// Kept beside FaultHost, which fails one counted call at a time: here every call fails, so a test shows that
// a conversion gives the first failure back whichever of its calls comes first.
/// A string object whose every operation fails with one code, for the paths where a host call fails. It
/// answers only its encoding and its reference count, and counts the live instances in `live()`.
class FailingString final : public IQRXString {
public:
    FailingString(_qrxUnicodeType type, std::int32_t code) : _type(type), _code(code) { ++live(); }
    static int& live() {
        static int count = 0;
        return count;
    }

    std::int32_t QRX_CALL QueryInterface(const QRXID&, void** ppObject) override {
        *ppObject = nullptr;
        return _code;
    }
    std::uint32_t QRX_CALL AddRef() override { return ++_references; }
    std::uint32_t QRX_CALL Release() override {
        const std::uint32_t left = --_references;
        if (left == 0) {
            --live();
            delete this;
        }
        return left;
    }
    std::int32_t QRX_CALL Assign(_qrxUnicodeType, IQRXString*) override { return _code; }
    std::int32_t QRX_CALL AssignUTF8(_qrxUnicodeType, const unsigned char*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL AssignUTF16(_qrxUnicodeType, const unsigned short*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL AssignUTF32(_qrxUnicodeType, const std::uint32_t*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL AssignWCHAR(_qrxUnicodeType, const unsigned short*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL ConvertTo(_qrxUnicodeType) override { return _code; }
    std::int32_t QRX_CALL ToLower() override { return _code; }
    std::int32_t QRX_CALL ToUpper() override { return _code; }
    std::int32_t QRX_CALL Duplicate(_qrxUnicodeType, IQRXString** ppCopy) override {
        *ppCopy = nullptr;
        return _code;
    }
    std::int32_t QRX_CALL Append(IQRXString*) override { return _code; }
    std::int32_t QRX_CALL AppendUTF8(const unsigned char*, std::uint32_t) override { return _code; }
    std::int32_t QRX_CALL AppendUTF16(const unsigned short*, std::uint32_t) override { return _code; }
    std::int32_t QRX_CALL AppendUTF32(const std::uint32_t*, std::uint32_t) override { return _code; }
    std::int32_t QRX_CALL Reserved5() override { return _code; }
    std::int32_t QRX_CALL GetUTF8String(const unsigned char**) override { return _code; }
    std::int32_t QRX_CALL GetUTF16String(const unsigned short**) override { return _code; }
    std::int32_t QRX_CALL GetUTF32String(const std::uint32_t**) override { return _code; }
    std::int32_t QRX_CALL GetWCHARString(const unsigned short**) override { return _code; }
    std::uint32_t QRX_CALL GetByteCount() override { return 0; }
    std::uint32_t QRX_CALL GetCodePointCount() override { return 0; }
    std::uint32_t QRX_CALL GetNumCharacters() override { return 0; }
    std::int32_t QRX_CALL Compare(IQRXString*, std::int32_t*, std::int32_t) override { return _code; }
    std::int32_t QRX_CALL CompareUTF8(const unsigned char*, std::uint32_t, std::int32_t*,
                                      std::int32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL CompareUTF16(const unsigned short*, std::uint32_t, std::int32_t*,
                                       std::int32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL CompareUTF32(const std::uint32_t*, std::uint32_t, std::int32_t*,
                                       std::int32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL Reserved8() override { return _code; }
    std::int32_t QRX_CALL FindString(IQRXString*, std::int32_t, std::int32_t*) override { return _code; }
    std::int32_t QRX_CALL FindStringUTF8(const unsigned char*, std::uint32_t, std::int32_t,
                                         std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL FindStringUTF16(const unsigned short*, std::uint32_t, std::int32_t,
                                          std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL FindStringUTF32(const std::uint32_t*, std::uint32_t, std::int32_t,
                                          std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL Reserved9() override { return _code; }
    std::int32_t QRX_CALL FindStringReverse(IQRXString*, std::int32_t, std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL FindStringReverseUTF8(const unsigned char*, std::uint32_t, std::int32_t,
                                                std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL FindStringReverseUTF16(const unsigned short*, std::uint32_t, std::int32_t,
                                                 std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL FindStringReverseUTF32(const std::uint32_t*, std::uint32_t, std::int32_t,
                                                 std::int32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL Reserved10() override { return _code; }
    std::int32_t QRX_CALL GetCharacterUTF8(std::int32_t, unsigned char*, std::uint32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL SetCharacterUTF8(std::int32_t, unsigned char*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL GetCharacterUTF16(std::int32_t, unsigned short*, std::uint32_t*) override {
        return _code;
    }
    std::int32_t QRX_CALL SetCharacterUTF16(std::int32_t, unsigned short*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL GetCharacterUTF32(std::int32_t, std::uint32_t*) override { return _code; }
    std::int32_t QRX_CALL SetCharacterUTF32(std::int32_t, std::uint32_t) override { return _code; }
    std::int32_t QRX_CALL Reserved11() override { return _code; }
    std::int32_t QRX_CALL SetExternalBuffer(_qrxUnicodeType, unsigned char*, std::uint32_t) override {
        return _code;
    }
    std::int32_t QRX_CALL RemoveExternalBuffer(unsigned char**) override { return _code; }
    _qrxUnicodeType QRX_CALL GetUnicodeType() override { return _type; }
    std::int32_t QRX_CALL IsEmpty() override { return 1; }
    std::int32_t QRX_CALL Clear() override { return _code; }

private:
    _qrxUnicodeType _type;
    std::int32_t _code;
    std::uint32_t _references = 1;
};

/// A string class object whose objects are FailingString instances holding wide-character text.
class FailingStringClass final : public IQRXClassFactory {
public:
    explicit FailingStringClass(std::int32_t code) : _code(code) {}
    std::int32_t QRX_CALL QueryInterface(const QRXID&, void** ppObject) override {
        *ppObject = nullptr;
        return _code;
    }
    // Lives on the test's stack: the counts are not used.
    std::uint32_t QRX_CALL AddRef() override { return 2; }
    std::uint32_t QRX_CALL Release() override { return 1; }
    std::int32_t QRX_CALL CreateInstance(IQRXUnknown*, IQRXUnknown*, const QRXID&, void** ppObject) override {
        *ppObject = static_cast<IQRXString*>(new FailingString(kUnicodeTypeWCHAR, _code));
        return 0;
    }

private:
    std::int32_t _code;
};

/// Puts `classObject` in the library's place for the string class object while it lives, then restores
/// whatever was there (null before start-up).
class StringClassSwap {
public:
    explicit StringClassSwap(IQRXClassFactory* classObject) : _saved(gpStringFactory) {
        gpStringFactory = classObject;
    }
    ~StringClassSwap() { gpStringFactory = _saved; }
    StringClassSwap(const StringClassSwap&) = delete;
    StringClassSwap& operator=(const StringClassSwap&) = delete;

private:
    IQRXClassFactory* _saved;
};

/// A failure code that no part of the library produces itself.
inline constexpr std::int32_t kHostFailure = static_cast<std::int32_t>(0x80041234u);

/// Expects `convert` (a conversion that hands a new object back through its second argument) to throw
/// kHostFailure, leaving the slot untouched and no failing object alive, when its input's text cannot be read
/// and when the objects it makes fail: then `input` (wide-character text) is what it reads.
template <class Convert>
void expectHostFailuresThrown(Convert convert, IQRXString* input) {
    IQRXString* slot = sentinel();
    {
        FailingString* unreadable = new FailingString(kUnicodeTypeWCHAR, kHostFailure);
        EXPECT_THROW_CODE(convert(unreadable, &slot), kHostFailure);
        unreadable->Release();
    }
    {
        FailingStringClass failing(kHostFailure);
        const StringClassSwap swap(&failing);
        EXPECT_THROW_CODE(convert(input, &slot), kHostFailure);
    }
    EXPECT_EQ(slot, sentinel());
    EXPECT_EQ(FailingString::live(), 0);
}

} // namespace zavtest
