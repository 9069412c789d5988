// SPDX-License-Identifier: Apache-2.0
// Typical uses of ZAVString on the reference host: create, convert, compare, search, join and change case.
#include "HostFixture.h"
#include "QRXHost.h"
#include "ZAVString.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using UTIL::ZAVString;

// Raw text from the compiler's own literals, with the terminating zero unit.
std::vector<unsigned char> utf8(const char* text) {
    std::vector<unsigned char> units;
    do {
        units.push_back(static_cast<unsigned char>(*text));
    } while (*text++ != 0);
    return units;
}
std::vector<unsigned short> utf16(const char16_t* text) {
    std::vector<unsigned short> units;
    do {
        units.push_back(static_cast<unsigned short>(*text));
    } while (*text++ != 0);
    return units;
}
std::vector<std::uint32_t> utf32(const char32_t* text) {
    std::vector<std::uint32_t> units;
    do {
        units.push_back(static_cast<std::uint32_t>(*text));
    } while (*text++ != 0);
    return units;
}

/// What a text getter gave, up to and with its terminating zero unit.
template <class Unit>
std::vector<Unit> readBack(const Unit* text) {
    std::vector<Unit> units;
    do {
        units.push_back(*text);
    } while (*text++ != 0);
    return units;
}

// Latin with diacritics, Greek, CJK and an emoji beyond the Basic Multilingual Plane.
const char kMixed8[] = u8"Grüße, Κόσμε, 世界 😀";
const char16_t kMixed16[] = u"Grüße, Κόσμε, 世界 😀";
const char32_t kMixed32[] = U"Grüße, Κόσμε, 世界 😀";

class ZAVStringExamplesTest : public zavtest::StartedLibrary {};

TEST_F(ZAVStringExamplesTest, CreateFromUTF8AndReadInEveryEncoding) {
    const ZAVString text(utf8(kMixed8).data());
    EXPECT_EQ(text.GetUnicodeType(), kUnicodeTypeUTF8);
    EXPECT_EQ(readBack(text.GetUTF8String()), utf8(kMixed8));
    EXPECT_EQ(readBack(text.GetUTF16String()), utf16(kMixed16));
    EXPECT_EQ(readBack(text.GetUTF32String()), utf32(kMixed32));
    EXPECT_EQ(readBack(text.GetWCHARString()), utf16(kMixed16));
    // On UTF-8 the byte count includes the terminating zero.
    EXPECT_EQ(text.GetByteCount(), utf8(kMixed8).size());
}

TEST_F(ZAVStringExamplesTest, ConvertToUTF16AndUTF32AndBack) {
    ZAVString text(utf8(kMixed8).data());
    text.ConvertTo(kUnicodeTypeUTF16);
    EXPECT_EQ(text.GetUnicodeType(), kUnicodeTypeUTF16);
    // On UTF-16 the count is the 16-bit units before the terminating zero; the emoji takes two.
    EXPECT_EQ(text.GetNumCharacters(), utf16(kMixed16).size() - 1);
    text.ConvertTo(kUnicodeTypeUTF32);
    EXPECT_EQ(readBack(text.GetUTF32String()), utf32(kMixed32));
    text.ConvertTo(kUnicodeTypeUTF8);
    EXPECT_EQ(readBack(text.GetUTF8String()), utf8(kMixed8));
}

TEST_F(ZAVStringExamplesTest, ViewAnIncomingStringInTheEncodingYouNeed) {
    const ZAVString incoming(utf16(u"C:\\Media\\clip.mxf").data());
    // Already UTF-16: the view shares the object, so no text is copied.
    const ZAVString same(kUnicodeTypeUTF16, incoming.InArg());
    EXPECT_EQ(same.InArg(), incoming.InArg());
    // UTF-8 wanted: the view holds a converted copy and the incoming string stays UTF-16.
    const ZAVString asUTF8(kUnicodeTypeUTF8, incoming.InArg());
    EXPECT_NE(asUTF8.InArg(), incoming.InArg());
    EXPECT_EQ(readBack(asUTF8.GetUTF8String()), utf8(u8"C:\\Media\\clip.mxf"));
    EXPECT_EQ(incoming.GetUnicodeType(), kUnicodeTypeUTF16);
}

