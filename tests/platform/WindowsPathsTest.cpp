// FileSystemLogicTest: the portable rules of the file-system layer (patterns, names, paths, times, volumes).
#include "TempTree.h"

#include "platform/ZAVFileSystemLogic.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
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

TEST(FileSystemLogicTest, PatternsMatchByWindowsRules) {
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

TEST(FileSystemLogicTest, UpcaseUsesSimpleMappingsOfTheBmp) {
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

TEST(FileSystemLogicTest, NamesThatAreNotUtf8SurviveTheRoundTrip) {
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

TEST(FileSystemLogicTest, UnitsWithoutAByteFormAreRefused) {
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

TEST(FileSystemLogicTest, SystemErrorsBecomeTheNumbersWindowsGives) {
    const struct {
        int error;
        std::uint32_t win32;
    } cases[] = {
        {ENOENT, fs::kErrorFileNotFound},
        {ENOTDIR, fs::kErrorPathNotFound},
        {EACCES, fs::kErrorAccessDenied},
        {EPERM, fs::kErrorAccessDenied},
        {EROFS, fs::kErrorAccessDenied},
        {ENAMETOOLONG, fs::kErrorFilenameTooLong},
        {ELOOP, fs::kErrorCantResolveName},
        {ENOMEM, fs::kErrorNotEnoughMemory},
        {EMFILE, fs::kErrorTooManyOpenFiles},
        {EINVAL, fs::kErrorInvalidParameter},
        {EBADF, fs::kErrorInvalidHandle},
        {EIO, fs::kErrorGenFailure},
        {0, fs::kErrorGenFailure},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(fs::win32ErrorFromErrno(row.error), row.win32);
    }
}

TEST(FileSystemLogicTest, DriveMapComesFromTheEnvironmentWithZAsRoot) {
    const auto lookupOf = [](std::vector<std::pair<std::string, const char*>> values) {
        return [values](const char* name) -> const char* {
            for (const auto& entry : values) {
                if (entry.first == name) {
                    return entry.second;
                }
            }
            return nullptr;
        };
    };
    fs::DriveMap map = fs::driveMapFrom(lookupOf({}));
    EXPECT_EQ(map.directories['Z' - 'A'], "/");
    EXPECT_EQ(map.directories['C' - 'A'], "");

    map = fs::driveMapFrom(lookupOf({{"ZAV_DRIVE_C", "/srv/c//"},
                                     {"ZAV_DRIVE_Z", "/home/z"},
                                     {"ZAV_DRIVE_D", "rel"},
                                     {"ZAV_DRIVE_E", ""},
                                     {"ZAV_DRIVE_F", "/"}}));
    EXPECT_EQ(map.directories['C' - 'A'], "/srv/c");
    EXPECT_EQ(map.directories['Z' - 'A'], "/home/z");
    EXPECT_EQ(map.directories['D' - 'A'], "") << "a relative directory maps nothing";
    EXPECT_EQ(map.directories['E' - 'A'], "");
    EXPECT_EQ(map.directories['F' - 'A'], "/");

    map = fs::driveMapFrom(lookupOf({{"ZAV_DRIVE_Z", ""}}));
    EXPECT_EQ(map.directories['Z' - 'A'], "") << "an empty value removes Z:";
}

TEST(FileSystemLogicTest, PathsResolveAsWindowsResolvesThem) {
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
        {"", "Z:\\", fs::kErrorPathNotFound, 0, "", false},
        {"media", "", fs::kErrorPathNotFound, 0, "", false},
        {"\\\\server\\share\\x", "Z:\\", fs::kErrorBadNetPath, 0, "", false},
        {"//server/share", "Z:\\", fs::kErrorBadNetPath, 0, "", false},
        {"\\\\?\\UNC\\server\\share", "Z:\\", fs::kErrorBadNetPath, 0, "", false},
        {"1:\\x", "Z:\\", fs::kErrorInvalidName, 0, "", false},
        {"C:\\a*b\\c", "Z:\\", fs::kErrorInvalidName, 0, "", false},
        {"C:\\a\\b:c", "Z:\\", fs::kErrorInvalidName, 0, "", false},
        {"C:\\a|b", "Z:\\", fs::kErrorInvalidName, 0, "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.current);
        fs::WindowsPath resolved;
        resolved.drive = '?';
        EXPECT_EQ(fs::resolveWindowsPath(utf16(row.path), utf16(row.current), resolved), row.error);
        if (row.error == 0) {
            EXPECT_EQ(resolved.drive, row.drive);
            EXPECT_EQ(join(resolved.components), row.components);
            EXPECT_EQ(resolved.trailingSeparator, row.trailing);
        } else {
            EXPECT_EQ(resolved.drive, '?') << "no output on failure";
        }
    }
}

TEST(FileSystemLogicTest, PosixPathsFollowTheDriveMap) {
    fs::DriveMap map;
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
        {'Q', {utf16("x")}, false, fs::kErrorPathNotFound, ""},
        {'C', {{'x', 0xD800}}, false, fs::kErrorInvalidName, ""},
        {'C', {utf16("a/b")}, false, fs::kErrorInvalidName, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(1, row.drive) + join(row.components));
        fs::WindowsPath path;
        path.drive = row.drive;
        path.components = row.components;
        path.trailingSeparator = row.trailing;
        std::string posix = "unchanged";
        EXPECT_EQ(fs::posixPathFor(path, map, posix), row.error);
        EXPECT_EQ(posix, row.error == 0 ? row.posix : "unchanged");
    }
}

TEST(FileSystemLogicTest, CurrentDirectoryIsReportedUnderTheLongestMapping) {
    fs::DriveMap map;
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
        EXPECT_EQ(fs::windowsPathForDirectory(row.directory, map, windows), row.error);
        EXPECT_EQ(windows, utf16(row.windows)); // the stray byte comes back as U+DCFF
    }
    map.directories['Z' - 'A'] = "";
    fs::Text16 windows = utf16("unchanged");
    EXPECT_EQ(fs::windowsPathForDirectory("/home", map, windows), fs::kErrorPathNotFound);
    EXPECT_EQ(windows, utf16("unchanged"));
}

TEST(FileSystemLogicTest, PatternsSplitAtTheirLastSeparator) {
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

TEST(FileSystemLogicTest, FileTimesCountFrom1601) {
    EXPECT_EQ(fs::fileTimeFromUnix(0, 0).ticks, 116444736000000000u);
    EXPECT_EQ(fs::fileTimeFromUnix(1626350400, 500).ticks, 132708240000000005u); // 2021-07-15 12:00:00 UTC
    EXPECT_EQ(fs::fileTimeFromUnix(-11644473600, 0).ticks, 0u);
    EXPECT_EQ(fs::fileTimeFromUnix(-11644473601, 0).ticks, 0u) << "before 1601 clamps";
    EXPECT_EQ(fs::unixSecondsFromFileTime(fs::FileTime{132708240009999999u}), 1626350400);
    EXPECT_EQ(fs::unixSecondsFromFileTime(fs::FileTime{0}), -11644473600);

    fs::FileTime shifted{7};
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{116444736000000000u}, 3600, shifted), 0u);
    EXPECT_EQ(shifted.ticks, 116444772000000000u);
    shifted = fs::FileTime{7};
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{5}, -1, shifted), fs::kErrorInvalidParameter);
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{0x7FFFFFFFFFFFFFFFu}, 1, shifted), fs::kErrorInvalidParameter);
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{0x8000000000000000u}, -1, shifted), fs::kErrorInvalidParameter);
    EXPECT_EQ(shifted.ticks, 7u);
}

