// SPDX-License-Identifier: Apache-2.0
// Tests of the volume's path logic that needs no operating system: root resolution, rooted test, drive
// part, directory name splitting and file times.
#include "volume/ZAVVolumePaths.h"

#include "ZAVResult.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using UTIL::volume::Text16;
using UTIL::volume::text16;

std::string narrow(const Text16& text) {
    std::string result;
    for (unsigned short unit : text) {
        result.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return result;
}

TEST(ZAVVolumePathsTest, RelativeMarkerIsADotBeforeABackslash) {
    const struct {
        const char16_t* root;
        bool marker;
    } cases[] = {
        {u"..\\media", true},  {u".\\media", true}, {u"C:\\media\\..\\clips", true},
        {u"C:\\media", false}, {u"..", false},      {u"media.", false},
        {u"take..2", false},   {u"", false},        {u"a.\\b", true},
        {u"C:\\.\\x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.root)));
        EXPECT_EQ(UTIL::volume::holdsRelativeMarker(text16(c.root)), c.marker);
    }
}

TEST(ZAVVolumePathsTest, ResolvesMarkersLexicallyAgainstTheCurrentDirectory) {
    const struct {
        const char16_t* currentDir;
        const char16_t* root;
        const char16_t* resolved;
    } cases[] = {
        // A leading run of parent markers: each one cuts a level of the current directory.
        {u"C:\\work\\app\\bin", u"..\\..\\media", u"C:\\work\\media"},
        {u"C:\\work\\app", u"..\\media", u"C:\\work\\media"},
        {u"C:\\work\\app", u"..\\", u"C:\\work\\"},
        {u"C:\\work\\app", u"..\\..\\media", u"C:\\media"},
        {u"C:\\work\\app", u"..\\..\\", u"C:\\"},
        // At the top of a drive one marker cuts the reported trailing backslash and climbs nothing.
        {u"C:\\", u"..\\media", u"C:\\media"},
        {u"C:\\", u"..\\", u"C:\\"},
        // A leading current marker is the current directory itself.
        {u"C:\\work\\app", u".\\media", u"C:\\work\\app\\media"},
        {u"C:\\work\\app", u".\\", u"C:\\work\\app\\"},
        {u"C:\\", u".\\media", u"C:\\media"},
        // Markers elsewhere are resolved, never counted.
        {u"C:\\work\\app", u"C:\\media\\..\\clips", u"C:\\clips"},
        {u"C:\\work\\app", u"C:\\media\\.\\clips\\", u"C:\\media\\clips\\"},
        {u"C:\\work\\app", u"C:\\media\\clips\\..", u"C:\\media"},
        {u"C:\\work\\app", u"..\\x\\..\\y", u"C:\\work\\y"},
        {u"C:\\work\\app", u"media\\..\\clips", u"C:\\work\\app\\clips"},
        {u"C:\\work\\app", u"a\\.\\b", u"C:\\work\\app\\a\\b"},
        {u"C:\\work\\app", u"\\media\\.\\x", u"\\media\\x"},
        // Under the top of the drive a first name may begin with a colon: the result reads as that again.
        {u"C:\\work\\app", u"\\.\\:.\\", u"\\:.\\"},
        {u"C:\\work\\app", u"\\:.\\", u"\\:.\\"},
        {u"C:\\work\\app", u"\\\\server\\share\\clips\\..\\x", u"\\\\server\\share\\x"},
        {u"C:\\work\\app", u"\\\\server\\share\\.\\", u"\\\\server\\share\\"},
        {u"\\\\server\\share\\dir", u"..\\x", u"\\\\server\\share\\x"},
        {u"\\\\server\\share\\", u"..\\x", u"\\\\server\\share\\x"},
        // Names that merely hold dots are names.
        {u"C:\\work", u".\\take..2\\...", u"C:\\work\\take..2\\..."},
        {u"C:\\work", u".\\a\\\\b", u"C:\\work\\a\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.currentDir)) + " + " + narrow(text16(c.root)));
        Text16 out;
        ASSERT_EQ(UTIL::volume::resolveRootText(text16(c.root), text16(c.currentDir), out), 0);
        EXPECT_EQ(narrow(out), narrow(text16(c.resolved)));
    }
}

TEST(ZAVVolumePathsTest, RejectsMarkersThatClimbAboveTheTopOrHaveNoBase) {
    const struct {
        const char16_t* currentDir;
        const char16_t* root;
    } cases[] = {
        {u"C:\\work\\app", u"..\\..\\..\\media"}, // more markers than levels above
        {u"C:\\work", u"..\\..\\media"},
        {u"C:\\", u"..\\..\\media"},
        {u"C:\\work\\app", u"C:\\..\\media"},
        {u"C:\\work\\app", u"C:\\media\\..\\..\\x"},
        {u"C:\\work\\app", u"\\..\\x"},
        {u"C:\\work\\app", u"C:..\\x"},             // drive-relative
        {u"C:\\work\\app", u"\\\\server\\..\\x"},   // no share
        {u"C:\\work\\app", u"\\\\..\\share\\.\\x"}, // no server
        {u"\\\\server\\share\\dir", u"..\\..\\x"},  // the share is the top
        {u"work", u".\\media"},                     // a current directory that is not rooted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.currentDir)) + " + " + narrow(text16(c.root)));
        Text16 out;
        EXPECT_EQ(zavtest::codeName(UTIL::volume::resolveRootText(text16(c.root), text16(c.currentDir), out)),
                  zavtest::codeName(ZAV_E_INVALIDPATH));
    }
}

TEST(ZAVVolumePathsTest, EveryResultResolvesToItselfAgain) {
    // A volume's root is set again from what GetRoot gave back: a result that still holds a marker (a name
    // ending in a period) goes through the resolution again and must come back unchanged, also when a first
    // name after the top of the current drive starts with a colon.
    const struct {
        const char16_t* root;
        const char16_t* resolved; ///< null: refused
    } cases[] = {
        {u"\\.\\:.\\", u"\\:.\\"},       // a first name that starts with a colon is a name
        {u"\\.\\:a.\\b", u"\\:a.\\b"},   // likewise
        {u"\\.\\:x", u"\\:x"},           // holds no marker: set again unchanged
        {u"\\.\\:\\x.\\", u"\\:\\x.\\"}, // reads as the drive form and splits the same way again
        {u"\\.\\a:.\\", u"\\a:.\\"},     // a colon later in the name is only a unit of it
        {u".\\a.\\", u"C:\\work\\a.\\"}, // a name ending in a period keeps its marker
        {u"\\\\server\\share\\.\\x.\\", u"\\\\server\\share\\x.\\"}, // the same below a share
    };
    const Text16 currentDir = text16(u"C:\\work");
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.root)));
        Text16 out;
        const std::int32_t result = UTIL::volume::resolveRootText(text16(c.root), currentDir, out);
        if (c.resolved == nullptr) {
            EXPECT_EQ(zavtest::codeName(result), zavtest::codeName(ZAV_E_INVALIDPATH));
            continue;
        }
        ASSERT_EQ(zavtest::codeName(result), zavtest::codeName(0));
        EXPECT_EQ(narrow(out), narrow(text16(c.resolved)));
        EXPECT_TRUE(UTIL::volume::isRootedText(out.c_str()));
        if (UTIL::volume::holdsRelativeMarker(out)) {
            Text16 again;
            ASSERT_EQ(zavtest::codeName(UTIL::volume::resolveRootText(out, currentDir, again)),
                      zavtest::codeName(0));
            EXPECT_EQ(narrow(again), narrow(out));
        }
    }
}

