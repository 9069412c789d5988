// SPDX-License-Identifier: Apache-2.0
// NamePatternsTest: wildcard patterns matched by Windows rules.
#include "TempTree.h"

#include "platform/ZAVNamePatterns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = UTIL::fs;
using zavtest::utf16;

TEST(NamePatternsTest, PatternsMatchByWindowsRules) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        // * and *.* match every name, with or without a dot
        {"*", "README", true},
        {"*", "a.b.c.txt", true},
        {"*.*", "README", true},
        {"*.*", "archive.tar.gz", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        // case-insensitive, also beyond ASCII
        {"clip*", "Clip.WAV", true},
        {"*.WAV", "clip2.wav", true},
        {"ÜNÏCODE*", "ünïcode é.wav", true},
        {"ünïcode É.WAV", "ÜNÏCODE é.wav", true},
        {"straße", "STRASSE", false},
        {"S*", "ſa.txt", false}, // Windows' table folds neither ſ (U+017F) nor ı (U+0131) nor µ (U+00B5)
        {"I.TXT", "ı.txt", false},
        {"Μ", "µ", false},
        {"ΣΑ", "σα", true},
        // an extension is what follows the last dot
        {"*.tar", "archive.tar", true},
        {"*.tar", "archive.tar.gz", false},
        {"*.tar.*", "archive.tar.gz", true},
        {"*.tar.*", "archive.tar", true},
        {"*.gz", "archive.tar.gz", true},
        {"*.mxf", "a.mxf.mxf", true},
        {"*.mxf", ".mxf", true},
        {"*.mxf", "mxf", false},
        {"*f", "clip.mxf", true},
        {"*x", "clip.mxf", false},
        {"*X.WAV", "ab.x.wav", true},
        {"<abc", "xabc", true},
        {"<abc", "x.yabc", false},
        {"<.c", "a.b.c", true},
        {"readme", "READMEx", false},
        {"", "", true},
        {"*.c.*", "a.b.c.txt", true},
        {"*.txt", "a.b.c.txt", true},
        {"a*.txt", "a.b.c.txt", true},
        // the DOS star (a * before a dot) takes any run but the name's last dot
        {"*.*.*", "clip.mxf", true},
        {"clip.*.*", "clip.mxf", true},
        {"*.*.*", "README", true},
        {"*.01.*", "take.01.mxf", true},
        {"<.<", "a.b.c", true},
        {"<c", "a.bc", false},
        {"<c", "abc", true},
        {"a<", "a.b.c", false},
        {"x<.c", "xa.b.c", true},
        {"*.b", "a.b.b", true},
        // > is the DOS question mark, " the DOS dot
        {"a>c", "abc", true},
        {"a>c", "a.c", false},
        {"a>>>.c", "a.c", true},
        {"a\"c", "a.c", true},
        {"a\"c", "abc", false},
        {"a\"", "a", true},
        {"a\"", "a.", true},
        // *. matches only names without a dot
        {"*.", "README", true},
        {"*.", "notes.txt", false},
        {"*.", "a.b.c.txt", false},
        {"*.", ".profile", false},
        // *..* wants two dots in a row (or a dot at the end)
        {"*..*", "take..2", true},
        {"*..*", "notes.txt", false},
        {"*..*", "README", false},
        // ? is one unit, or none before a dot or at the end
        {"?????", "empty", true},
        {"?????", "sub", true},
        {"?????", "README", false},
        {"clip?.wav", "clip2.wav", true},
        {"clip?.wav", "Clip.WAV", true},
        {"clip?.wav", "clip22.wav", false},
        {"a?c", "a.c", false},
        {"?.txt", "x.txt", true},
        // a trailing dot also matches the end of the name
        {"README.", "README", true},
        {"notes.", "notes.txt", false},
        // without wildcards: the one name, any case
        {"notes.txt", "NOTES.TXT", true},
        {"notes.txt", "notes.txt2", false},
        {"", "x", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.pattern) + " vs " + row.name);
        EXPECT_EQ(fs::NamePattern(utf16(row.pattern)).matches(utf16(row.name)), row.matches);
    }
}

TEST(NamePatternsTest, PatternsOfAnyLengthAreMatchedWithoutRecursion) {
    // Far beyond what a search takes (255 units); the matcher itself has no limit and no recursion.
    const struct {
        std::string pattern;
        std::string name;
        bool matches;
    } cases[] = {
        {std::string(30000, '?'), "abc", true},
        {std::string(30000, '?') + "x", "abcx", false}, // the fourth takes the x
        {std::string(30000, '?') + ".x", "abc.x", true},
        {std::string(120000, '*'), "abc", true},
        {std::string(60000, '*') + "d", "abc", false},
        {std::string(20000, '*') + "." + std::string(20000, '*'), "a.b", true},
        {"a" + std::string(100, '*') + "b?c", "axxbyc", true},
        {"a" + std::string(100, '*') + "b?c", "axxbyyc", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pattern.substr(0, 8) + "... (" + std::to_string(row.pattern.size()) + ") vs " +
                     row.name);
        EXPECT_EQ(fs::NamePattern(utf16(row.pattern)).matches(utf16(row.name)), row.matches);
    }
    // 200 states spread over four words: the carries between words of the state set.
    const std::string spread = std::string(70, '?') + "*" + std::string(70, '?') + "*.z";
    EXPECT_TRUE(fs::NamePattern(utf16(spread)).matches(utf16(std::string(200, 'q') + ".z")));
    EXPECT_FALSE(fs::NamePattern(utf16(spread)).matches(utf16(std::string(200, 'q') + ".y")));
}

} // namespace
