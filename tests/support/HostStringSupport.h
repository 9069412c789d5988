// SPDX-License-Identifier: Apache-2.0
// Helpers of the host string suites: a fixture holding the string class object, owned objects, text forms.
#pragma once

#include "QRXHost.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hoststring {

/// Releases a host object when it goes out of scope.
struct Releaser {
    void operator()(IQRXUnknown* object) const { object->Release(); }
};
using StringPtr = std::unique_ptr<IQRXString, Releaser>;

/// The encodings, for tables over all four.
inline constexpr _qrxUnicodeType kAllTypes[] = {kUnicodeTypeUTF8, kUnicodeTypeUTF16, kUnicodeTypeUTF32,
                                                kUnicodeTypeWCHAR};

inline const char* typeName(_qrxUnicodeType type) {
    switch (type) {
    case kUnicodeTypeUTF8:
        return "UTF-8";
    case kUnicodeTypeUTF16:
        return "UTF-16";
    case kUnicodeTypeUTF32:
        return "UTF-32";
    case kUnicodeTypeWCHAR:
        return "WCHAR";
    }
    return "?";
}

// Raw text from literals: UTF-8 bytes, UTF-16 units, UTF-32 units, each without a terminating zero.
inline std::vector<unsigned char> bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}
inline std::vector<unsigned short> units16(const std::u16string& text) {
    return std::vector<unsigned short>(text.begin(), text.end());
}
inline std::vector<std::uint32_t> units32(const std::u32string& text) {
    return std::vector<std::uint32_t>(text.begin(), text.end());
}

/// Gets the string class object through the component factory, as a host application's client does.
class HostStringFixture : public testing::Test {
protected:
    void SetUp() override {
        IQRXComponentFactory* factory = nullptr;
        ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
        const std::int32_t classObject = zavtest::stringClassObject(factory, &_class);
        factory->Release();
        ASSERT_EQ(classObject, 0);
    }
    void TearDown() override {
        if (_class != nullptr) {
            _class->Release();
        }
    }

    /// A new empty string object.
    StringPtr make() {
        IQRXString* string = nullptr;
        EXPECT_EQ(_class->CreateInstance(_class, nullptr, kStringIID, reinterpret_cast<void**>(&string)), 0);
        return StringPtr(string);
    }
    /// A new object holding UTF-8 `text` in encoding `type`.
    StringPtr make(const std::string& text, _qrxUnicodeType type = kUnicodeTypeUTF8) {
        StringPtr string = make();
        const auto data = bytes(text);
        EXPECT_EQ(string->AssignUTF8(type, data.data(), static_cast<std::uint32_t>(data.size())), 0);
        return string;
    }

    static std::string utf8(IQRXString* string) {
        const unsigned char* text = nullptr;
        EXPECT_EQ(string->GetUTF8String(&text), 0);
        return text == nullptr ? std::string("<null>") : std::string(reinterpret_cast<const char*>(text));
    }
    static std::u16string utf16(IQRXString* string) {
        const unsigned short* text = nullptr;
        EXPECT_EQ(string->GetUTF16String(&text), 0);
        std::u16string result;
        for (; text != nullptr && *text != 0; ++text) {
            result += static_cast<char16_t>(*text);
        }
        return result;
    }
    static std::u16string wchar(IQRXString* string) {
        const unsigned short* text = nullptr;
        EXPECT_EQ(string->GetWCHARString(&text), 0);
        std::u16string result;
        for (; text != nullptr && *text != 0; ++text) {
            result += static_cast<char16_t>(*text);
        }
        return result;
    }
    static std::u32string utf32(IQRXString* string) {
        const std::uint32_t* text = nullptr;
        EXPECT_EQ(string->GetUTF32String(&text), 0);
        std::u32string result;
        for (; text != nullptr && *text != 0; ++text) {
            result += static_cast<char32_t>(*text);
        }
        return result;
    }

    IQRXClassFactory* _class = nullptr;
};

} // namespace hoststring
