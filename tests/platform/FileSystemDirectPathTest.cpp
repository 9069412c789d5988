// SPDX-License-Identifier: Apache-2.0
// FileSystemDirectPathTest: the one-pass translation of plain drive paths, and status calls that follow
// changes of the file system and of the drive mapping from call to call.
#include "TempTree.h"

#include "platform/ZAVFileSystem.h"
#include "platform/ZAVWindowsPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = UTIL::fs;
using zavtest::ScopedEnvironment;
using zavtest::TempTree;
using zavtest::utf16;

zav::DriveMap sampleMap() {
    zav::DriveMap map;
    map.directories['Z' - 'A'] = "/";
    map.directories['C' - 'A'] = "/srv/c";
    return map;
}

// One translation: whether the direct route takes the path, and what it gives.
struct Direct {
    bool taken = false;
    std::string posix;
    std::size_t lastStart = 0;
    std::size_t lastSize = 0;
    bool operator==(const Direct& other) const {
        return taken == other.taken && (!taken || (posix == other.posix && lastStart == other.lastStart &&
                                                   lastSize == other.lastSize));
    }
};

Direct directOf(const fs::Text16& path, const zav::DriveMap& map) {
    Direct result;
    result.taken = fs::directPosixPathFor(path.c_str(), map, result.posix, result.lastStart, result.lastSize);
    return result;
}

// The translation of a thread that has made no other (nothing kept from an earlier path).
Direct directAlone(const fs::Text16& path, const zav::DriveMap& map) {
    Direct result;
    std::thread([&] { result = directOf(path, map); }).join();
    return result;
}

TEST(FileSystemDirectPathTest, ANameAfterTheDirectoryOfTheLastPathGivesWhatItGivesAlone) {
    const zav::DriveMap map = sampleMap();
    const zav::DriveMap moved = [&map] {
        zav::DriveMap other = map;
        other.directories['C' - 'A'] = "/srv/other";
        return other;
    }();
    const fs::Text16 directories[] = {utf16("C:\\clips\\"), utf16("c:/clips/"), utf16("C:\\sc\xC3\xA8ne\\"),
                                      utf16("Z:\\tmp\\a/b\\")};
    const fs::Text16 names[] = {
        utf16("take 1.wav"), utf16("\xF0\x9F\x8E\xAC.mov"),
        {'x', 0xDCFF},       {0xF03A, 'b'},
        utf16(".hidden"),    utf16("b."),
        utf16("b "),         utf16("\xC3\xA9 "),
        utf16("."),          utf16(".."),
        utf16(""),           utf16("x\\y"),
        utf16("x/"),         utf16("a*b"),
        utf16("a:b"),        {'x', 0xD800},
        {'a', 0x01},
    };
    for (const fs::Text16& directory : directories) {
        for (const fs::Text16& name : names) {
            const fs::Text16 path = directory + name;
            SCOPED_TRACE(zavtest::utf8(path));
            const Direct alone = directAlone(path, map);
            // After a path of the same directory, under this mapping and under another one.
            for (const zav::DriveMap* before : {&map, &moved, &map}) {
                const fs::Text16 primer = directory + utf16("primer");
                const Direct primed = directOf(primer, *before);
                ASSERT_TRUE(primed.taken);
                EXPECT_TRUE(primed == directAlone(primer, *before));
                EXPECT_TRUE(directOf(path, map) == alone);
            }
        }
    }
}

