// FileNamesTest: the file-name codec (UTF-8, U+DC80..U+DCFF escapes, U+F000 + code for what Windows refuses)
// and the case rule of names.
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

TEST(FileNamesTest, NamesWindowsCannotHoldAreMappedBothWays) {
    const struct {
        std::string bytes;
        fs::Text16 units;
    } cases[] = {
        {"take 00001: intro.wav", utf16("take 00001\xEF\x80\xBA intro.wav")}, // U+F03A
        {"a.", {'a', 0xF02E}},                                              // a final period
        {"b ", {'b', 0xF020}},                                              // a final space
        {"a. .", {'a', '.', ' ', 0xF02E}},                                  // only the final one
        {" ", {0xF020}},
        {"...", {'.', '.', 0xF02E}},
        {".", {'.'}},                                                       // the directory entries stay
        {"..", {'.', '.'}},
        {".hidden", utf16(".hidden")},
        {"tab\there", {'t', 'a', 'b', 0xF009, 'h', 'e', 'r', 'e'}},
        {"\x01\x1F", {0xF001, 0xF01F}},
        {"\\:*?\"<>|", {0xF05C, 0xF03A, 0xF02A, 0xF03F, 0xF022, 0xF03C, 0xF03E, 0xF07C}},
        {"long name with a colon: past eight bytes", utf16("long name with a colon\xEF\x80\xBA past eight bytes")},
        {"caf\xE9.", {'c', 'a', 'f', 0xDCE9, 0xF02E}},                      // both kinds in one name
        {"\xEF\x80\xBA", {0xDCEF, 0xDC80, 0xDCBA}},   // U+F03A spelled on disk: its bytes, escaped
        {"\xEF\x80\xAE", {0xDCEF, 0xDC80, 0xDCAE}},   // U+F02E too
        {"\xEF\x80\xA1", {0xF021}},                   // U+F021 maps nothing ('!' is allowed): as it is
        {"\xEF\x80\xAF", {0xF02F}},                   // nor U+F02F: no name holds a slash
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        const fs::Text16 decoded = fs::decodeDiskName(row.bytes);
        EXPECT_EQ(decoded, row.units);
        for (const unsigned short unit : decoded) {
            EXPECT_FALSE(unit < 0x80 && fs::isRefusedInName(unit)) << unit;
        }
        std::string encoded;
        ASSERT_TRUE(fs::encodeFileName(decoded, encoded));
        EXPECT_EQ(encoded, row.bytes);
    }
}

TEST(FileNamesTest, MappedCharactersWrittenOnTheWindowsSideLandAsTheirAsciiOnes) {
    const struct {
        fs::Text16 units;
        std::string bytes;
    } cases[] = {
        {{'a', 0xF03A, 'b'}, "a:b"},
        {{'a', 0xF02E, 'b', 0xF020}, "a.b "}, // a mapped period or space anywhere in the name
        {{0xF05C}, "\\"},
        {{0xF001}, "\x01"},
        {{0xF000}, "\xEF\x80\x80"},           // U+F000 + 0 stands for no character
        {{0xF041}, "\xEF\x81\x81"},           // nor U+F000 + 'A'
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8(row.units));
        std::string bytes;
        ASSERT_TRUE(fs::encodeFileName(row.units, bytes));
        EXPECT_EQ(bytes, row.bytes);
    }
}

TEST(FileNamesTest, DiskPathsMapEachComponent) {
    EXPECT_EQ(fs::decodeDiskPath("clips/a./b:c//d "), utf16("clips\\a\xEF\x80\xAE\\b\xEF\x80\xBA" "c\\d\xEF\x80\xA0"));
    EXPECT_EQ(fs::decodeDiskPath(""), fs::Text16());
}

} // namespace
