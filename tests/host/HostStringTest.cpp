// SPDX-License-Identifier: Apache-2.0
// The reference host's string objects: assignment, conversion, counts, appending, comparison, search, single
// characters, external buffers.
#include "HostStringSupport.h"
#include "RecordingHost.h"
#include "ZAVMediaTestText.h"

#include <cstring>

namespace {

using namespace hoststring;

class HostStringTest : public HostStringFixture {};

/// Multilingual text: Latin with diacritics, Greek, CJK, emoji beyond the BMP (with a modifier), mixed.
struct Sample {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    std::u32string utf32;
};
const Sample kSamples[] = {
    {"empty", u8"", u"", U""},
    {"latin", u8"Grüße, Ångström", u"Grüße, Ångström", U"Grüße, Ångström"},
    {"greek", u8"Καλημέρα κόσμε", u"Καλημέρα κόσμε", U"Καλημέρα κόσμε"},
    {"cjk", u8"日本語のテキスト、中文", u"日本語のテキスト、中文", U"日本語のテキスト、中文"},
    {"emoji", u8"😀👍🏽🎉", u"😀👍🏽🎉", U"😀👍🏽🎉"},
    {"mixed", u8"a€𝄞b\U0010FFFF\uFFFD", u"a€𝄞b\U0010FFFF\uFFFD", U"a€𝄞b\U0010FFFF\uFFFD"},
    // Long enough for the block-wise ASCII paths, with non-ASCII characters at block edges and in runs.
    {"long", u8"0123456789abcdef😀0123456789abcdeΩ0123456789abcdefghijklmnop日本語テキスト🎉🎉🎉🎉🎉🎉🎉🎉xyz",
     u"0123456789abcdef😀0123456789abcdeΩ0123456789abcdefghijklmnop日本語テキスト🎉🎉🎉🎉🎉🎉🎉🎉xyz",
     U"0123456789abcdef😀0123456789abcdeΩ0123456789abcdefghijklmnop日本語テキスト🎉🎉🎉🎉🎉🎉🎉🎉xyz"},
};

TEST_F(HostStringTest, CreateInstanceGivesAnEmptyUTF8ObjectWithOneReference) {
    IQRXString* string = nullptr;
    ASSERT_EQ(_class->CreateInstance(_class, nullptr, kStringIID, reinterpret_cast<void**>(&string)), 0);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->GetUnicodeType(), kUnicodeTypeUTF8);
    EXPECT_NE(string->IsEmpty(), 0);
    EXPECT_EQ(utf8(string), "");
    EXPECT_EQ(string->AddRef(), 2u);
    EXPECT_EQ(string->Release(), 1u);
    EXPECT_EQ(string->Release(), 0u);
}

