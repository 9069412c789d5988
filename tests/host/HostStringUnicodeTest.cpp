// SPDX-License-Identifier: Apache-2.0
// The reference host's string objects on the Unicode edges: ill-formed input and full case mapping.
#include "HostStringSupport.h"

#include <memory>

namespace {

using namespace hoststring;

class HostStringUnicodeTest : public HostStringFixture {
protected:
    /// The well-formed UTF-8 form of `text`, made by the host from UTF-32.
    std::string utf8Of(const std::u32string& text) {
        StringPtr string = make();
        const auto units = units32(text);
        EXPECT_EQ(
            string->AssignUTF32(kUnicodeTypeUTF32, units.data(), static_cast<std::uint32_t>(units.size())),
            0);
        return utf8(string.get());
    }
};

/// A copy of `units` in a heap block of exactly their size, so that a read past the count is caught.
template <class Unit>
std::unique_ptr<Unit[]> exactCopy(const std::vector<Unit>& units) {
    std::unique_ptr<Unit[]> copy(new Unit[units.size() == 0 ? 1 : units.size()]);
    std::copy(units.begin(), units.end(), copy.get());
    return copy;
}

TEST_F(HostStringUnicodeTest, IllFormedUTF8BecomesOneReplacementPerMaximalSubpart) {
    const struct {
        const char* name;
        std::vector<unsigned char> input;
        std::u32string expected;
    } cases[] = {
        {"truncated two-byte at the end", {'a', 0xC3}, U"a\uFFFD"},
        {"truncated three-byte at the end", {0xE6, 0x97}, U"\uFFFD"},
        {"truncated three-byte before ASCII", {0xE6, 0x97, 'a'}, U"\uFFFDa"},
        {"truncated four-byte before ASCII", {0xF0, 0x9F, 0x98, 'x'}, U"\uFFFDx"},
        {"overlong two-byte", {0xC0, 0xAF}, U"\uFFFD\uFFFD"},
        {"overlong three-byte", {0xE0, 0x80, 0xAF}, U"\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte", {0xF0, 0x80, 0x80, 0xAF}, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"encoded high surrogate", {0xED, 0xA0, 0x80}, U"\uFFFD\uFFFD\uFFFD"},
        {"encoded low surrogate", {'<', 0xED, 0xBF, 0xBF, '>'}, U"<\uFFFD\uFFFD\uFFFD>"},
        {"above 0x10FFFF", {0xF4, 0x90, 0x80, 0x80}, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte F5", {0xF5, 0x80}, U"\uFFFD\uFFFD"},
        {"byte FF", {0xFF}, U"\uFFFD"},
        {"stray continuation bytes", {0x80, 0xBF, 'z'}, U"\uFFFD\uFFFDz"},
        {"lead followed by a lead", {0xC3, 0xC3, 0xA9}, U"\uFFFD\u00E9"},
        {"largest scalar value", {0xF4, 0x8F, 0xBF, 0xBF}, U"\U0010FFFF"},
        {"last before the surrogates", {0xED, 0x9F, 0xBF}, U"\uD7FF"},
        {"the replacement character itself", {0xEF, 0xBF, 0xBD}, U"\uFFFD"},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(std::string(c.name) + " held in " + typeName(held));
            const auto data = exactCopy(c.input);
            StringPtr string = make();
            ASSERT_EQ(string->AssignUTF8(held, data.get(), static_cast<std::uint32_t>(c.input.size())), 0);
            EXPECT_EQ(utf32(string.get()), c.expected);
            EXPECT_EQ(utf8(string.get()), utf8Of(c.expected));
            // Appending and comparing read the same input the same way.
            StringPtr appended = make(u8"", held);
            ASSERT_EQ(appended->AppendUTF8(data.get(), static_cast<std::uint32_t>(c.input.size())), 0);
            EXPECT_EQ(utf32(appended.get()), c.expected);
            StringPtr expected = make(utf8Of(c.expected), held);
            std::int32_t result = 9;
            ASSERT_EQ(expected->CompareUTF8(data.get(), static_cast<std::uint32_t>(c.input.size()), &result,
                                            kQRXCompareOrdinal),
                      0);
            EXPECT_EQ(result, 0);
        }
    }
}

TEST_F(HostStringUnicodeTest, ACountThatCutsASequenceIsNotReadPast) {
    // 日 is E6 97 A5; each shorter count reads only what it is given.
    const std::vector<unsigned char> full = {'x', 0xE6, 0x97, 0xA5};
    for (std::size_t count = 0; count <= full.size(); ++count) {
        SCOPED_TRACE(count);
        const std::vector<unsigned char> prefix(full.begin(),
                                                full.begin() + static_cast<std::ptrdiff_t>(count));
        const auto data = exactCopy(prefix);
        StringPtr string = make();
        ASSERT_EQ(string->AssignUTF8(kUnicodeTypeUTF16, data.get(), static_cast<std::uint32_t>(count)), 0);
        const std::u16string expected =
            count == 0 ? u"" : (count == 1 ? u"x" : (count < 4 ? u"x\uFFFD" : u"x日"));
        EXPECT_EQ(utf16(string.get()), expected);
    }
    const std::vector<unsigned short> pair = {0xD83D, 0xDE00};
    const auto data = exactCopy(std::vector<unsigned short>(pair.begin(), pair.begin() + 1));
    StringPtr string = make();
    ASSERT_EQ(string->AssignUTF16(kUnicodeTypeUTF8, data.get(), 1), 0);
    EXPECT_EQ(utf32(string.get()), U"\uFFFD");
}

// The conversions take whole blocks of ASCII, of two-byte and of three-byte text at once; the oracle is the
// character-by-character route through UTF-32. Texts mix every kind of piece, ill-formed ones included, at
// lengths and offsets that cut blocks anywhere.
TEST_F(HostStringUnicodeTest, MixedTextConvertsAsCharacterByCharacterThroughUTF32) {
    const std::vector<std::vector<unsigned char>> pieces = {
        {'a'},
        {'Z'},
        {' '},
        {0xC3, 0xA9},
        {0xD0, 0x96},
        {0xDF, 0xBF},
        {0xE6, 0x97, 0xA5},
        {0xE0, 0xA0, 0x80},
        {0xEF, 0xBF, 0xBD},
        {0xF0, 0x9F, 0x98, 0x80},
        {0xED, 0xA0, 0x80},
        {0xC0, 0xAF},
        {0x80},
        {0xC3},
        {0xE6, 0x97},
        {0xE0, 0x80, 0x80},
        {0xF5},
    };
    std::uint32_t random = 12345;
    const auto next = [&random] {
        random = random * 1103515245u + 12345u;
        return random >> 16;
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Mostly one kind of piece per round, as real text is, with the others mixed in.
        const std::size_t main = next() % 10;
        std::vector<unsigned char> text;
        const std::size_t length = 1 + next() % 200;
        while (text.size() < length) {
            const std::size_t kind = next() % 4 == 0 ? next() % pieces.size() : main;
            text.insert(text.end(), pieces[kind].begin(), pieces[kind].end());
        }
        const auto count = static_cast<std::uint32_t>(text.size());
        StringPtr fromUTF8 = make();
        ASSERT_EQ(fromUTF8->AssignUTF8(kUnicodeTypeUTF8, text.data(), count), 0);
        StringPtr throughUTF32 = make();
        ASSERT_EQ(throughUTF32->AssignUTF8(kUnicodeTypeUTF32, text.data(), count), 0);
        const std::u16string sixteen = utf16(throughUTF32.get());
        EXPECT_EQ(utf16(fromUTF8.get()), sixteen);

        // And back: 16-bit text to UTF-8, against the route through UTF-32.
        const auto units = units16(sixteen);
        StringPtr fromUTF16 = make();
        ASSERT_EQ(
            fromUTF16->AssignUTF16(kUnicodeTypeUTF16, units.data(), static_cast<std::uint32_t>(units.size())),
            0);
        StringPtr back = make();
        ASSERT_EQ(
            back->AssignUTF16(kUnicodeTypeUTF32, units.data(), static_cast<std::uint32_t>(units.size())), 0);
        EXPECT_EQ(utf8(fromUTF16.get()), utf8(back.get()));
    }
}

TEST_F(HostStringUnicodeTest, UnpairedUTF16SurrogatesBecomeReplacements) {
    const struct {
        const char* name;
        std::vector<unsigned short> input;
        std::u32string expected;
    } cases[] = {
        {"lone high", {0xD800}, U"\uFFFD"},
        {"lone low before ASCII", {0xDC00, 'a'}, U"\uFFFDa"},
        {"high before ASCII", {0xD83D, 'x'}, U"\uFFFDx"},
        {"high at the end", {'a', 0xD83D}, U"a\uFFFD"},
        {"low then high", {0xDE00, 0xD83D}, U"\uFFFD\uFFFD"},
        {"two highs then a low", {0xD83D, 0xD83D, 0xDE00}, U"\uFFFD😀"},
        {"a proper pair", {0xD83D, 0xDE00}, U"😀"},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(std::string(c.name) + " held in " + typeName(held));
            const auto data = exactCopy(c.input);
            StringPtr string = make();
            ASSERT_EQ(string->AssignUTF16(held, data.get(), static_cast<std::uint32_t>(c.input.size())), 0);
            EXPECT_EQ(utf32(string.get()), c.expected);
            StringPtr wide = make();
            ASSERT_EQ(wide->AssignWCHAR(held, data.get(), static_cast<std::uint32_t>(c.input.size())), 0);
            EXPECT_EQ(utf8(wide.get()), utf8Of(c.expected));
        }
    }
}