TEST_F(ZAVStringExamplesTest, AssignReplacesTheTextInPlace) {
    ZAVString text(utf8(u8"first").data());
    IQRXString* object = text.InArg();
    text = utf32(U"second").data();
    EXPECT_EQ(text.InArg(), object);
    EXPECT_EQ(text.GetUnicodeType(), kUnicodeTypeUTF32);
    EXPECT_EQ(text == utf8(u8"second").data(), 1);

    const ZAVString other(utf16(u"third").data());
    text = other;
    EXPECT_EQ(text == other, 1);
    EXPECT_EQ(text.GetUnicodeType(), kUnicodeTypeUTF16);
    ZAVString& alias = text;
    text = alias;
    EXPECT_EQ(text == other, 1) << "self-assignment keeps the text";
}

TEST_F(ZAVStringExamplesTest, CopiesAreIndependent) {
    const ZAVString original(utf8(u8"take 1").data());
    ZAVString copy(original);
    copy.ToUpper();
    EXPECT_EQ(copy == utf8(u8"TAKE 1").data(), 1);
    EXPECT_EQ(original == utf8(u8"take 1").data(), 1);
}

TEST_F(ZAVStringExamplesTest, CompareAcrossEncodings) {
    const ZAVString apple(utf8(u8"apple").data());
    const ZAVString banana(utf16(u"banana").data());
    EXPECT_EQ(apple < banana, 1);
    EXPECT_EQ(banana > apple, 1);
    EXPECT_EQ(apple != banana, 1);
    EXPECT_EQ(apple == utf32(U"apple").data(), 1);
    EXPECT_EQ(apple == utf16(u"Apple").data(), 0);
    EXPECT_LT(apple.Compare(banana.InArg(), kQRXCompareOrdinal), 0);
    // Ordinal order is by code point: an emoji beyond the BMP sorts after U+FFFD also from UTF-16.
    const ZAVString emoji(utf16(u"😀").data());
    EXPECT_EQ(emoji > utf8(u8"\uFFFD").data(), 1);
    // Mode 0 compares case-insensitively with full case folding.
    const ZAVString street(utf8(u8"Straße").data());
    EXPECT_EQ(street.Compare(utf16(u"STRASSE").data(), 8, kQRXCompareIgnoreCase), 0);
    EXPECT_EQ(street == utf16(u"STRASSE").data(), 0);
}

TEST_F(ZAVStringExamplesTest, SearchForwardAndBackward) {
    const ZAVString text(utf8(u8"take 1, take 2, take 3").data());
    EXPECT_EQ(text.FindString(utf8(u8"take").data(), 0), 0);
    EXPECT_EQ(text.FindString(utf8(u8"take").data(), 1), 8);
    EXPECT_EQ(text.FindStringReverse(utf16(u"take").data(), -1), 16);
    EXPECT_EQ(text.FindString(utf32(U"take 4").data(), 0), -1);
    const ZAVString what(utf16(u", ").data());
    EXPECT_EQ(text.FindString(what.InArg(), 0), 6);
    EXPECT_EQ(text.FindStringReverse(what.InArg(), -1), 14);
}

TEST_F(ZAVStringExamplesTest, SearchPositionsAreUnitsOfTheHeldEncoding) {
    ZAVString text(utf8(u8"日本 clip").data());
    EXPECT_EQ(text.FindString(utf8(u8"clip").data(), 0), 7); // two 3-byte characters and a space
    text.ConvertTo(kUnicodeTypeUTF16);
    EXPECT_EQ(text.FindString(utf8(u8"clip").data(), 0), 3);
}

