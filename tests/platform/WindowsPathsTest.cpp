// SPDX-License-Identifier: Apache-2.0
// WindowsPathsTest: Windows paths resolved, the drive mapping both ways, and the Win32 numbers of errno.
#include "TempTree.h"

#include "platform/ZAVWindowsPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = UTIL::fs;
using zavtest::utf16;
using zavtest::utf8;

std::string join(const std::vector<fs::Text16>& components) {
    std::string out;
    for (const fs::Text16& component : components) {
        out += "|" + utf8(component);
    }
    return out;
}

TEST(WindowsPathsTest, SystemErrorsBecomeTheNumbersWindowsGives) {
    const struct {
        int error;
        std::uint32_t win32;
    } cases[] = {
        {ENOENT, zav::kErrorFileNotFound},
        {ENOTDIR, zav::kErrorPathNotFound},
        {EACCES, zav::kErrorAccessDenied},
        {EPERM, zav::kErrorAccessDenied},
        {EROFS, zav::kErrorAccessDenied},
        {ENAMETOOLONG, zav::kErrorFilenameTooLong},
        {ELOOP, zav::kErrorCantResolveName},
        {ENOMEM, zav::kErrorNotEnoughMemory},
        {EMFILE, zav::kErrorTooManyOpenFiles},
        {EINVAL, zav::kErrorInvalidParameter},
        {EBADF, zav::kErrorInvalidHandle},
        {EIO, zav::kErrorGenFailure},
        {0, zav::kErrorGenFailure},
#ifdef ENOMEDIUM
        {ENOMEDIUM, zav::kErrorNotReady}, // Linux: a drive without medium
#endif
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(zav::win32ErrorFromErrno(row.error), row.win32);
    }
}

TEST(WindowsPathsTest, DriveMapComesFromTheEnvironmentWithZAsRoot) {
    // An environment block as `environ` holds it, and the indexes of the entries that the map read.
    const auto mapOf = [](std::vector<std::string> entries, std::vector<std::size_t>* read = nullptr) {
        std::vector<char*> block;
        for (std::string& entry : entries) {
            block.push_back(entry.data());
        }
        block.push_back(nullptr);
        return zav::driveMapOf(block.data(), read);
    };
    zav::DriveMap map = mapOf({});
    EXPECT_EQ(map.directories['Z' - 'A'], "/");
    EXPECT_EQ(map.directories['C' - 'A'], "");
    EXPECT_EQ(zav::driveMapOf(nullptr).directories['Z' - 'A'], "/") << "no environment at all";

    std::vector<std::size_t> read;
    map = mapOf({"HOME=/home/u", "ZAV_DRIVE_C=/srv/c//", "ZAV_DRIVE_Z=/home/z", "ZAV_DRIVE_D=rel",
                 "ZAV_DRIVE_E=", "ZAV_DRIVE_F=/", "ZAV_DRIVE_C=/later", "ZAV_DRIVE_g=/lower",
                 "ZAV_DRIVE_GG=/long", "ZAV_DRIVE_H", "ZAV_DRIVE_=/none", "XZAV_DRIVE_I=/prefixed"},
                &read);
    EXPECT_EQ(map.directories['C' - 'A'], "/srv/c") << "the first entry of a name counts, as getenv takes it";
    EXPECT_EQ(map.directories['Z' - 'A'], "/home/z");
    EXPECT_EQ(map.directories['D' - 'A'], "") << "a relative directory maps nothing";
    EXPECT_EQ(map.directories['E' - 'A'], "");
    EXPECT_EQ(map.directories['F' - 'A'], "/");
    for (const char letter : {'G', 'H', 'I'}) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(map.directories[static_cast<std::size_t>(letter - 'A')], "");
    }
    EXPECT_EQ(read, (std::vector<std::size_t>{1, 2, 3, 4, 5}));

    map = mapOf({"ZAV_DRIVE_Z="});
    EXPECT_EQ(map.directories['Z' - 'A'], "") << "an empty value removes Z:";
}