// The calendar split is checked against the build's own FileTimeToSystemTime: the system's on Windows.
TEST(FileSystemLogicTest, CalendarFieldsMatchTheSystemSplit) {
    const struct {
        std::uint64_t ticks;
        fs::SystemTime fields; // year, month, dayOfWeek, day, hour, minute, second, milliseconds
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116444736000000000u, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {132708240000000005u, {2021, 7, 4, 15, 12, 0, 0, 0}},
        {132551856001239999u, {2021, 1, 5, 15, 12, 0, 0, 123}},
        {125963423990000000u, {2000, 2, 2, 29, 23, 59, 59, 0}},
        {125963424000000000u, {2000, 3, 3, 1, 0, 0, 0, 0}},
        {0x7FFFFFFFFFFFFFFFu, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.ticks);
        fs::SystemTime mine;
        ASSERT_EQ(fs::splitFileTime(fs::FileTime{row.ticks}, mine), 0u);
        fs::SystemTime system;
        ASSERT_EQ(fs::fileTimeToSystemTime(fs::FileTime{row.ticks}, system), 0u);
        for (const fs::SystemTime& fields : {mine, system}) {
            EXPECT_EQ(fields.year, row.fields.year);
            EXPECT_EQ(fields.month, row.fields.month);
            EXPECT_EQ(fields.dayOfWeek, row.fields.dayOfWeek);
            EXPECT_EQ(fields.day, row.fields.day);
            EXPECT_EQ(fields.hour, row.fields.hour);
            EXPECT_EQ(fields.minute, row.fields.minute);
            EXPECT_EQ(fields.second, row.fields.second);
            EXPECT_EQ(fields.milliseconds, row.fields.milliseconds);
        }
        fs::FileTime joined;
        if (mine.year > 30827) {
            EXPECT_EQ(fs::joinSystemTime(mine, joined), fs::kErrorInvalidParameter)
                << "beyond SYSTEMTIME's years";
            continue;
        }
        ASSERT_EQ(fs::joinSystemTime(mine, joined), 0u);
        EXPECT_EQ(joined.ticks, row.ticks / 10000 * 10000) << "the round trip keeps milliseconds";
    }
    fs::SystemTime untouched;
    untouched.year = 42;
    EXPECT_EQ(fs::splitFileTime(fs::FileTime{0x8000000000000000u}, untouched), fs::kErrorInvalidParameter);
    EXPECT_EQ(fs::fileTimeToSystemTime(fs::FileTime{0x8000000000000000u}, untouched),
              fs::kErrorInvalidParameter);
    EXPECT_EQ(untouched.year, 42);
}