TEST(ZAVVolumePathsTest, ResolvesPathsLongerThanTheClassicLimit) {
    Text16 currentDir = text16(u"C:");
    for (int level = 0; level < 60; ++level) {
        currentDir += text16(u"\\level_directory");
    }
    ASSERT_GT(currentDir.size(), 900u);
    Text16 out;
    ASSERT_EQ(UTIL::volume::resolveRootText(text16(u"..\\media"), currentDir, out), 0);
    EXPECT_EQ(out,
              currentDir.substr(0, currentDir.size() - text16(u"level_directory").size()) + text16(u"media"));
}

TEST(ZAVVolumePathsTest, KeepsUnitsBeyondTheBasicPlane) {
    const Text16 emoji = text16(u"clips\U0001F3AC");
    Text16 out;
    ASSERT_EQ(UTIL::volume::resolveRootText(text16(u".\\") + emoji, text16(u"C:\\w"), out), 0);
    EXPECT_EQ(out, text16(u"C:\\w\\") + emoji);
}

TEST(ZAVVolumePathsTest, RootedWhenTheSecondUnitIsAColonOrTheFirstABackslash) {
    const struct {
        const char16_t* text;
        bool rooted;
    } cases[] = {
        {u"C:\\media", true}, {u"C:", true},     {u"?:x", true}, {u"\\\\server\\share", true},
        {u"\\media", true},   {u"media", false}, {u"..", false}, {u"", false},
        {u"m", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.text)));
        EXPECT_EQ(UTIL::volume::isRootedText(text16(c.text).c_str()), c.rooted);
    }
    EXPECT_FALSE(UTIL::volume::isRootedText(nullptr));
}