TEST_F(HostStringUnicodeTest, SixteenBitObjectsKeepUnpairedSurrogatesUnitForUnit) {
    // A name such as a non-UTF-8 file name carried as lone low surrogates must come back unchanged.
    const std::vector<unsigned short> input = {'a', 0xDC80, 0xD83D, 'b', 0xDCFF};
    const std::u16string expected(input.begin(), input.end());
    for (const _qrxUnicodeType held : {kUnicodeTypeUTF16, kUnicodeTypeWCHAR}) {
        SCOPED_TRACE(typeName(held));
        const auto data = exactCopy(input);
        StringPtr string = make();
        ASSERT_EQ(string->AssignUTF16(held, data.get(), static_cast<std::uint32_t>(input.size())), 0);
        EXPECT_EQ(utf16(string.get()), expected);
        StringPtr wide = make();
        ASSERT_EQ(wide->AssignWCHAR(held, data.get(), static_cast<std::uint32_t>(input.size())), 0);
        ASSERT_EQ(wide->ConvertTo(held == kUnicodeTypeUTF16 ? kUnicodeTypeWCHAR : kUnicodeTypeUTF16), 0);
        EXPECT_EQ(utf16(wide.get()), expected);
    }
}

TEST_F(HostStringUnicodeTest, CaseMappingKeepsUnpairedSurrogatesOfSixteenBitObjects) {
    // A lone high surrogate is not the start of a pair: the unit after it is mapped on its own.
    const struct {
        const char* name;
        std::vector<unsigned short> text;
        std::vector<unsigned short> upper;
        std::vector<unsigned short> lower;
    } cases[] = {
        {"high before a letter", {0xD800, 'a', 'B'}, {0xD800, 'A', 'B'}, {0xD800, 'a', 'b'}},
        {"high before a high and its low",
         {'x', 0xDBFF, 0xD801, 0xDC28},
         {'X', 0xDBFF, 0xD801, 0xDC00},
         {'x', 0xDBFF, 0xD801, 0xDC28}},
        {"high at the end", {'q', 0xD801}, {'Q', 0xD801}, {'q', 0xD801}},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : {kUnicodeTypeUTF16, kUnicodeTypeWCHAR}) {
            SCOPED_TRACE(std::string(c.name) + " in " + typeName(held));
            const auto data = exactCopy(c.text);
            StringPtr string = make();
            ASSERT_EQ(string->AssignUTF16(held, data.get(), static_cast<std::uint32_t>(c.text.size())), 0);
            ASSERT_EQ(string->ToUpper(), 0);
            EXPECT_EQ(utf16(string.get()), std::u16string(c.upper.begin(), c.upper.end()));
            ASSERT_EQ(string->AssignUTF16(held, data.get(), static_cast<std::uint32_t>(c.text.size())), 0);
            ASSERT_EQ(string->ToLower(), 0);
            EXPECT_EQ(utf16(string.get()), std::u16string(c.lower.begin(), c.lower.end()));
        }
    }
    // Texts that differ only in the case of the letter after a lone surrogate are equal ignoring case.
    const unsigned short mixed[] = {0xD800, 'a'};
    const unsigned short upper[] = {0xD800, 'A'};
    StringPtr string = make();
    ASSERT_EQ(string->AssignUTF16(kUnicodeTypeUTF16, mixed, 2), 0);
    std::int32_t result = 5;
    ASSERT_EQ(string->CompareUTF16(upper, 2, &result, kQRXCompareIgnoreCase), 0);
    EXPECT_EQ(result, 0);
}