TEST(WindowsPathsTest, PathsResolveAsWindowsResolvesThem) {
    const struct {
        const char* path;
        const char* current;
        std::uint32_t error;
        char drive;
        const char* components;
        bool trailing;
    } cases[] = {
        {"C:\\media\\clips", "Z:\\work", 0, 'C', "|media|clips", false},
        {"c:/media/clips/", "Z:\\work", 0, 'C', "|media|clips", true},
        {"C:\\media//clips\\\\", "Z:\\work", 0, 'C', "|media|clips", true},
        {"C:\\", "Z:\\work", 0, 'C', "", true},
        {"C:", "Z:\\work", 0, 'C', "", false},
        {"C:media", "Z:\\work", 0, 'C', "|media", false},
        {"Z:media", "Z:\\work", 0, 'Z', "|work|media", false},
        {"\\media", "Z:\\work\\app", 0, 'Z', "|media", false},
        {"/media", "D:\\", 0, 'D', "|media", false},
        {"media\\clips", "Z:\\work\\app", 0, 'Z', "|work|app|media|clips", false},
        {".\\media", "Z:\\work\\app", 0, 'Z', "|work|app|media", false},
        {"..\\..\\..\\media", "Z:\\work\\app", 0, 'Z', "|media", false},
        {"C:\\a\\.\\b\\..\\c", "Z:\\", 0, 'C', "|a|c", false},
        {"\\\\?\\C:\\long", "Z:\\", 0, 'C', "|long", false},
        {"ünï\\é", "Z:\\", 0, 'Z', "|ünï|é", false},
        {"C:\\dir\\file.txt.", "Z:\\", 0, 'C', "|dir|file.txt", false},
        {"C:\\dir\\file.txt. . ", "Z:\\", 0, 'C', "|dir|file.txt", false},
        {"C:\\dir.\\file", "Z:\\", 0, 'C', "|dir|file", false},
        {"C:\\dir..\\file", "Z:\\", 0, 'C', "|dir..|file", false},
        {"C:\\dir\\file.\\", "Z:\\", 0, 'C', "|dir|file", true},
        {"C:\\dir\\ ", "Z:\\", 0, 'C', "|dir", false},
        {"C:\\dir\\...", "Z:\\", 0, 'C', "|dir", false},
        {"C:\\dir\\...\\x", "Z:\\", 0, 'C', "|dir|...|x", false},
        {"", "Z:\\", zav::kErrorPathNotFound, 0, "", false},
        {"media", "", zav::kErrorPathNotFound, 0, "", false},
        {"\\\\server\\share\\x", "Z:\\", zav::kErrorBadNetPath, 0, "", false},
        {"//server/share", "Z:\\", zav::kErrorBadNetPath, 0, "", false},
        {"\\\\?\\UNC\\server\\share", "Z:\\", zav::kErrorBadNetPath, 0, "", false},
        {"1:\\x", "Z:\\", zav::kErrorInvalidName, 0, "", false},
        {"C:\\a*b\\c", "Z:\\", zav::kErrorInvalidName, 0, "", false},
        {"C:\\a\\b:c", "Z:\\", zav::kErrorInvalidName, 0, "", false},
        {"C:\\a|b", "Z:\\", zav::kErrorInvalidName, 0, "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.current);
        zav::WindowsPath resolved;
        resolved.drive = '?';
        EXPECT_EQ(zav::resolveWindowsPath(utf16(row.path), utf16(row.current), resolved), row.error);
        if (row.error == 0) {
            EXPECT_EQ(resolved.drive, row.drive);
            EXPECT_EQ(join(resolved.components), row.components);
            EXPECT_EQ(resolved.trailingSeparator, row.trailing);
        } else {
            EXPECT_EQ(resolved.drive, '?') << "no output on failure";
        }
    }
}

TEST(WindowsPathsTest, PosixPathsFollowTheDriveMap) {
    zav::DriveMap map;
    map.directories['Z' - 'A'] = "/";
    map.directories['C' - 'A'] = "/srv/c";
    const struct {
        char drive;
        std::vector<fs::Text16> components;
        bool trailing;
        std::uint32_t error;
        const char* posix;
    } cases[] = {
        {'Z', {utf16("work"), utf16("a b")}, false, 0, "/work/a b"},
        {'Z', {}, true, 0, "/"},
        {'C', {}, false, 0, "/srv/c"},
        {'C', {utf16("clips")}, true, 0, "/srv/c/clips/"},
        {'C', {{'x', 0xDCFF}}, false, 0, "/srv/c/x\xFF"},
        {'Q', {utf16("x")}, false, zav::kErrorPathNotFound, ""},
        {'C', {{'x', 0xD800}}, false, zav::kErrorInvalidName, ""},
        {'C', {utf16("a/b")}, false, zav::kErrorInvalidName, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(1, row.drive) + join(row.components));
        zav::WindowsPath path;
        path.drive = row.drive;
        path.components = row.components;
        path.trailingSeparator = row.trailing;
        std::string posix = "unchanged";
        EXPECT_EQ(zav::posixPathFor(path, map, posix), row.error);
        EXPECT_EQ(posix, row.error == 0 ? row.posix : "unchanged");
    }
}

TEST(WindowsPathsTest, CurrentDirectoryIsReportedUnderTheLongestMapping) {
    zav::DriveMap map;
    map.directories['Z' - 'A'] = "/";
    map.directories['D' - 'A'] = "/data";
    map.directories['E' - 'A'] = "/data/media";
    map.directories['F' - 'A'] = "/data/media"; // a tie: the earlier letter wins
    const struct {
        const char* directory;
        std::uint32_t error;
        const char* windows;
    } cases[] = {
        {"/", 0, "Z:\\"},
        {"/home/user", 0, "Z:\\home\\user"},
        {"/data", 0, "D:\\"},
        {"/data/other/x", 0, "D:\\other\\x"},
        {"/data/media", 0, "E:\\"},
        {"/data/media/clips/", 0, "E:\\clips"},
        {"/data/mediaX", 0, "D:\\mediaX"},
        {"/data/\xC3\xA9t\xFF", 0, "D:\\ét\xFF"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.directory);
        fs::Text16 windows;
        EXPECT_EQ(zav::windowsPathForDirectory(row.directory, map, windows), row.error);
        EXPECT_EQ(windows, utf16(row.windows)); // the stray byte comes back as U+DCFF
    }
    map.directories['Z' - 'A'] = "";
    fs::Text16 windows = utf16("unchanged");
    EXPECT_EQ(zav::windowsPathForDirectory("/home", map, windows), zav::kErrorPathNotFound);
    EXPECT_EQ(windows, utf16("unchanged"));
}

TEST(WindowsPathsTest, PatternsSplitAtTheirLastSeparator) {
    const struct {
        const char* pattern;
        const char* directory;
        const char* mask;
    } cases[] = {
        {"C:\\media\\*.wav", "C:\\media\\", "*.wav"},
        {"C:/media/clips/", "C:/media/clips/", ""},
        {"C:*.wav", "C:", "*.wav"},
        {"*.wav", ".", "*.wav"},
        {"\\*", "\\", "*"},
        {"a\\b/c", "a\\b/", "c"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pattern);
        fs::Text16 directory;
        fs::Text16 mask;
        fs::splitPattern(utf16(row.pattern), directory, mask);
        EXPECT_EQ(utf8(directory), row.directory);
        EXPECT_EQ(utf8(mask), row.mask);
    }
}

} // namespace