TEST(ZAVVolumePathsTest, RootDirectoryNameIsTheDrivePartAndABackslash) {
    const struct {
        const char16_t* root;
        const char16_t* name;
    } cases[] = {
        {u"C:\\media", u"C:\\"}, {u"C:\\", u"C:\\"}, {u"d:", u"d:\\"}, {u"\\\\server\\share\\clips", u""},
        {u"\\media", u""},       {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.root)));
        EXPECT_EQ(narrow(UTIL::volume::rootDirectoryName(text16(c.root).c_str())), narrow(text16(c.name)));
    }
}

TEST(ZAVVolumePathsTest, SplitsMultiLevelNamesAtTheSeparator) {
    const struct {
        const char16_t* name;
        std::vector<std::string> names;
    } cases[] = {
        {u"clips\\reel1", {"clips", "reel1"}},
        {u"clips\\reel1\\", {"clips", "reel1"}},
        {u"\\clips\\reel1", {"clips", "reel1"}},
        {u"\\\\clips", {"clips"}},
        {u"a\\\\b", {"a", "", "b"}},
        {u"clips", {"clips"}},
        {u"\\", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(text16(c.name)));
        std::vector<std::string> names;
        for (const Text16& name : UTIL::volume::splitDirectoryName(text16(c.name), u'\\')) {
            names.push_back(narrow(name));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST(ZAVVolumePathsTest, FileTimeBecomesTheInstantInSeconds) {
    constexpr std::uint64_t kEpoch = 116444736000000000ull; // 1970-01-01 00:00:00 UTC
    constexpr std::uint64_t kSecond = 10000000ull;
    const struct {
        std::uint64_t fileTime;
        std::uint32_t seconds;
    } cases[] = {
        {kEpoch, 0u},
        {kEpoch + kSecond - 1, 0u}, // the fraction is dropped
        {kEpoch + 1719835200ull * kSecond, 1719835200u},
        {kEpoch + 0xFFFFFFFFull * kSecond, 0xFFFFFFFFu},
        {kEpoch - 1, 0xFFFFFFFFu},                        // before 1970
        {0, 0xFFFFFFFFu},                                 // 1601
        {kEpoch + 0x100000000ull * kSecond, 0xFFFFFFFFu}, // beyond 2106
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileTime);
        EXPECT_EQ(UTIL::volume::unixTimeFromFileTime(c.fileTime), c.seconds);
    }
}

TEST(ZAVVolumePathsTest, SourceFileNameDropsTheDirectories) {
    EXPECT_STREQ(UTIL::volume::sourceFileName("/work/src/ZAVVolume.cpp"), "ZAVVolume.cpp");
    EXPECT_STREQ(UTIL::volume::sourceFileName("C:\\src\\ZAVVolume.cpp"), "ZAVVolume.cpp");
    EXPECT_STREQ(UTIL::volume::sourceFileName("ZAVVolume.cpp"), "ZAVVolume.cpp");
}

} // namespace