TEST_F(ZAVStringExamplesTest, JoinWithPlusAndAppendPieceByPiece) {
    const ZAVString folder(utf16(u"C:\\Media").data());
    const ZAVString name(utf8(u8"clip.mxf").data());
    const ZAVString path = folder + utf16(u"\\").data() + name;
    EXPECT_EQ(readBack(path.GetUTF16String()), utf16(u"C:\\Media\\clip.mxf"));
    EXPECT_EQ(path.GetUnicodeType(), kUnicodeTypeUTF16) << "the result keeps the left operand's encoding";
    EXPECT_EQ(folder == utf16(u"C:\\Media").data(), 1) << "operands are left unchanged";

    const ZAVString greeting = utf8(u8"Καλημέρα, ").data() + ZAVString(utf32(U"世界").data());
    EXPECT_EQ(readBack(greeting.GetUTF32String()), utf32(U"Καλημέρα, 世界"));

    ZAVString built(utf16(u"C:").data());
    built += utf16(u"\\").data();
    built += utf8(u8"Media").data();
    built += name;
    EXPECT_EQ(built == path, 0);
    built.Append(utf16(u"\\clip.mxf?").data(), 1);
    EXPECT_EQ(built == utf16(u"C:\\Mediaclip.mxf\\").data(), 1);
}

TEST_F(ZAVStringExamplesTest, ChangeCaseBeyondASCII) {
    ZAVString text(utf8(u8"straße, ΟΔΟΣ, émile").data());
    text.ToUpper();
    EXPECT_EQ(text == utf8(u8"STRASSE, ΟΔΟΣ, ÉMILE").data(), 1);
    text.ToLower();
    // A capital sigma at the end of a word becomes the final form ς.
    EXPECT_EQ(text == utf8(u8"strasse, \u03BF\u03B4\u03BF\u03C2, émile").data(), 1);
}

TEST_F(ZAVStringExamplesTest, EmptyWrappersAndEmptyTexts) {
    ZAVString none;
    EXPECT_EQ(none.IsEmpty(), 1);
    EXPECT_THROW_CODE(none.GetUTF8String(), ZAV_E_NOSTRING);
    none = utf8(u8"").data();
    EXPECT_NE(none.IsEmpty(), 0);
    none += utf8(u8"now filled").data();
    EXPECT_EQ(none.IsEmpty(), 0);
    none.Clear();
    EXPECT_NE(none.IsEmpty(), 0);
}

TEST_F(ZAVStringExamplesTest, HandANewStringToTheCallerThroughABorrowingWrapper) {
    IQRXString* result = nullptr;
    ZAVString::CreateString(&result);
    {
        ZAVString filling(result, 0);
        filling = utf16(u"D:\\Archive").data();
        filling += utf16(u"\\2026").data();
    }
    // The borrowing wrapper is gone; the caller's reference is intact and holds the text.
    const ZAVString received(result, 1);
    EXPECT_EQ(readBack(received.GetUTF16String()), utf16(u"D:\\Archive\\2026"));
}

TEST_F(ZAVStringExamplesTest, ReceiveAStringThroughOutArg) {
    const ZAVString source(utf8(u8"Κόσμε").data());
    ZAVString copy(utf8(u8"old").data());
    ASSERT_EQ(source.InArg()->Duplicate(kUnicodeTypeUTF32, copy.OutArg()), 0);
    EXPECT_EQ(copy.GetUnicodeType(), kUnicodeTypeUTF32);
    EXPECT_EQ(copy == source, 1);
}

TEST_F(ZAVStringExamplesTest, HostFailuresArriveAsTheHostsCode) {
    const ZAVString text(utf8(u8"abc").data());
    EXPECT_THROW_CODE(text.FindString(utf8(u8"b").data(), -1), QRX_E_INVALIDARG);
    EXPECT_THROW_CODE(text.Compare(utf8(u8"abc").data(), 4, 7), QRX_E_INVALIDARG);
    std::uint32_t character = 0;
    EXPECT_THROW_CODE(text.GetCharacter(3, &character), QRX_E_INVALIDARG);
    text.GetCharacter(1, &character);
    EXPECT_EQ(character, std::uint32_t{'b'});
}

} // namespace