TEST(FileSystemLogicTest, CalendarFieldsOutOfRangeAreRefused) {
    const fs::SystemTime cases[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2021, 13, 0, 1, 0, 0, 0, 0},   {2021, 2, 0, 29, 0, 0, 0, 0},
        {2021, 1, 0, 0, 0, 0, 0, 0},   {2021, 1, 0, 1, 24, 0, 0, 0},   {2021, 1, 0, 1, 0, 60, 0, 0},
        {2021, 1, 0, 1, 0, 0, 60, 0},  {2021, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const fs::SystemTime& fields : cases) {
        SCOPED_TRACE(fields.year * 10000 + fields.month * 100 + fields.day);
        fs::FileTime time{7};
        EXPECT_EQ(fs::joinSystemTime(fields, time), fs::kErrorInvalidParameter);
        EXPECT_EQ(time.ticks, 7u);
    }
}

TEST(FileSystemLogicTest, MountTableGivesTheFileSystemOfAPath) {
    const char* lines[] = {
        "22 28 0:21 / /proc rw,relatime - proc proc rw",
        "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw",
        "40 28 8:17 / /media/usb\\040stick rw master:3 - vfat /dev/sdb1 rw",
        "41 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro",
        "42 28 0:40 / /mnt/share rw - nfs4 server:/export rw",
        "43 28 0:41 / /mnt/share rw - tmpfs tmpfs rw",
        "not a mount line",
        "44 28 8:3 / /x rw",
    };
    std::vector<fs::MountEntry> mounts;
    for (const char* line : lines) {
        fs::MountEntry entry;
        if (fs::parseMountInfoLine(line, entry)) {
            mounts.push_back(entry);
        }
    }
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[2].mountPoint, "/media/usb stick");
    EXPECT_EQ(mounts[2].major, 8u);
    EXPECT_EQ(mounts[2].minor, 17u);
    EXPECT_EQ(mounts[2].source, "/dev/sdb1");

    const struct {
        const char* path;
        const char* fsType;
    } cases[] = {
        {"/home/user", "ext4"},         {"/", "ext4"},          {"/proc/self", "proc"},
        {"/media/usb stick/a", "vfat"}, {"/media/usb", "ext4"}, {"/media/cdrom", "iso9660"},
        {"/mnt/share/x", "tmpfs"}, // the file system mounted last on a point is the one seen
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        const fs::MountEntry* mount = fs::mountFor(mounts, row.path);
        ASSERT_NE(mount, nullptr);
        EXPECT_EQ(mount->fsType, row.fsType);
    }
    EXPECT_EQ(fs::mountFor({}, "/x"), nullptr);
}

TEST(FileSystemLogicTest, DriveTypeFollowsTheFileSystem) {
    const struct {
        const char* fsType;
        bool removable;
        std::uint32_t type;
    } cases[] = {
        {"ext4", false, fs::kDriveFixed},    {"overlay", false, fs::kDriveFixed},
        {"vfat", true, fs::kDriveRemovable}, {"nfs", false, fs::kDriveRemote},
        {"cifs", false, fs::kDriveRemote},   {"fuse.sshfs", false, fs::kDriveRemote},
        {"iso9660", true, fs::kDriveCdrom},  {"udf", false, fs::kDriveCdrom},
        {"tmpfs", false, fs::kDriveRamdisk}, {"ramfs", false, fs::kDriveRamdisk},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fsType);
        EXPECT_EQ(fs::driveTypeForFileSystem(row.fsType, row.removable), row.type);
    }
}

TEST(FileSystemLogicTest, SerialNumbersComeFromUuidText) {
    const struct {
        const char* text;
        bool ok;
        std::uint32_t serial;
    } cases[] = {
        {"ABCD-1234", true, 0xABCD1234u},
        {"abcd1234", true, 0xABCD1234u},
        {"0123456789ABCDEF", true, 0x89ABCDEFu},
        {"1b4e28ba-2fa1-11d2-883f-0016d3cca427", true, 0x1B4E28BAu},
        {"", false, 0},
        {"XYZ0-1234", false, 0},
        {"1234", false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        std::uint32_t serial = 7;
        EXPECT_EQ(fs::serialFromText(row.text, serial), row.ok);
        EXPECT_EQ(serial, row.ok ? row.serial : 7u);
    }
}

TEST(FileSystemLogicTest, LabelsAreReadAsTheSystemWritesThem) {
    EXPECT_EQ(fs::unescapeDeviceName("MY\\x20DISK"), "MY DISK");
    EXPECT_EQ(fs::unescapeDeviceName("A\\x2fB\\x"), "A/B\\x");
    EXPECT_EQ(fs::labelFromFileText("Media Disk\nsecond line"), utf16("Media Disk"));
    EXPECT_EQ(fs::labelFromFileText("Médias\r\n"), utf16("Médias"));
    EXPECT_EQ(fs::labelFromFileText(""), fs::Text16());
}

} // namespace