TEST(FileSystemDirectPathTest, PlainDrivePathsGiveWhatTheGeneralResolutionGives) {
    const zav::DriveMap map = sampleMap();
    const struct {
        fs::Text16 path;
        bool direct;
        const char* lastName; // the last component's bytes, when direct
    } cases[] = {
        {utf16("C:\\clips\\take 1.wav"), true, "take 1.wav"},
        {utf16("c:/clips/reel"), true, "reel"},
        {utf16("C:\\clips\\"), true, "clips"},
        {utf16("C:\\"), true, ""},
        {utf16("Z:\\tmp\\x"), true, "x"},
        {utf16("Z:\\"), true, ""},
        {utf16("C:\\take..2\\.hidden"), true, ".hidden"},
        {utf16("C:\\sc\xC3\xA8ne\\\xF0\x9F\x8E\xAC.mov"), true, "\xF0\x9F\x8E\xAC.mov"},
        {{'C', ':', '\\', 'x', 0xDCFF}, true, "x\xFF"},
        {utf16("C:\\a/b\\c/"), true, "c"},
        {utf16("C:\\\xC3\xA9\\a"), true, "a"},
        {utf16("C:\\a\\\xC3\xA9"), true, "\xC3\xA9"},
        // Forms that the general resolution changes, or refuses: each takes the general route.
        {utf16("C:\\a\\\\b"), false, ""},
        {utf16("C:\\a\\.\\b"), false, ""},
        {utf16("C:\\a\\..\\b"), false, ""},
        {utf16("C:\\a.\\b"), false, ""},
        {utf16("C:\\a\\b."), false, ""},
        {utf16("C:\\a\\b "), false, ""},
        {utf16("C:\\\xC3\xA9.\\x"), false, ""},
        {utf16("C:\\\xC3\xA9\\\\x"), false, ""},
        {utf16("C:\\a\\\xC3\xA9 "), false, ""},
        {utf16("C:a"), false, ""},
        {utf16("C:"), false, ""},
        {utf16("\\\\?\\C:\\a"), false, ""},
        {utf16("\\a"), false, ""},
        {utf16("a"), false, ""},
        {utf16(""), false, ""},
        {utf16("C:\\a*b"), false, ""},
        {utf16("C:\\a:b"), false, ""},
        {{'C', ':', '\\', 'a', 0x01}, false, ""},
        {{'C', ':', '\\', 'x', 0xD800}, false, ""},
        {{'C', ':', '\\', 0xDC00, 'x'}, false, ""},
        {utf16("Q:\\a"), false, ""},
        {utf16("1:\\a"), false, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(zavtest::utf8(row.path));
        std::string direct;
        std::size_t lastStart = 0;
        std::size_t lastSize = 0;
        ASSERT_EQ(fs::directPosixPathFor(row.path.c_str(), map, direct, lastStart, lastSize), row.direct);
        if (!row.direct) {
            continue;
        }
        // The oracle: the general resolution (no current directory needed) and the POSIX path of its result.
        zav::WindowsPath resolved;
        ASSERT_EQ(zav::resolveWindowsPath(row.path, fs::Text16(), resolved), 0u);
        std::string general;
        ASSERT_EQ(zav::posixPathFor(resolved, map, general), 0u);
        EXPECT_EQ(direct, general);
        ASSERT_LE(lastStart + lastSize, direct.size());
        EXPECT_EQ(direct.substr(lastStart, lastSize), row.lastName);
    }
    std::string unused;
    std::size_t start = 0;
    std::size_t size = 0;
    EXPECT_FALSE(fs::directPosixPathFor(nullptr, map, unused, start, size));
}

class FileSystemDirectPathStatusTest : public testing::Test {
protected:
    FileSystemDirectPathStatusTest() : _z("ZAV_DRIVE_Z", nullptr), _t("ZAV_DRIVE_T", nullptr) {}

    ScopedEnvironment _z; // Z: is / on POSIX, and T: is no drive
    ScopedEnvironment _t;
    TempTree _tree;
};

TEST_F(FileSystemDirectPathStatusTest, EveryCallSeesTheEntryAsItIsNow) {
    const fs::Text16 path = _tree.windowsPath("clip.wav");
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs::getFileAttributes(path.c_str(), attributes), zav::kErrorFileNotFound);

    _tree.makeFile("clip.wav", "12345");
    fs::FileAttributeData data;
    ASSERT_EQ(fs::getFileAttributesEx(path.c_str(), data), 0u);
    EXPECT_EQ(data.fileSize, 5u);
    EXPECT_EQ(data.attributes & fs::kAttributeDirectory, 0u);

    std::filesystem::remove(_tree.path("clip.wav"));
    _tree.makeDirectory("clip.wav");
    ASSERT_EQ(fs::getFileAttributes(path.c_str(), attributes), 0u);
    EXPECT_NE(attributes & fs::kAttributeDirectory, 0u);

    // A name spelled in another case than the entry's is still found (the general route).
    _tree.makeFile("Take.WAV");
    EXPECT_EQ(fs::getFileAttributes(_tree.windowsPath("take.wav").c_str(), attributes), 0u);
    // A hidden name is told by its own last component, a trailing separator aside.
    _tree.makeDirectory(".cache");
    ASSERT_EQ(fs::getFileAttributes(_tree.windowsPath(".cache\\").c_str(), attributes), 0u);
    // Dot names are hidden on POSIX, as wine shows them; on Windows a name's attributes are its own.
    const bool dotNamesHidden = fs::currentSystem() != fs::System::Windows;
    EXPECT_EQ((attributes & fs::kAttributeHidden) != 0, dotNamesHidden);
}

TEST_F(FileSystemDirectPathStatusTest, AChangedDriveMappingTakesEffectAtTheNextCall) {
    if (fs::currentSystem() != fs::System::Posix) {
        // Windows has its own drives, which no test can map: a path there names the same entry each time.
        std::uint32_t attributes = 0;
        _tree.makeFile("clip.wav");
        EXPECT_EQ(fs::getFileAttributes(_tree.windowsPath("clip.wav").c_str(), attributes), 0u);
        EXPECT_EQ(fs::getFileAttributes(_tree.windowsPath("clip.wav").c_str(), attributes), 0u);
        return;
    }
    _tree.makeDirectory("first");
    _tree.makeDirectory("second");
    _tree.makeFile("first/only-first.wav");
    _tree.makeFile("second/only-second.wav");
    const fs::Text16 first = utf16("T:\\only-first.wav");
    const fs::Text16 second = utf16("T:\\only-second.wav");
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), zav::kErrorPathNotFound) << "T: unmapped";
    {
        const ScopedEnvironment t("ZAV_DRIVE_T", _tree.path("first").string().c_str());
        EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), 0u);
        EXPECT_EQ(fs::getFileAttributes(second.c_str(), attributes), zav::kErrorFileNotFound);
        {
            const ScopedEnvironment remapped("ZAV_DRIVE_T", _tree.path("second").string().c_str());
            EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), zav::kErrorFileNotFound);
            EXPECT_EQ(fs::getFileAttributes(second.c_str(), attributes), 0u);
        }
        EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), 0u);
        // Another variable set or removed meanwhile leaves the mapping as it is.
        {
            const ScopedEnvironment other("ZAV_UNRELATED", "1");
            EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), 0u);
        }
        EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), 0u);
    }
    EXPECT_EQ(fs::getFileAttributes(first.c_str(), attributes), zav::kErrorPathNotFound);
    // Z: follows ZAV_DRIVE_Z, and is / again without it.
    {
        const ScopedEnvironment z("ZAV_DRIVE_Z", _tree.path("second").string().c_str());
        EXPECT_EQ(fs::getFileAttributes(utf16("Z:\\only-second.wav").c_str(), attributes), 0u);
    }
    EXPECT_EQ(fs::getFileAttributes(_tree.windowsPath("second\\only-second.wav").c_str(), attributes), 0u);
}

} // namespace