TEST_F(HostStringUnicodeTest, AnUnpairedSurrogateToFindNeverMatchesHalfAPair) {
    // A lone low surrogate at 0, the pair of U+10000 at 2 and 3, a lone high surrogate at 5.
    const std::vector<unsigned short> input = {0xDC00, 'a', 0xD800, 0xDC00, 'b', 0xD800};
    const unsigned short low[] = {0xDC00};
    const unsigned short high[] = {0xD800};
    const unsigned short aHigh[] = {'a', 0xD800};
    const unsigned short pair[] = {0xD800, 0xDC00};
    const struct {
        const char* name;
        const unsigned short* what;
        std::uint32_t count;
        bool reverse;
        std::int32_t start;
        std::int32_t expected;
    } cases[] = {
        {"low from the start", low, 1, false, 0, 0},        {"low after the lone one", low, 1, false, 1, -1},
        {"high from the start", high, 1, false, 0, 5},      {"high backward", high, 1, true, -1, 5},
        {"high backward before 5", high, 1, true, 4, -1},   {"low backward", low, 1, true, -1, 0},
        {"ending inside the pair", aHigh, 2, false, 0, -1}, {"the whole pair", pair, 2, false, 0, 2},
        {"the whole pair backward", pair, 2, true, -1, 2},
    };
    for (const _qrxUnicodeType held : {kUnicodeTypeUTF16, kUnicodeTypeWCHAR}) {
        const auto data = exactCopy(input);
        StringPtr string = make();
        ASSERT_EQ(string->AssignUTF16(held, data.get(), static_cast<std::uint32_t>(input.size())), 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + typeName(held));
            std::int32_t at = -1;
            ASSERT_EQ(c.reverse ? string->FindStringReverseUTF16(c.what, c.count, c.start, &at)
                                : string->FindStringUTF16(c.what, c.count, c.start, &at),
                      0);
            EXPECT_EQ(at, c.expected);
        }
    }
}

