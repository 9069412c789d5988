// FileNamesTest: the file-name codec (UTF-8, U+DC80..U+DCFF escapes) and the case rule of names.
#include "TempTree.h"

#include "platform/ZAVFileNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = UTIL::fs;
using zavtest::utf16;
using zavtest::utf8;

TEST(FileNamesTest, UpcaseUsesSimpleMappingsOfTheBmp) {
    const struct {
        unsigned short unit;
        unsigned short upper;
    } cases[] = {
        {'a', 'A'},       {'z', 'Z'},       {'A', 'A'},       {'1', '1'},       {0x00FC, 0x00DC}, // ü
        {0x00FF, 0x0178}, {0x00DF, 0x00DF}, {0x03C3, 0x03A3}, {0x03C2, 0x03A3}, {0x0436, 0x0416}, // ÿ ß σ ς ж
        {0x0101, 0x0100}, {0x0100, 0x0100}, {0xFF41, 0xFF21}, {0xD800, 0xD800}, {0xDCFF, 0xDCFF},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.unit);
        EXPECT_EQ(fs::upcaseUnit(row.unit), row.upper);
    }
}

TEST(FileNamesTest, NamesThatAreNotUtf8SurviveTheRoundTrip) {
    const struct {
        std::string bytes;
        fs::Text16 units;
    } cases[] = {
        {"plain.wav", utf16("plain.wav")},
        {"\xC3\xA9t\xC3\xA9", {0x00E9, 't', 0x00E9}},
        {"\xF0\x9F\x8E\xAC", {0xD83C, 0xDFAC}},                 // a supplementary character: a pair
        {"bad\xFF", {'b', 'a', 'd', 0xDCFF}},                   // a byte that never starts a sequence
        {"\xC3", {0xDCC3}},                                     // a sequence cut short
        {"\xC3(", {0xDCC3, '('}},                               // a lead byte without continuation
        {"\xC0\xAF", {0xDCC0, 0xDCAF}},                         // an overlong form
        {"\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},             // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}}, // above U+10FFFF
        {"\x80\x80", {0xDC80, 0xDC80}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        const fs::Text16 decoded = fs::decodeFileName(row.bytes);
        EXPECT_EQ(decoded, row.units);
        std::string encoded;
        ASSERT_TRUE(fs::encodeFileName(decoded, encoded));
        EXPECT_EQ(encoded, row.bytes);
    }
}

TEST(FileNamesTest, UnitsWithoutAByteFormAreRefused) {
    const fs::Text16 cases[] = {
        {'a', 0xD800},         // a lone high surrogate
        {0xDC00, 'b'},         // a low surrogate that stands for no byte
        {0xDC7F},              // an ASCII byte is never escaped
        {'a', 0, 'b'},         // a zero unit
        {0xDBFF, 'x', 0xDC00}, // a pair split apart
    };
    for (const fs::Text16& units : cases) {
        SCOPED_TRACE(utf8(units));
        std::string bytes = "unchanged";
        EXPECT_FALSE(fs::encodeFileName(units, bytes));
        EXPECT_EQ(bytes, "unchanged");
    }
}

} // namespace
