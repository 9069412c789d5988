// NamePatternsTest: wildcard patterns matched by Windows rules.
#include "NamePatternModel.h"
#include "TempTree.h"

#include "platform/ZAVNamePatterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Every pattern of up to four units over the wildcards, a dot and two letters, against every name of up to
// three units over a dot and two letters in both cases, is matched as the model of the rules says.
TEST(NamePatternsTest, ShortPatternsAgreeWithTheModelOfTheRules) {
    const unsigned short patternUnits[] = {'*', '?', '.', '<', '>', '"', 'a', 'B'};
    const unsigned short nameUnits[] = {'A', 'b', '.'};
    const auto allTexts = [](const unsigned short* units, std::size_t count, std::size_t longest) {
        std::vector<fs::Text16> texts = {fs::Text16()};
        for (std::size_t start = 0; start < texts.size(); ++start) {
            if (texts[start].size() == longest) {
                continue;
            }
            for (std::size_t i = 0; i < count; ++i) {
                texts.push_back(texts[start] + units[i]);
            }
        }
        return texts;
    };
    const std::vector<fs::Text16> patterns = allTexts(patternUnits, 8, 4);
    const std::vector<fs::Text16> names = allTexts(nameUnits, 3, 3);
    for (const fs::Text16& pattern : patterns) {
        const fs::NamePattern compiled(pattern);
        for (const fs::Text16& name : names) {
            ASSERT_EQ(compiled.matches(name), patternmodel::matches(pattern, name))
                << zavtest::utf8(pattern) << " vs " << zavtest::utf8(name);
        }
    }
}

// A pattern far longer than any name is matched without recursion and without a table per name.
TEST(NamePatternsTest, LongPatternsAreMatchedWithoutDeepCallsOrLargeTables) {
    const fs::NamePattern questions(fs::Text16(30000, '?'));
    EXPECT_TRUE(questions.matches(utf16("clip")));
    EXPECT_FALSE(questions.matches(utf16("clip.wav"))) << "a question mark takes no dot";
    EXPECT_TRUE(questions.matches(fs::Text16(30000, 'a')));
    EXPECT_FALSE(questions.matches(fs::Text16(30001, 'a')));

    fs::Text16 stars(20000, '*');
    stars += utf16("x.wav");
    const fs::NamePattern starred(stars);
    EXPECT_TRUE(starred.matches(utf16("a long take of the first reel x.wav")));
    EXPECT_FALSE(starred.matches(utf16("a long take of the first reel x.wa")));

    fs::Text16 dosStars;
    for (int i = 0; i < 10000; ++i) {
        dosStars += utf16("<.");
    }
    const fs::NamePattern dotted(dosStars);
    EXPECT_FALSE(dotted.matches(utf16("a.b.c")));
    EXPECT_FALSE(dotted.matches(utf16("a.b.c.")));
    const fs::NamePattern twoDotted(utf16("<.<."));
    EXPECT_TRUE(twoDotted.matches(utf16("a.b.")));
    EXPECT_FALSE(twoDotted.matches(utf16("a.b.c")));
}

} // namespace