TEST_F(HostStringUnicodeTest, AnUnpairedLowSurrogateIsACharacterOfItsOwn) {
    // A lone low surrogate at 0 and at 2; the low surrogate of the pair at 3 is inside a character.
    const std::vector<unsigned short> input = {0xDC00, 'a', 0xDFFF, 0xD800, 0xDC00};
    for (const _qrxUnicodeType held : {kUnicodeTypeUTF16, kUnicodeTypeWCHAR}) {
        SCOPED_TRACE(typeName(held));
        const auto data = exactCopy(input);
        StringPtr string = make();
        ASSERT_EQ(string->AssignUTF16(held, data.get(), static_cast<std::uint32_t>(input.size())), 0);
        std::uint32_t character = 0;
        ASSERT_EQ(string->GetCharacterUTF32(0, &character), 0);
        EXPECT_EQ(character, 0xFFFDu);
        character = 0;
        ASSERT_EQ(string->GetCharacterUTF32(2, &character), 0);
        EXPECT_EQ(character, 0xFFFDu);
        EXPECT_EQ(string->GetCharacterUTF32(4, &character), QRX_E_INVALIDARG);
        ASSERT_EQ(string->SetCharacterUTF32(2, 'b'), 0);
        ASSERT_EQ(string->SetCharacterUTF32(0, 'c'), 0);
        EXPECT_EQ(utf16(string.get()), (std::u16string{u'c', u'a', u'b', 0xD800, 0xDC00}));
    }
}

TEST_F(HostStringUnicodeTest, UTF32ValuesOutsideTheScalarValuesBecomeReplacements) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> input;
        std::u32string expected;
    } cases[] = {
        {"just above 0x10FFFF", {'a', 0x110000}, U"a\uFFFD"},
        {"all bits", {0xFFFFFFFFu, 'b'}, U"\uFFFDb"},
        {"a surrogate value", {0xD800, 0xDFFF}, U"\uFFFD\uFFFD"},
        {"the largest scalar value", {0x10FFFF}, U"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(std::string(c.name) + " held in " + typeName(held));
            const auto data = exactCopy(c.input);
            StringPtr string = make();
            ASSERT_EQ(string->AssignUTF32(held, data.get(), static_cast<std::uint32_t>(c.input.size())), 0);
            EXPECT_EQ(utf32(string.get()), c.expected);
            EXPECT_EQ(utf8(string.get()), utf8Of(c.expected));
        }
    }
    StringPtr string = make(u8"ab");
    EXPECT_EQ(string->SetCharacterUTF32(1, 0x110000), 0);
    EXPECT_EQ(utf32(string.get()), U"a\uFFFD");
}

