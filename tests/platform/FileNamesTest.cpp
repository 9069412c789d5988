// SPDX-License-Identifier: Apache-2.0
// FileNamesTest: the file-name codec (UTF-8, U+DC80..U+DCFF escapes, U+F000 + code for what Windows refuses)
// and the case rule of names.
#include "TempTree.h"

#include "ZAVFileNameCodec.h"
#include "platform/ZAVFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = UTIL::fs;
using zavtest::utf16;
using zavtest::utf8;

TEST(FileNamesTest, UpcaseIsTheTableOfWindowsVolumes) {
    const struct {
        unsigned short unit;
        unsigned short upper;
    } cases[] = {
        {'a', 'A'},       {'z', 'Z'},       {'A', 'A'},       {'1', '1'},       {0x00FC, 0x00DC}, // ü
        {0x00FF, 0x0178}, {0x00DF, 0x00DF}, {0x03C3, 0x03A3}, {0x0436, 0x0416}, {0x0101, 0x0100}, // ÿ ß σ ж
        {0x0100, 0x0100}, {0xFF41, 0xFF21}, {0xD800, 0xD800}, {0xDCFF, 0xDCFF},
        // Unicode folds these; Windows' table leaves them: ı ſ µ ǅ ς
        {0x0131, 0x0131}, {0x017F, 0x017F}, {0x00B5, 0x00B5}, {0x01C5, 0x01C5}, {0x03C2, 0x03C2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.unit);
        EXPECT_EQ(zav::upcaseUnit(row.unit), row.upper);
    }
}

// The up-case table that mkntfs writes (the header's source) and the one mkfs.exfat writes (the table of the
// exFAT specification), checked in under tests/data/upcase.
std::vector<unsigned short> ntfsUpcaseTable() {
    const std::string bytes = zavtest::readTestData("upcase/ntfs-upcase.bin");
    std::vector<unsigned short> table;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        table.push_back(static_cast<unsigned short>(static_cast<unsigned char>(bytes[i]) |
                                                    static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return table;
}

// The exFAT table is stored compressed: 0xFFFF and a count stand for that many units that map to
// themselves; units past its end map to themselves too.
std::vector<unsigned short> exfatUpcaseTable() {
    const std::string bytes = zavtest::readTestData("upcase/exfat-upcase.bin");
    std::vector<unsigned short> stored;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        stored.push_back(static_cast<unsigned short>(static_cast<unsigned char>(bytes[i]) |
                                                     static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    std::vector<unsigned short> table;
    for (std::size_t i = 0; i < stored.size() && table.size() < 0x10000; ++i) {
        if (stored[i] == 0xFFFF && i + 1 < stored.size()) {
            for (unsigned count = stored[++i]; count > 0 && table.size() < 0x10000; --count) {
                table.push_back(static_cast<unsigned short>(table.size()));
            }
        } else {
            table.push_back(stored[i]);
        }
    }
    while (table.size() < 0x10000) {
        table.push_back(static_cast<unsigned short>(table.size()));
    }
    return table;
}

TEST(FileNamesTest, UpcaseIsTheNtfsTableOverTheWholeBmp) {
    const std::vector<unsigned short> table = ntfsUpcaseTable();
    ASSERT_EQ(table.size(), 0x10000u);
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        ASSERT_EQ(zav::upcaseUnit(static_cast<unsigned short>(unit)), table[unit]) << std::hex << unit;
    }
}

TEST(FileNamesTest, UpcaseAgreesWithTheExfatTableButWhereThatTableIsOlder) {
    // Where the exFAT specification's table differs: mappings it predates (U+0250, U+0371, U+0515...), and
    // a few it folds otherwise (U+023A and U+023E to their small letters, U+03C2 to U+03A3, U+1FCC and
    // U+1FFC to U+1FC3 and U+1FF3 rather than the reverse).
    const struct {
        unsigned first;
        unsigned last;
        unsigned stride;
    } differing[] = {
        {0x023A, 0x023A, 1}, {0x023E, 0x023E, 1}, {0x0250, 0x0251, 1}, {0x0271, 0x0271, 1},
        {0x0371, 0x0373, 2}, {0x0377, 0x0377, 1}, {0x03C2, 0x03C2, 1}, {0x03D7, 0x03D7, 1},
        {0x0515, 0x0523, 2}, {0x1D79, 0x1D79, 1}, {0x1EFB, 0x1EFF, 2}, {0x1FC3, 0x1FC3, 1},
        {0x1FCC, 0x1FCC, 1}, {0x1FF3, 0x1FF3, 1}, {0x1FFC, 0x1FFC, 1}, {0x2C65, 0x2C66, 1},
        {0x2C73, 0x2C73, 1}, {0xA641, 0xA65F, 2}, {0xA663, 0xA66D, 2}, {0xA681, 0xA697, 2},
        {0xA723, 0xA72F, 2}, {0xA733, 0xA76F, 2}, {0xA77A, 0xA77C, 2}, {0xA77F, 0xA787, 2},
        {0xA78C, 0xA78C, 1},
    };
    std::vector<bool> expectDifference(0x10000, false);
    for (const auto& run : differing) {
        for (unsigned unit = run.first; unit <= run.last; unit += run.stride) {
            expectDifference[unit] = true;
        }
    }
    const std::vector<unsigned short> table = exfatUpcaseTable();
    ASSERT_EQ(table.size(), 0x10000u);
    unsigned differences = 0;
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const bool differs = zav::upcaseUnit(static_cast<unsigned short>(unit)) != table[unit];
        EXPECT_EQ(differs, expectDifference[unit]) << std::hex << unit;
        differences += differs ? 1 : 0;
    }
    EXPECT_EQ(differences, 109u);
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
        const fs::Text16 decoded = zav::decodeFileName(row.bytes);
        EXPECT_EQ(decoded, row.units);
        std::string encoded;
        ASSERT_TRUE(zav::encodeFileName(decoded, encoded));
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
        EXPECT_FALSE(zav::encodeFileName(units, bytes));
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
        const fs::Text16 decoded = zav::decodeDiskName(row.bytes);
        EXPECT_EQ(decoded, row.units);
        for (const unsigned short unit : decoded) {
            EXPECT_FALSE(unit < 0x80 && zav::isRefusedInName(unit)) << unit;
        }
        std::string encoded;
        ASSERT_TRUE(zav::encodeFileName(decoded, encoded));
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
        ASSERT_TRUE(zav::encodeFileName(row.units, bytes));
        EXPECT_EQ(bytes, row.bytes);
    }
}

TEST(FileNamesTest, DiskPathsMapEachComponent) {
    EXPECT_EQ(zav::decodeDiskPath("clips/a./b:c//d "), utf16("clips\\a\xEF\x80\xAE\\b\xEF\x80\xBA"
                                                             "c\\d\xEF\x80\xA0"));
    EXPECT_EQ(zav::decodeDiskPath(""), fs::Text16());
}

} // namespace