TEST_F(HostStringTest, QueryInterfaceAnswersTheStringAndUnknownInterfaces) {
    StringPtr string = make(u8"x");
    void* object = nullptr;
    ASSERT_EQ(string->QueryInterface(kStringIID, &object), 0);
    EXPECT_EQ(object, string.get());
    EXPECT_EQ(string->Release(), 1u);
    ASSERT_EQ(string->QueryInterface(kUnknownIID, &object), 0);
    EXPECT_EQ(string->Release(), 1u);
    object = &object;
    EXPECT_EQ(string->QueryInterface(kClassFactoryIID, &object), QRX_E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(_class->QueryInterface(kClassFactoryIID, &object), 0);
    EXPECT_EQ(object, _class);
    EXPECT_EQ(_class->Release(), 1u);
}

TEST_F(HostStringTest, CreateInstanceRefusesOtherInterfacesAndAggregation) {
    void* object = &object;
    EXPECT_EQ(_class->CreateInstance(_class, nullptr, kLoggerIID, &object), QRX_E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    StringPtr outer = make();
    object = &object;
    EXPECT_EQ(_class->CreateInstance(_class, outer.get(), kStringIID, &object), QRX_E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(_class->CreateInstance(_class, nullptr, kStringIID, nullptr), QRX_E_POINTER);
}

TEST_F(HostStringTest, TextRoundTripsFromEveryEncodingIntoEveryEncoding) {
    for (const Sample& sample : kSamples) {
        for (const _qrxUnicodeType held : kAllTypes) {
            for (int source = 0; source < 4; ++source) {
                SCOPED_TRACE(std::string(sample.name) + " held in " + typeName(held) + " from source " +
                             typeName(kAllTypes[source]));
                StringPtr string = make();
                const auto u8 = bytes(sample.utf8);
                const auto u16 = units16(sample.utf16);
                const auto u32 = units32(sample.utf32);
                // Counts with the terminating zero, as zero-terminated callers pass them.
                std::vector<unsigned char> z8 = u8;
                z8.push_back(0);
                std::vector<unsigned short> z16 = u16;
                z16.push_back(0);
                std::vector<std::uint32_t> z32 = u32;
                z32.push_back(0);
                std::int32_t result = 0;
                switch (kAllTypes[source]) {
                case kUnicodeTypeUTF8:
                    result = string->AssignUTF8(held, z8.data(), static_cast<std::uint32_t>(z8.size()));
                    break;
                case kUnicodeTypeUTF16:
                    result = string->AssignUTF16(held, z16.data(), static_cast<std::uint32_t>(z16.size()));
                    break;
                case kUnicodeTypeUTF32:
                    result = string->AssignUTF32(held, z32.data(), static_cast<std::uint32_t>(z32.size()));
                    break;
                case kUnicodeTypeWCHAR:
                    result = string->AssignWCHAR(held, z16.data(), static_cast<std::uint32_t>(z16.size()));
                    break;
                }
                ASSERT_EQ(result, 0);
                EXPECT_EQ(string->GetUnicodeType(), held);
                EXPECT_EQ(utf8(string.get()), sample.utf8);
                EXPECT_EQ(utf16(string.get()), sample.utf16);
                EXPECT_EQ(wchar(string.get()), sample.utf16);
                EXPECT_EQ(utf32(string.get()), sample.utf32);
                EXPECT_EQ(string->IsEmpty() != 0, sample.utf32.empty());
            }
        }
    }
}

TEST_F(HostStringTest, ConvertToAndDuplicateKeepTheText) {
    for (const Sample& sample : kSamples) {
        for (const _qrxUnicodeType from : kAllTypes) {
            for (const _qrxUnicodeType to : kAllTypes) {
                SCOPED_TRACE(std::string(sample.name) + " " + typeName(from) + " to " + typeName(to));
                StringPtr string = make(sample.utf8, from);
                IQRXString* copy = nullptr;
                ASSERT_EQ(string->Duplicate(to, &copy), 0);
                StringPtr owned(copy);
                EXPECT_EQ(copy->GetUnicodeType(), to);
                EXPECT_EQ(utf32(copy), sample.utf32);
                EXPECT_EQ(string->ConvertTo(to), 0);
                EXPECT_EQ(string->GetUnicodeType(), to);
                EXPECT_EQ(utf8(string.get()), sample.utf8);
                EXPECT_EQ(utf16(string.get()), sample.utf16);
                // The copy is independent.
                EXPECT_EQ(copy->Clear(), 0);
                EXPECT_EQ(utf32(string.get()), sample.utf32);
            }
        }
    }
}

TEST_F(HostStringTest, AssignFromAnObjectCopiesItsTextInTheRequestedEncoding) {
    StringPtr source = make(u8"Ωmega 😀", kUnicodeTypeUTF16);
    StringPtr target = make(u8"old");
    ASSERT_EQ(target->Assign(kUnicodeTypeUTF32, source.get()), 0);
    EXPECT_EQ(target->GetUnicodeType(), kUnicodeTypeUTF32);
    EXPECT_EQ(utf32(target.get()), U"Ωmega 😀");
    EXPECT_EQ(source->GetUnicodeType(), kUnicodeTypeUTF16);
    // From itself: a conversion in place.
    ASSERT_EQ(target->Assign(kUnicodeTypeUTF8, target.get()), 0);
    EXPECT_EQ(target->GetUnicodeType(), kUnicodeTypeUTF8);
    EXPECT_EQ(utf8(target.get()), u8"Ωmega 😀");
    EXPECT_EQ(target->Assign(kUnicodeTypeUTF8, nullptr), QRX_E_POINTER);
    EXPECT_EQ(target->Assign(static_cast<_qrxUnicodeType>(5), source.get()), QRX_E_INVALIDARG);
    EXPECT_EQ(utf8(target.get()), u8"Ωmega 😀");
}

TEST_F(HostStringTest, CountsAreBytesWithTheZeroOnUTF8AndUnitsBeforeItOtherwise) {
    const struct {
        std::string text;
        _qrxUnicodeType type;
        std::uint32_t count;
    } cases[] = {
        {u8"", kUnicodeTypeUTF8, 1},      {u8"héllo", kUnicodeTypeUTF8, 7},  {u8"😀a", kUnicodeTypeUTF8, 6},
        {u8"", kUnicodeTypeUTF16, 0},     {u8"héllo", kUnicodeTypeUTF16, 5}, {u8"😀a", kUnicodeTypeUTF16, 3},
        {u8"😀a", kUnicodeTypeWCHAR, 3},   {u8"", kUnicodeTypeUTF32, 0},      {u8"😀a", kUnicodeTypeUTF32, 2},
        {u8"日本", kUnicodeTypeUTF32, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + typeName(c.type));
        StringPtr string = make(c.text, c.type);
        EXPECT_EQ(string->GetByteCount(), c.count);
        EXPECT_EQ(string->GetCodePointCount(), c.count);
        EXPECT_EQ(string->GetNumCharacters(), c.count);
    }
}

TEST_F(HostStringTest, AZeroUnitInsideTheCountEndsTheText) {
    StringPtr string = make();
    const unsigned char u8[] = {'a', 'b', 0, 'c', 'd'};
    ASSERT_EQ(string->AssignUTF8(kUnicodeTypeUTF8, u8, 5), 0);
    EXPECT_EQ(utf8(string.get()), "ab");
    const unsigned short u16[] = {'x', 0, 'y'};
    ASSERT_EQ(string->AssignUTF16(kUnicodeTypeUTF16, u16, 3), 0);
    EXPECT_EQ(utf16(string.get()), u"x");
    const std::uint32_t u32[] = {0x1F600, 0, 'z'};
    ASSERT_EQ(string->AssignUTF32(kUnicodeTypeUTF8, u32, 3), 0);
    EXPECT_EQ(utf8(string.get()), u8"😀");
    // A count without the zero reads exactly that many units.
    ASSERT_EQ(string->AssignUTF8(kUnicodeTypeUTF16, u8, 1), 0);
    EXPECT_EQ(utf16(string.get()), u"a");
    ASSERT_EQ(string->AppendUTF16(u16, 3), 0);
    EXPECT_EQ(utf16(string.get()), u"ax");
}

TEST_F(HostStringTest, NullDataIsTheEmptyTextOnlyWithCountZero) {
    for (const _qrxUnicodeType type : kAllTypes) {
        SCOPED_TRACE(typeName(type));
        StringPtr string = make(u8"keep", type);
        EXPECT_EQ(string->AssignUTF8(type, nullptr, 3), QRX_E_POINTER);
        EXPECT_EQ(string->AssignUTF16(type, nullptr, 1), QRX_E_POINTER);
        EXPECT_EQ(string->AssignUTF32(type, nullptr, 1), QRX_E_POINTER);
        EXPECT_EQ(string->AppendUTF8(nullptr, 1), QRX_E_POINTER);
        EXPECT_EQ(utf8(string.get()), "keep");
        EXPECT_EQ(string->AppendUTF8(nullptr, 0), 0);
        EXPECT_EQ(string->AppendUTF16(nullptr, 0), 0);
        EXPECT_EQ(string->AppendUTF32(nullptr, 0), 0);
        EXPECT_EQ(utf8(string.get()), "keep");
        EXPECT_EQ(string->AssignWCHAR(type, nullptr, 0), 0);
        EXPECT_NE(string->IsEmpty(), 0);
        EXPECT_EQ(string->GetUnicodeType(), type);
    }
}

TEST_F(HostStringTest, BadEncodingsAndNullOutArgumentsAreRefused) {
    StringPtr string = make(u8"text");
    const auto bad = static_cast<_qrxUnicodeType>(0);
    const unsigned char data[] = {'x', 0};
    EXPECT_EQ(string->AssignUTF8(bad, data, 2), QRX_E_INVALIDARG);
    EXPECT_EQ(string->ConvertTo(static_cast<_qrxUnicodeType>(7)), QRX_E_INVALIDARG);
    IQRXString* copy = &*string;
    EXPECT_EQ(string->Duplicate(bad, &copy), QRX_E_INVALIDARG);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(string->Duplicate(kUnicodeTypeUTF8, nullptr), QRX_E_POINTER);
    EXPECT_EQ(string->GetUTF8String(nullptr), QRX_E_POINTER);
    EXPECT_EQ(string->GetUTF16String(nullptr), QRX_E_POINTER);
    EXPECT_EQ(string->GetUTF32String(nullptr), QRX_E_POINTER);
    EXPECT_EQ(string->GetWCHARString(nullptr), QRX_E_POINTER);
    EXPECT_EQ(string->Append(nullptr), QRX_E_POINTER);
    EXPECT_EQ(string->CompareUTF8(data, 2, nullptr, kQRXCompareOrdinal), QRX_E_POINTER);
    EXPECT_EQ(string->FindStringUTF8(data, 1, 0, nullptr), QRX_E_POINTER);
    std::int32_t value = 0;
    EXPECT_EQ(string->Compare(nullptr, &value, kQRXCompareOrdinal), QRX_E_POINTER);
    EXPECT_EQ(string->FindString(nullptr, 0, &value), QRX_E_POINTER);
    EXPECT_EQ(string->Reserved5(), QRX_E_NOTIMPL);
    EXPECT_EQ(utf8(string.get()), "text");
    EXPECT_EQ(string->GetUnicodeType(), kUnicodeTypeUTF8);
}

TEST_F(HostStringTest, AppendsConvertIntoTheHeldEncoding) {
    for (const _qrxUnicodeType held : kAllTypes) {
        SCOPED_TRACE(typeName(held));
        StringPtr string = make(u8"α", held);
        const auto u8 = bytes(u8"β😀");
        const auto u16 = units16(u"γ🎉");
        const auto u32 = units32(U"δ日");
        ASSERT_EQ(string->AppendUTF8(u8.data(), static_cast<std::uint32_t>(u8.size())), 0);
        ASSERT_EQ(string->AppendUTF16(u16.data(), static_cast<std::uint32_t>(u16.size())), 0);
        ASSERT_EQ(string->AppendUTF32(u32.data(), static_cast<std::uint32_t>(u32.size())), 0);
        StringPtr other = make(u8"ε", kUnicodeTypeUTF32);
        ASSERT_EQ(string->Append(other.get()), 0);
        EXPECT_EQ(string->GetUnicodeType(), held);
        EXPECT_EQ(utf32(string.get()), U"αβ😀γ🎉δ日ε");
        ASSERT_EQ(string->Append(string.get()), 0);
        EXPECT_EQ(utf32(string.get()), U"αβ😀γ🎉δ日εαβ😀γ🎉δ日ε");
    }
}

TEST_F(HostStringTest, AnotherHostsObjectIsReadWholeThroughItsGetters) {
    const std::string text = "a text of another host, longer than a vector block";
    zavtest::RecordingHost other;
    for (const _qrxUnicodeType held : kAllTypes) {
        SCOPED_TRACE(typeName(held));
        StringPtr foreign(other.makeString(kUnicodeTypeUTF16, text));
        StringPtr target = make(u8"[", held);
        ASSERT_EQ(target->Append(foreign.get()), 0);
        EXPECT_EQ(utf8(target.get()), "[" + text);
        std::int32_t order = 7;
        ASSERT_EQ(target->Compare(foreign.get(), &order, kQRXCompareOrdinal), 0);
        EXPECT_EQ(order, -1); // '[' sorts before 'a'
        std::int32_t at = -1;
        ASSERT_EQ(target->FindString(foreign.get(), 0, &at), 0);
        EXPECT_EQ(at, 1);
        ASSERT_EQ(target->Assign(held, foreign.get()), 0);
        EXPECT_EQ(utf8(target.get()), text);
        ASSERT_EQ(target->Compare(foreign.get(), &order, kQRXCompareIgnoreCase), 0);
        EXPECT_EQ(order, 0);
    }
}

TEST_F(HostStringTest, AnObjectWhoseTextCannotBeReadFailsTheOperationAndChangesNothing) {
    // Another host's object is read through its getters: their failure is the operation's.
    constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80041234u);
    const struct {
        const char* name;
        std::int32_t (*operation)(IQRXString* target, IQRXString* unreadable, std::int32_t* pOut);
    } cases[] = {
        {"Assign",
         [](IQRXString* t, IQRXString* u, std::int32_t*) { return t->Assign(kUnicodeTypeUTF8, u); }},
        {"Append", [](IQRXString* t, IQRXString* u, std::int32_t*) { return t->Append(u); }},
        {"Compare", [](IQRXString* t, IQRXString* u,
                       std::int32_t* out) { return t->Compare(u, out, kQRXCompareOrdinal); }},
        {"FindString",
         [](IQRXString* t, IQRXString* u, std::int32_t* out) { return t->FindString(u, 0, out); }},
        {"FindStringReverse",
         [](IQRXString* t, IQRXString* u, std::int32_t* out) { return t->FindStringReverse(u, -1, out); }},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(std::string(c.name) + " on an object held in " + typeName(held));
            StringPtr target = make(u8"kept", held);
            StringPtr unreadable(new zavtest::FailingString(kUnicodeTypeUTF16, kFailure));
            std::int32_t out = -7;
            EXPECT_EQ(c.operation(target.get(), unreadable.get(), &out), kFailure);
            EXPECT_EQ(out, -7);
            EXPECT_EQ(target->GetUnicodeType(), held);
            EXPECT_EQ(utf32(target.get()), U"kept");
        }
    }
}

/// Gives the sign of a comparison result.
int sign(std::int32_t value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

TEST_F(HostStringTest, OrdinalComparisonOrdersByCodePointInEveryEncoding) {
    // The oracle is the order of the UTF-32 texts. U+FF5E against U+1F600: in UTF-16 units the surrogate
    // 0xD83D sorts first, by code point it sorts last.
    const std::u32string texts[] = {U"",       U"a", U"ab",      U"b",  U"Z",  U"é",
                                    U"\uFF5E", U"😀", U"\uE000x", U"😀a", U"日", U"\U0010FFFF"};
    for (const std::u32string& left : texts) {
        for (const std::u32string& right : texts) {
            const int expected = sign(left.compare(right));
            const std::string rightUTF8 = [&] {
                StringPtr s = make();
                const auto u32 = units32(right);
                EXPECT_EQ(
                    s->AssignUTF32(kUnicodeTypeUTF8, u32.data(), static_cast<std::uint32_t>(u32.size())), 0);
                return utf8(s.get());
            }();
            for (const _qrxUnicodeType held : kAllTypes) {
                SCOPED_TRACE(testing::Message()
                             << "left " << testing::PrintToString(units32(left)) << " right "
                             << testing::PrintToString(units32(right)) << " in " << typeName(held));
                StringPtr mine = make();
                const auto l32 = units32(left);
                ASSERT_EQ(mine->AssignUTF32(held, l32.data(), static_cast<std::uint32_t>(l32.size())), 0);
                std::int32_t result = 0;
                const auto r8 = bytes(rightUTF8);
                ASSERT_EQ(mine->CompareUTF8(r8.data(), static_cast<std::uint32_t>(r8.size()), &result,
                                            kQRXCompareOrdinal),
                          0);
                EXPECT_EQ(sign(result), expected) << "UTF-8";
                StringPtr theirs = make(rightUTF8, kUnicodeTypeUTF16);
                const unsigned short* r16 = nullptr;
                ASSERT_EQ(theirs->GetUTF16String(&r16), 0);
                result = 0;
                ASSERT_EQ(
                    mine->CompareUTF16(r16, theirs->GetNumCharacters() + 1, &result, kQRXCompareOrdinal), 0);
                EXPECT_EQ(sign(result), expected) << "UTF-16";
                const auto r32 = units32(right);
                result = 0;
                ASSERT_EQ(mine->CompareUTF32(r32.data(), static_cast<std::uint32_t>(r32.size()), &result,
                                             kQRXCompareOrdinal),
                          0);
                EXPECT_EQ(sign(result), expected) << "UTF-32";
                result = 0;
                ASSERT_EQ(mine->Compare(theirs.get(), &result, kQRXCompareOrdinal), 0);
                EXPECT_EQ(sign(result), expected) << "object";
            }
        }
    }
}

TEST_F(HostStringTest, CaseInsensitiveComparisonFoldsFullCase) {
    const struct {
        std::string left;
        std::string right;
        int expected;
    } cases[] = {
        {u8"Hello", u8"hELLO", 0}, {u8"Straße", u8"STRASSE", 0},
        {u8"ΟΔΟΣ", u8"οδος", 0},   {u8"Ärger", u8"ärger", 0},
        {u8"abc", u8"ABD", -1},    {u8"ABD", u8"abc", 1},
        {u8"ab", u8"AB😀", -1},     {u8"ДОМ", u8"дом", 0},
        {u8"ẞ", u8"SS", 0},        {u8"İ", u8"i\u0307", 0},
        {u8"µ", u8"Μ", 0},         {u8"\u212A", u8"k", 0},
        {u8"ϴ", u8"θ", 0},         {u8"ı", u8"i", 1},
        {u8"", u8"", 0},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(c.left + " vs " + c.right + " in " + typeName(held));
            StringPtr mine = make(c.left, held);
            StringPtr theirs = make(c.right, kUnicodeTypeUTF16);
            std::int32_t result = 7;
            ASSERT_EQ(mine->Compare(theirs.get(), &result, kQRXCompareIgnoreCase), 0);
            EXPECT_EQ(sign(result), c.expected);
            const auto r8 = bytes(c.right);
            result = 7;
            ASSERT_EQ(mine->CompareUTF8(r8.data(), static_cast<std::uint32_t>(r8.size()), &result,
                                        kQRXCompareIgnoreCase),
                      0);
            EXPECT_EQ(sign(result), c.expected);
        }
    }
}

TEST_F(HostStringTest, OtherComparisonModesAreRefused) {
    StringPtr string = make(u8"a");
    std::int32_t result = 0;
    const unsigned char a[] = {'a', 0};
    EXPECT_EQ(string->CompareUTF8(a, 2, &result, 2), QRX_E_INVALIDARG);
    EXPECT_EQ(string->CompareUTF8(a, 2, &result, -1), QRX_E_INVALIDARG);
}

TEST_F(HostStringTest, ComparisonWithNoDataIsWithTheEmptyText) {
    for (const _qrxUnicodeType held : kAllTypes) {
        SCOPED_TRACE(typeName(held));
        StringPtr empty = make(u8"", held);
        StringPtr text = make(u8"x", held);
        std::int32_t result = 5;
        ASSERT_EQ(empty->CompareUTF8(nullptr, 0, &result, kQRXCompareOrdinal), 0);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(text->CompareUTF16(nullptr, 0, &result, kQRXCompareOrdinal), 0);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(text->CompareUTF32(nullptr, 0, &result, kQRXCompareIgnoreCase), 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(text->CompareUTF32(nullptr, 1, &result, kQRXCompareOrdinal), QRX_E_POINTER);
        ASSERT_EQ(empty->Compare(text.get(), &result, kQRXCompareOrdinal), 0);
        EXPECT_EQ(result, -1);
    }
}

TEST_F(HostStringTest, SearchesGivePositionsInUnitsOfTheHeldEncoding) {
    // "😀ab😀ab": the needle "ab" starts at code point 1 and 4.
    const std::string text = u8"😀ab😀ab";
    const struct {
        _qrxUnicodeType type;
        std::int32_t first;  // first "ab"
        std::int32_t second; // second "ab"
        std::int32_t length; // units of the whole text
    } cases[] = {
        {kUnicodeTypeUTF8, 4, 10, 12},
        {kUnicodeTypeUTF16, 2, 6, 8},
        {kUnicodeTypeWCHAR, 2, 6, 8},
        {kUnicodeTypeUTF32, 1, 4, 6},
    };
    const auto ab8 = bytes(u8"ab");
    const auto ab16 = units16(u"ab");
    const auto ab32 = units32(U"ab");
    const auto emoji16 = units16(u"😀");
    for (const auto& c : cases) {
        SCOPED_TRACE(typeName(c.type));
        StringPtr string = make(text, c.type);
        std::int32_t at = -1;
        ASSERT_EQ(string->FindStringUTF8(ab8.data(), 2, 0, &at), 0);
        EXPECT_EQ(at, c.first);
        at = -1;
        ASSERT_EQ(string->FindStringUTF16(ab16.data(), 2, c.first + 1, &at), 0);
        EXPECT_EQ(at, c.second);
        at = -1;
        ASSERT_EQ(string->FindStringUTF32(ab32.data(), 2, c.second + 1, &at), 0);
        EXPECT_EQ(at, -1);
        at = -1;
        ASSERT_EQ(string->FindStringReverseUTF8(ab8.data(), 2, -1, &at), 0);
        EXPECT_EQ(at, c.second);
        at = -1;
        ASSERT_EQ(string->FindStringReverseUTF16(ab16.data(), 2, c.second - 1, &at), 0);
        EXPECT_EQ(at, c.first);
        at = -1;
        ASSERT_EQ(string->FindStringReverseUTF32(ab32.data(), 2, c.first - 1, &at), 0);
        EXPECT_EQ(at, -1);
        // At the very start and the very end.
        at = -1;
        ASSERT_EQ(string->FindStringUTF16(emoji16.data(), 2, 0, &at), 0);
        EXPECT_EQ(at, 0);
        at = -1;
        ASSERT_EQ(string->FindStringReverseUTF16(emoji16.data(), 2, 0, &at), 0);
        EXPECT_EQ(at, 0);
        StringPtr tail = make(u8"b", kUnicodeTypeUTF8);
        at = -1;
        ASSERT_EQ(string->FindStringReverse(tail.get(), -1, &at), 0);
        EXPECT_EQ(at, c.length - 1);
        at = -1;
        ASSERT_EQ(string->FindString(tail.get(), c.length - 1, &at), 0);
        EXPECT_EQ(at, c.length - 1);
        // Not found, past the end, empty needle, count with the zero.
        const auto none = bytes(u8"ba");
        at = -1;
        ASSERT_EQ(string->FindStringUTF8(none.data(), 2, 0, &at), 0);
        EXPECT_EQ(at, -1);
        ASSERT_EQ(string->FindStringReverseUTF8(none.data(), 2, -1, &at), 0);
        EXPECT_EQ(at, -1);
        ASSERT_EQ(string->FindStringUTF8(ab8.data(), 2, c.length + 1, &at), 0);
        EXPECT_EQ(at, -1);
        ASSERT_EQ(string->FindStringUTF8(nullptr, 0, 3, &at), 0);
        EXPECT_EQ(at, 3);
        ASSERT_EQ(string->FindStringUTF8(nullptr, 0, c.length, &at), 0); // the empty text at the end
        EXPECT_EQ(at, c.length);
        const unsigned char abz[] = {'a', 'b', 0};
        at = -1;
        ASSERT_EQ(string->FindStringUTF8(abz, 3, 0, &at), 0);
        EXPECT_EQ(at, c.first);
        EXPECT_EQ(string->FindStringUTF8(ab8.data(), 2, -1, &at), QRX_E_INVALIDARG);
    }
}

TEST_F(HostStringTest, SearchesInAnEmptyText) {
    StringPtr string = make(u8"", kUnicodeTypeUTF16);
    const auto a = bytes(u8"a");
    std::int32_t at = -1;
    ASSERT_EQ(string->FindStringUTF8(a.data(), 1, 0, &at), 0);
    EXPECT_EQ(at, -1);
    ASSERT_EQ(string->FindStringReverseUTF8(a.data(), 1, -1, &at), 0);
    EXPECT_EQ(at, -1);
    ASSERT_EQ(string->FindStringReverseUTF8(a.data(), 0, -1, &at), 0);
    EXPECT_EQ(at, 0);
}

TEST_F(HostStringTest, CharactersAreReadAndReplacedAtUnitIndexes) {
    // "a😀β": a at 0; the emoji at 1; β after it (UTF-8 5, UTF-16 3, UTF-32 2).
    const struct {
        _qrxUnicodeType type;
        std::int32_t beta;
        std::int32_t inside; // an index inside the emoji
    } cases[] = {
        {kUnicodeTypeUTF8, 5, 2},
        {kUnicodeTypeUTF16, 3, 2},
        {kUnicodeTypeWCHAR, 3, 2},
        {kUnicodeTypeUTF32, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(typeName(c.type));
        StringPtr string = make(u8"a😀β", c.type);
        std::uint32_t character = 0;
        ASSERT_EQ(string->GetCharacterUTF32(1, &character), 0);
        EXPECT_EQ(character, 0x1F600u);
        unsigned char u8[8] = {};
        std::uint32_t count = sizeof u8;
        ASSERT_EQ(string->GetCharacterUTF8(1, u8, &count), 0);
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(u8)), u8"😀");
        unsigned short u16[2] = {};
        count = 1;
        EXPECT_EQ(string->GetCharacterUTF16(1, u16, &count), QRX_E_BUFFERTOOSMALL);
        EXPECT_EQ(count, 2u);
        ASSERT_EQ(string->GetCharacterUTF16(c.beta, u16, &count), 0);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(u16[0], 0x03B2);
        if (c.inside >= 0) {
            EXPECT_EQ(string->GetCharacterUTF32(c.inside, &character), QRX_E_INVALIDARG);
        }
        EXPECT_EQ(string->GetCharacterUTF32(c.beta + 1, &character), QRX_E_INVALIDARG);
        EXPECT_EQ(string->GetCharacterUTF32(-1, &character), QRX_E_INVALIDARG);
        EXPECT_EQ(string->GetCharacterUTF32(0, nullptr), QRX_E_POINTER);

        // Replace the emoji by one BMP character, then the a by an emoji.
        unsigned char euro[] = {0xE2, 0x82, 0xAC};
        ASSERT_EQ(string->SetCharacterUTF8(1, euro, 3), 0);
        EXPECT_EQ(utf32(string.get()), U"a€β");
        ASSERT_EQ(string->SetCharacterUTF32(0, 0x1F389), 0);
        EXPECT_EQ(utf32(string.get()), U"🎉€β");
        unsigned short omega[] = {0x03A9, 0};
        const std::int32_t last = c.type == kUnicodeTypeUTF8 ? 7 : (c.type == kUnicodeTypeUTF32 ? 2 : 3);
        ASSERT_EQ(string->SetCharacterUTF16(last, omega, 2), 0);
        EXPECT_EQ(utf32(string.get()), U"🎉€Ω");
        EXPECT_EQ(string->GetUnicodeType(), c.type);
        // One character exactly.
        unsigned char two[] = {'x', 'y'};
        EXPECT_EQ(string->SetCharacterUTF8(0, two, 2), QRX_E_INVALIDARG);
        EXPECT_EQ(string->SetCharacterUTF8(0, two, 0), QRX_E_INVALIDARG);
        EXPECT_EQ(string->SetCharacterUTF32(0, 0), QRX_E_INVALIDARG);
        EXPECT_EQ(string->SetCharacterUTF8(0, nullptr, 1), QRX_E_POINTER);
        EXPECT_EQ(utf32(string.get()), U"🎉€Ω");
    }
}

TEST_F(HostStringTest, AnExternalBufferReceivesTheTextAfterEveryChange) {
    StringPtr string = make(u8"ab", kUnicodeTypeUTF8);
    alignas(4) unsigned char buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    ASSERT_EQ(string->SetExternalBuffer(kUnicodeTypeUTF16, buffer, sizeof buffer), 0);
    unsigned short units[8];
    std::memcpy(units, buffer, sizeof units);
    EXPECT_EQ(units[0], 'a');
    EXPECT_EQ(units[1], 'b');
    EXPECT_EQ(units[2], 0);
    const auto more = bytes(u8"😀c");
    ASSERT_EQ(string->AppendUTF8(more.data(), static_cast<std::uint32_t>(more.size())), 0);
    std::memcpy(units, buffer, sizeof units);
    EXPECT_EQ(std::u16string(units, units + 6), std::u16string(u"ab😀c\0", 6));
    EXPECT_EQ(string->GetUnicodeType(), kUnicodeTypeUTF8);
    // Eight units with the zero fill the buffer; nine do not fit and change nothing.
    const auto fits = bytes(u8"abcdefg");
    ASSERT_EQ(string->AssignUTF8(kUnicodeTypeUTF32, fits.data(), 7), 0);
    const auto tooLong = bytes(u8"abcdefgh");
    EXPECT_EQ(string->AssignUTF8(kUnicodeTypeUTF8, tooLong.data(), 8), QRX_E_BUFFERTOOSMALL);
    EXPECT_EQ(utf8(string.get()), "abcdefg");
    EXPECT_EQ(string->GetUnicodeType(), kUnicodeTypeUTF32);
    ASSERT_EQ(string->ToUpper(), 0);
    std::memcpy(units, buffer, sizeof units);
    EXPECT_EQ(std::u16string(units, units + 8), std::u16string(u"ABCDEFG\0", 8));

    unsigned char* returned = nullptr;
    ASSERT_EQ(string->RemoveExternalBuffer(&returned), 0);
    EXPECT_EQ(returned, buffer);
    ASSERT_EQ(string->AssignUTF8(kUnicodeTypeUTF8, tooLong.data(), 8), 0);
    std::memcpy(units, buffer, sizeof units);
    EXPECT_EQ(units[0], 'A');
    ASSERT_EQ(string->RemoveExternalBuffer(&returned), 0);
    EXPECT_EQ(returned, nullptr);
    EXPECT_EQ(string->RemoveExternalBuffer(nullptr), QRX_E_POINTER);
}

TEST_F(HostStringTest, AnExternalBufferTooSmallForTheTextIsRefused) {
    StringPtr string = make(u8"abc", kUnicodeTypeUTF16);
    unsigned char buffer[4];
    EXPECT_EQ(string->SetExternalBuffer(kUnicodeTypeUTF8, buffer, 3), QRX_E_BUFFERTOOSMALL);
    EXPECT_EQ(string->SetExternalBuffer(kUnicodeTypeUTF8, nullptr, 4), QRX_E_POINTER);
    EXPECT_EQ(string->SetExternalBuffer(static_cast<_qrxUnicodeType>(9), buffer, 4), QRX_E_INVALIDARG);
    ASSERT_EQ(string->SetExternalBuffer(kUnicodeTypeUTF8, buffer, 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "abc");
    ASSERT_EQ(string->Clear(), 0);
    EXPECT_EQ(buffer[0], 0);
    unsigned char* returned = nullptr;
    ASSERT_EQ(string->RemoveExternalBuffer(&returned), 0);
}

TEST_F(HostStringTest, ClearEmptiesTheTextAndKeepsTheEncoding) {
    for (const _qrxUnicodeType type : kAllTypes) {
        SCOPED_TRACE(typeName(type));
        StringPtr string = make(u8"日本", type);
        EXPECT_EQ(string->IsEmpty(), 0);
        ASSERT_EQ(string->Clear(), 0);
        EXPECT_NE(string->IsEmpty(), 0);
        EXPECT_EQ(string->GetUnicodeType(), type);
        EXPECT_EQ(utf8(string.get()), "");
        EXPECT_EQ(utf32(string.get()), U"");
    }
}

} // namespace