TEST_F(HostStringUnicodeTest, SearchesMatchTheMendedFormOfAnIllFormedNeedle) {
    StringPtr string = make(u8"ab\uFFFDcd", kUnicodeTypeUTF16);
    const unsigned char needle[] = {0xC3, 'c'};
    std::int32_t at = -1;
    ASSERT_EQ(string->FindStringUTF8(needle, 2, 0, &at), 0);
    EXPECT_EQ(at, 2);
    const std::uint32_t wide[] = {0x110000};
    at = -1;
    ASSERT_EQ(string->FindStringReverseUTF32(wide, 1, -1, &at), 0);
    EXPECT_EQ(at, 2);
}

TEST_F(HostStringUnicodeTest, ToUpperAppliesFullMappingsOfTheRootLocale) {
    const struct {
        std::string text;
        std::string upper;
    } cases[] = {
        {u8"straße", u8"STRASSE"},
        {u8"ﬁne ﬂow", u8"FINE FLOW"},
        {u8"καλημέρα κόσμε", u8"ΚΑΛΗΜΈΡΑ ΚΌΣΜΕ"},
        {u8"οδος", u8"ΟΔΟΣ"},
        {u8"istanbul", u8"ISTANBUL"},
        {u8"çà ÿ ǆ", u8"ÇÀ Ÿ Ǆ"},
        {u8"привет мир", u8"ПРИВЕТ МИР"},
        {u8"և", u8"ԵՒ"},
        {u8"𐐨𐐩 beyond the BMP", u8"𐐀𐐁 BEYOND THE BMP"},
        {u8"123 😀 日本 -_", u8"123 😀 日本 -_"},
        {u8"µ ǅ ſ ı ϐ ẛ ᲀ ͅ", u8"Μ Ǆ S I Β Ṡ В Ι"},
        {u8"", u8""},
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(c.text + " in " + typeName(held));
            StringPtr string = make(c.text, held);
            ASSERT_EQ(string->ToUpper(), 0);
            EXPECT_EQ(utf8(string.get()), c.upper);
            EXPECT_EQ(string->GetUnicodeType(), held);
        }
    }
}

TEST_F(HostStringUnicodeTest, ToLowerAppliesFullMappingsAndFinalSigma) {
    const struct {
        std::string text;
        std::string lower;
    } cases[] = {
        {u8"ΟΔΟΣ ΣΟΦΟΣ.", u8"οδος σοφος."},
        {u8"ΣΑ", u8"σα"},
        {u8"Σ", u8"σ"},
        {u8"ΚΑΛΗΜΈΡΑ", u8"καλημέρα"},
        {u8"ISTANBUL", u8"istanbul"},
        {u8"İ", u8"i\u0307"},
        {u8"ÀÉÎ Ÿ", u8"àéî ÿ"},
        {u8"ПРИВЕТ", u8"привет"},
        {u8"STRASSE", u8"strasse"},
        {u8"GROẞ", u8"groß"},
        {u8"𐐀𐐁", u8"𐐨𐐩"},
        {u8"𐐀Σ 𞤀Σ.", u8"𐐨ς 𞤢ς."},
        {u8"AΣ𐐀", u8"aσ𐐨"},
        {u8"123 😀 日本", u8"123 😀 日本"},
        {u8"ǅ ϴ \u2126 \u212A \u212B", u8"ǆ θ ω k å"}, // the Ohm, Kelvin and Angstrom signs
    };
    for (const auto& c : cases) {
        for (const _qrxUnicodeType held : kAllTypes) {
            SCOPED_TRACE(c.text + " in " + typeName(held));
            StringPtr string = make(c.text, held);
            ASSERT_EQ(string->ToLower(), 0);
            EXPECT_EQ(utf8(string.get()), c.lower);
            EXPECT_EQ(string->GetUnicodeType(), held);
        }
    }
}

} // namespace
