// SPDX-License-Identifier: Apache-2.0
// FileSystemTest: the file-system layer on a real tree, the same expectations for the Win32 backend and the
// POSIX stand-in; what really differs between the systems is stated once, in expectedOn().
#include "TempTree.h"

#include "platform/ZAVFileSystem.h"
#include "platform/ZAVFileTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

namespace fs = UTIL::fs;
using zavtest::ScopedCurrentDirectory;
using zavtest::ScopedEnvironment;
using zavtest::TempTree;
using zavtest::utf16;
using zavtest::utf8;

constexpr std::int64_t kSummer = 1626350400; // 2021-07-15 12:00:00 UTC
constexpr std::int64_t kWinter = 1610712000; // 2021-01-15 12:00:00 UTC
constexpr std::uint64_t kSummerTicks = 132708240000000000u;
constexpr std::uint64_t kWinterTicks = 132551856000000000u;
// A zone with daylight saving time, as a POSIX rule (no time zone database needed): UTC+1, UTC+2 in summer.
constexpr const char* kDaylightZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// What differs between the systems, in one place.
struct Expected {
    // Wine 8 lets "*." and "*..*" match every name; Windows and the POSIX stand-in follow the DOS rules.
    bool dotPatternsMatchEverything = false;
    // Windows lets "?" match no unit before a dot or at the end ("clip?.wav" finds Clip.WAV); wine 8 wants
    // exactly one.
    bool questionMarkIsExactlyOne = false;
    // Names that are not Unicode: POSIX names with bytes that are not UTF-8, Windows names with unpaired
    // surrogates. Wine 8 refuses to make a file with such a name (and lists the host's non-UTF-8 bytes
    // as U+FFFD).
    bool namesThatAreNotUnicode = true;
    // A search whose directory is a file: Windows says ERROR_DIRECTORY (267), wine 8 ERROR_INVALID_NAME.
    std::uint32_t searchThroughFile = zav::kErrorDirectory;
    // The attributes of a path on a drive that does not exist: Windows ERROR_PATH_NOT_FOUND, wine 8 2.
    std::uint32_t attributesOnMissingDrive = zav::kErrorPathNotFound;
    // A UNC path to a server that does not exist: Windows and the stand-in ERROR_BAD_NETPATH (53); wine 8
    // answers ERROR_BAD_DEV_TYPE (66) for attributes and ERROR_PATH_NOT_FOUND for a search.
    std::uint32_t uncAttributes = zav::kErrorBadNetPath;
    std::uint32_t uncSearch = zav::kErrorBadNetPath;
    // A name longer than a file system holds (300 units): ERROR_FILENAME_EXCED_RANGE; wine 8 does not check
    // and answers as for any missing name.
    std::uint32_t nameTooLong = zav::kErrorFilenameTooLong;
    // The local time of an instant: the POSIX stand-in applies the offset in force at that instant (with TZ
    // set to kDaylightZone here); Win32 applies the offset in force now to every instant, in the zone it
    // honours (wine: the host's zone when it started).
    bool offsetOfTheInstant = true;
    // Drives the test can make: on POSIX through ZAV_DRIVE_X; a Windows test cannot make a drive, so the
    // drive cases there run on the system's C: and on drive letters that do not exist.
    bool drivesConfigurable = true;
    // Names that differ only in case are separate files on POSIX; on Windows making the second opens the
    // first.
    bool namesDifferingInCaseCoexist = true;
};

Expected expectedOn(fs::System system) {
    Expected expected;
    if (system == fs::System::Posix) {
        return expected;
    }
    expected.offsetOfTheInstant = false;
    expected.drivesConfigurable = false;
    expected.namesDifferingInCaseCoexist = false;
    if (system == fs::System::Wine) {
        expected.dotPatternsMatchEverything = true;
        expected.questionMarkIsExactlyOne = true;
        expected.namesThatAreNotUnicode = false;
        expected.searchThroughFile = zav::kErrorInvalidName;
        expected.attributesOnMissingDrive = zav::kErrorFileNotFound;
        expected.uncAttributes = 66;
        expected.uncSearch = zav::kErrorPathNotFound;
        expected.nameTooLong = zav::kErrorFileNotFound;
    }
    return expected;
}

const Expected kExpected = expectedOn(fs::currentSystem());

// Makes a FIFO at `path` (a POSIX file kind; the Windows build has none and never asks).
bool makeFifo(const std::filesystem::path& path) {
#if defined(_WIN32)
    (void)path;
    return false;
#else
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

// The names of every entry a search gives, sorted, joined with '|'.
std::string listNames(const fs::Text16& pattern, std::uint32_t* error = nullptr,
                      fs::FindDetail detail = fs::FindDetail::Full) {
    fs::FindHandle handle;
    fs::FindData data;
    const std::uint32_t first = fs::findFirstFile(pattern.c_str(), handle, data, detail);
    if (error != nullptr) {
        *error = first;
    }
    std::vector<std::string> names;
    if (first != 0) {
        return "error " + std::to_string(first);
    }
    names.push_back(utf8(data.fileName));
    std::uint32_t next = 0;
    while ((next = fs::findNextFile(handle, data)) == 0) {
        names.push_back(utf8(data.fileName));
    }
    if (next != zav::kErrorNoMoreFiles) {
        return "next error " + std::to_string(next);
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : "|") + name;
    }
    return joined;
}

class FileSystemTest : public testing::Test {
protected:
    FileSystemTest() : _z("ZAV_DRIVE_Z", nullptr), _q("ZAV_DRIVE_Q", nullptr) {
        _tree.makeDirectory("media/sub");
        _tree.makeDirectory("media/empty");
        for (const char* name :
             {"Clip.WAV", "clip2.wav", "archive.tar.gz", "archive.tar", "README", "notes.txt", "a.b.c.txt",
              "ünïcode é.wav", "take..2", "media/sub/inner.txt"}) {
            _tree.makeFile(std::string(name).find('/') == std::string::npos ? std::string("media/") + name
                                                                            : name,
                           "data");
        }
        _tree.makeFile("file.txt", "12345");
    }

    fs::Text16 at(const std::string& relative) const { return _tree.windowsPath(relative); }

    ScopedEnvironment _z; // Z: is / in these tests, and Q: is no drive
    ScopedEnvironment _q;
    TempTree _tree;
};

TEST_F(FileSystemTest, ListsEveryEntryWithTheDotEntries) {
    EXPECT_EQ(
        listNames(at("media\\*")),
        ".|..|Clip.WAV|README|a.b.c.txt|archive.tar|archive.tar.gz|clip2.wav|empty|notes.txt|sub|take..2|"
        "ünïcode é.wav");
    EXPECT_EQ(listNames(at("media\\empty\\*")), ".|..");
}

TEST_F(FileSystemTest, PatternsSelectNamesAsWindowsDoes) {
    const std::string everything = listNames(at("media\\*"));
    const struct {
        const char* mask;
        const char* names;
    } cases[] = {
        {"*.*",
         ".|..|Clip.WAV|README|a.b.c.txt|archive.tar|archive.tar.gz|clip2.wav|empty|notes.txt|sub|take..2|"
         "ünïcode é.wav"},
        {"*.wav", "Clip.WAV|clip2.wav|ünïcode é.wav"},
        {"CLIP*", "Clip.WAV|clip2.wav"},
        {"ÜNÏCODE*", "ünïcode é.wav"},
        {"*.tar", "archive.tar"},
        {"*.tar.*", "archive.tar|archive.tar.gz"},
        {"*.txt", "a.b.c.txt|notes.txt"},
        {"*.c.*", "a.b.c.txt"},
        {"clip?.wav", nullptr}, // ? is also no unit before a dot
        {"?????", nullptr},     // or at the end
        {"readme", "README"},
        {"A.B.C.TXT", "a.b.c.txt"},
        {"*.", nullptr},   // names without a dot; the entries . and .. count as such
        {"*..*", nullptr}, // two dots in a row, or a dot at the end
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mask);
        std::string expected = row.names != nullptr ? row.names : "";
        const std::string mask = row.mask;
        if (mask == "*." || mask == "*..*") {
            expected = kExpected.dotPatternsMatchEverything ? everything
                       : mask == "*."                       ? ".|..|README|empty|sub"
                                                            : ".|..|take..2";
        } else if (mask == "clip?.wav") {
            expected = kExpected.questionMarkIsExactlyOne ? "clip2.wav" : "Clip.WAV|clip2.wav";
        } else if (mask == "?????") {
            expected = kExpected.questionMarkIsExactlyOne ? "empty" : "empty|sub";
        }
        EXPECT_EQ(listNames(at(std::string("media\\") + row.mask)), expected);
    }
}

// A pattern's last part longer than a name may be (255 units) is refused before anything is matched, in every
// form: plain units, wildcards, the DOS forms.
TEST_F(FileSystemTest, PatternLongerThanANameIsRefusedBeforeMatching) {
    for (const unsigned short unit : {'a', '?', '*', '<'}) {
        SCOPED_TRACE(unit);
        const fs::Text16 longest(255, unit);
        std::uint32_t error = 0;
        listNames(at("media\\") + longest, &error);
        EXPECT_NE(error, zav::kErrorFilenameTooLong);
        listNames(at("media\\") + longest + unit, &error);
        EXPECT_EQ(error, zav::kErrorFilenameTooLong);
        // Trailing spaces and periods are dropped before the length is checked (a wildcard keeps one period).
        listNames(at("media\\") + fs::Text16(254, unit) + utf16(". . .."), &error);
        EXPECT_NE(error, zav::kErrorFilenameTooLong);
    }
    std::uint32_t error = 0;
    listNames(at("media\\") + fs::Text16(30000, '?'), &error);
    EXPECT_EQ(error, zav::kErrorFilenameTooLong) << "before anything is matched";
}

TEST_F(FileSystemTest, NameOnlySearchListsTheSameNames) {
    for (const char* mask :
         {"*", "*.*", "*.wav", "CLIP*", "readme", "*.tar.*", "clip?.wav", "*.", "nothing*"}) {
        SCOPED_TRACE(mask);
        const fs::Text16 pattern = at(std::string("media\\") + mask);
        std::uint32_t full = 0;
        std::uint32_t nameOnly = 0;
        EXPECT_EQ(listNames(pattern, &nameOnly, fs::FindDetail::NameOnly), listNames(pattern, &full));
        EXPECT_EQ(nameOnly, full);
    }
    EXPECT_EQ(listNames(at("media\\sub\\*"), nullptr, fs::FindDetail::NameOnly), ".|..|inner.txt");
}

TEST_F(FileSystemTest, ListingEndsWithNoMoreFilesEveryTime) {
    fs::FindHandle handle;
    fs::FindData data;
    ASSERT_EQ(fs::findFirstFile(at("media\\sub\\*.txt").c_str(), handle, data), 0u);
    EXPECT_EQ(utf8(data.fileName), "inner.txt");
    EXPECT_EQ(data.attributes & fs::kAttributeDirectory, 0u);
    EXPECT_EQ(data.fileSize, 4u);
    data.fileName = utf16("kept");
    EXPECT_EQ(fs::findNextFile(handle, data), zav::kErrorNoMoreFiles);
    EXPECT_EQ(fs::findNextFile(handle, data), zav::kErrorNoMoreFiles);
    EXPECT_EQ(utf8(data.fileName), "kept") << "no output at the end";
    EXPECT_TRUE(handle.isOpen()) << "the search stays open after its end";

    fs::findClose(handle);
    EXPECT_FALSE(handle.isOpen());
    EXPECT_EQ(fs::findNextFile(handle, data), zav::kErrorInvalidHandle);
}

TEST_F(FileSystemTest, SearchHandlesMoveAndAStartedSearchReplacesTheOldOne) {
    fs::FindHandle first;
    fs::FindData data;
    ASSERT_EQ(fs::findFirstFile(at("media\\sub\\*").c_str(), first, data), 0u);
    fs::FindHandle moved(std::move(first));
    EXPECT_FALSE(first.isOpen());
    EXPECT_TRUE(moved.isOpen());
    ASSERT_EQ(fs::findFirstFile(at("media\\README").c_str(), moved, data), 0u);
    EXPECT_EQ(utf8(data.fileName), "README");
    EXPECT_EQ(fs::findNextFile(moved, data), zav::kErrorNoMoreFiles) << "the new search, not the old one";
    EXPECT_EQ(fs::findFirstFile(at("media\\nothing*").c_str(), moved, data), zav::kErrorFileNotFound);
    EXPECT_TRUE(moved.isOpen()) << "a failed start leaves the handle as it was";
}

TEST_F(FileSystemTest, DriveRootListsNoDotEntries) {
    // Windows lists neither . nor .. at the root of a drive; here the drive whose root the test can list.
    std::string names;
    if (kExpected.drivesConfigurable) {
        const ScopedEnvironment t("ZAV_DRIVE_T", _tree.root().string().c_str());
        names = listNames(utf16("T:\\*"));
        EXPECT_EQ(names, "file.txt|media");
    } else {
        names = listNames(utf16("C:\\*"));
        EXPECT_EQ(names.rfind("error", 0), std::string::npos) << names;
    }
    EXPECT_EQ(("|" + names + "|").find("|.|"), std::string::npos) << names;
    EXPECT_EQ(("|" + names + "|").find("|..|"), std::string::npos) << names;
}

TEST_F(FileSystemTest, SeparatorsMayBeMixedRepeatedAndTrailing) {
    for (const char* relative : {"media\\sub", "media\\sub\\", "media/sub/", "media\\\\sub//",
                                 "media\\.\\sub", "media\\empty\\..\\sub", "media.\\sub. ."}) {
        SCOPED_TRACE(relative);
        std::uint32_t attributes = 0;
        ASSERT_EQ(fs::getFileAttributes(at(relative).c_str(), attributes), 0u);
        EXPECT_NE(attributes & fs::kAttributeDirectory, 0u);
    }
    EXPECT_EQ(listNames(at("media/sub\\*")), ".|..|inner.txt");
    EXPECT_EQ(listNames(at("media\\\\sub//*.TXT")), "inner.txt");

    std::uint32_t attributes = 0;
    ASSERT_EQ(fs::getFileAttributes(at("media/sub/inner.txt").c_str(), attributes), 0u);
    EXPECT_EQ(attributes & fs::kAttributeDirectory, 0u);
    EXPECT_NE(attributes & fs::kAttributeArchive, 0u);
}

TEST_F(FileSystemTest, NamesAreFoundInAnyCase) {
    std::uint32_t attributes = 0;
    ASSERT_EQ(fs::getFileAttributes(at("MEDIA\\Sub\\INNER.TXT").c_str(), attributes), 0u);
    EXPECT_EQ(attributes & fs::kAttributeDirectory, 0u);
    ASSERT_EQ(fs::getFileAttributes(at("Media\\ÜNÏCODE É.WAV").c_str(), attributes), 0u);
    ASSERT_EQ(fs::getFileAttributes(at("media\\SUB\\").c_str(), attributes), 0u);
    EXPECT_NE(attributes & fs::kAttributeDirectory, 0u);
    EXPECT_EQ(listNames(at("MEDIA\\SUB\\*")), ".|..|inner.txt");
    EXPECT_EQ(fs::getFileAttributes(at("MEDIA\\SUB\\INNER.TXT2").c_str(), attributes),
              zav::kErrorFileNotFound);
    EXPECT_EQ(fs::getFileAttributes(at("MEDIA\\SUBB\\INNER.TXT").c_str(), attributes),
              zav::kErrorPathNotFound);
}

TEST_F(FileSystemTest, NameDirectlyBelowTheDrivesRootIsFoundInAnyCase) {
    // The tree lies below a directory of drive Z:'s root (/ here and under wine): that name in upper case.
    fs::Text16 path = at("media\\sub");
    ASSERT_GT(path.size(), 3u);
    ASSERT_EQ(path[2], '\\');
    bool changed = false;
    for (std::size_t i = 3; i < path.size() && path[i] != '\\'; ++i) {
        if (path[i] >= 'a' && path[i] <= 'z') {
            path[i] = static_cast<unsigned short>(path[i] - 0x20);
            changed = true;
        }
    }
    ASSERT_TRUE(changed) << utf8(path);
    EXPECT_TRUE(fs::pathIsDirectory(path.c_str())) << utf8(path);
    EXPECT_EQ(listNames(path + utf16("\\*")), ".|..|inner.txt");
}

TEST_F(FileSystemTest, NameThereAsSpelledIsThatEntryInADirectoryFoundInAnotherCase) {
    const std::filesystem::path lower = _tree.makeFile("media/sub/a.txt", "one");
    TempTree::setLastWriteTime(lower, kWinter);
    // On Windows making A.TXT opens a.txt: the directory then holds one file, of the later date.
    TempTree::setLastWriteTime(_tree.makeFile("media/sub/A.TXT", "two"), kSummer);
    const std::uint64_t lowerTicks = kExpected.namesDifferingInCaseCoexist ? kWinterTicks : kSummerTicks;
    const struct {
        const char* path;
        std::uint64_t ticks;
    } cases[] = {
        {"MEDIA\\SUB\\a.txt", lowerTicks}, {"Media\\sub\\A.TXT", kSummerTicks},
        {"media\\Sub\\a.txt", lowerTicks}, {"media\\sub\\a.txt", lowerTicks},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        fs::FileAttributeData data;
        ASSERT_EQ(fs::getFileAttributesEx(at(row.path).c_str(), data), 0u);
        EXPECT_EQ(data.lastWriteTime.ticks, row.ticks);
    }
}

TEST_F(FileSystemTest, FailuresGiveTheWin32ErrorNumber) {
    enum Call { Attributes, Search, Volume };
    const struct {
        Call call;
        fs::Text16 path;
        std::uint32_t error;
    } cases[] = {
        {Search, at("media\\missing\\*"), zav::kErrorPathNotFound},
        {Search, at("media\\nothing*"), zav::kErrorFileNotFound},
        {Search, at("media\\"), zav::kErrorFileNotFound}, // an empty pattern matches nothing
        {Search, at("file.txt\\*"), kExpected.searchThroughFile},
        {Search, at("file.txt\\x\\*"), zav::kErrorPathNotFound},
        {Search, utf16("Q:\\*"), zav::kErrorPathNotFound},
        {Search, utf16("\\\\no-such-server\\share\\*"), kExpected.uncSearch},
        {Attributes, at("media\\missing"), zav::kErrorFileNotFound},
        {Attributes, at("media\\missing\\x"), zav::kErrorPathNotFound},
        {Attributes, at("file.txt\\x"), zav::kErrorPathNotFound},
        {Attributes, at("file.txt\\"), zav::kErrorPathNotFound},
        {Attributes, utf16(""), zav::kErrorPathNotFound},
        {Attributes, at("media\\" + std::string(300, 'n')), kExpected.nameTooLong},
        {Attributes, utf16("Q:\\x"), kExpected.attributesOnMissingDrive},
        {Attributes, utf16("\\\\no-such-server\\share\\x"), kExpected.uncAttributes},
        {Volume, utf16(""), zav::kErrorPathNotFound},
        {Volume, utf16("Q:\\"), zav::kErrorPathNotFound},
        {Volume, at("media\\"), zav::kErrorDirNotRoot},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8(row.path));
        std::uint32_t attributes = 0xABCD;
        fs::FileAttributeData data;
        data.fileSize = 77;
        fs::FindHandle handle;
        fs::FindData found;
        found.fileName = utf16("kept");
        fs::VolumeInfo volume;
        volume.serialNumber = 77;
        switch (row.call) {
        case Attributes:
            EXPECT_EQ(fs::getFileAttributes(row.path.c_str(), attributes), row.error);
            EXPECT_EQ(fs::getFileAttributesEx(row.path.c_str(), data), row.error);
            break;
        case Search:
            EXPECT_EQ(fs::findFirstFile(row.path.c_str(), handle, found), row.error);
            break;
        case Volume:
            EXPECT_EQ(fs::getVolumeInformation(row.path.c_str(), volume), row.error);
            break;
        }
        EXPECT_EQ(attributes, 0xABCDu);
        EXPECT_EQ(data.fileSize, 77u);
        EXPECT_FALSE(handle.isOpen());
        EXPECT_EQ(utf8(found.fileName), "kept");
        EXPECT_EQ(volume.serialNumber, 77u);
    }
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs::getFileAttributes(nullptr, attributes), zav::kErrorInvalidParameter);
    EXPECT_EQ(fs::getDriveType(utf16("Q:\\").c_str()), fs::kDriveNoRootDir);
}

TEST_F(FileSystemTest, CurrentDirectoryIsReportedInTheWindowsForm) {
    // On POSIX the longest mapping that holds the directory names it: T: (the tree) over Z: (/).
    const ScopedEnvironment t("ZAV_DRIVE_T", _tree.root().string().c_str());
    {
        const ScopedCurrentDirectory inSub(_tree.path("media/sub"));
        fs::Text16 current;
        ASSERT_EQ(fs::getCurrentDirectory(current), 0u);
        EXPECT_EQ(utf8(current), kExpected.drivesConfigurable ? "T:\\media\\sub" : utf8(at("media\\sub")));
        // A relative path is found from there.
        EXPECT_EQ(listNames(utf16("*.txt")), "inner.txt");
        EXPECT_EQ(listNames(utf16("..\\*.tar")), "archive.tar");
    }
    {
        const ScopedCurrentDirectory atRoot(_tree.root());
        fs::Text16 current;
        ASSERT_EQ(fs::getCurrentDirectory(current), 0u);
        EXPECT_EQ(utf8(current), kExpected.drivesConfigurable ? "T:\\" : utf8(at("")));
        // A path that begins with a backslash is on the current directory's drive.
        std::uint32_t attributes = 0;
        const fs::Text16 onDrive =
            kExpected.drivesConfigurable ? utf16("\\media\\sub") : at("media\\sub").substr(2);
        ASSERT_EQ(fs::getFileAttributes(onDrive.c_str(), attributes), 0u);
        EXPECT_NE(attributes & fs::kAttributeDirectory, 0u);
    }
}

TEST_F(FileSystemTest, DirectoryFortyLevelsDeepIsReachedWhole) {
    std::string relative = "deep";
    for (int level = 1; level < 40; ++level) {
        relative += "/level-" + std::to_string(100 + level).substr(1);
    }
    _tree.makeDirectory(relative);
    _tree.makeFile(relative + "/bottom.txt", "x");
    const fs::Text16 deep = at(relative);
    ASSERT_GT(deep.size(), 260u);

    std::uint32_t attributes = 0;
    ASSERT_EQ(fs::getFileAttributes(deep.c_str(), attributes), 0u);
    EXPECT_NE(attributes & fs::kAttributeDirectory, 0u);
    EXPECT_EQ(listNames(deep + utf16("\\*.txt")), "bottom.txt");

    const ScopedCurrentDirectory inDeep(_tree.path(relative));
    fs::Text16 current;
    ASSERT_EQ(fs::getCurrentDirectory(current), 0u);
    EXPECT_EQ(utf8(current), utf8(deep)) << "no 260-unit limit";
}

TEST_F(FileSystemTest, NameThatIsNotUnicodeIsListedAndFoundByItsListedName) {
    // On POSIX a name with bytes that are not UTF-8; on Windows a name with the unpaired surrogates that
    // stand for those bytes. Either way the listed name is U+DCFF U+DCFE and leads back to the file.
    const fs::Text16 expectedName = {'t', 'a', 'k', 'e', 0xDCFF, 0xDCFE, '.', 'w', 'a', 'v'};
    bool made = false;
    if (fs::currentSystem() == fs::System::Posix) {
        made = TempTree::makeFileAt(_tree.path("media/sub") / std::string("take\xFF\xFE.wav"), "12345678");
    } else {
        std::wstring name;
        for (unsigned short unit : expectedName) {
            name.push_back(static_cast<wchar_t>(unit));
        }
        made = TempTree::makeFileAt(_tree.path("media/sub") / name, "12345678");
    }
    ASSERT_EQ(made, kExpected.namesThatAreNotUnicode);
    if (!made) {
        EXPECT_EQ(listNames(at("media\\sub\\*.wav")), "error 2");
        return;
    }
    fs::FindHandle handle;
    fs::FindData found;
    ASSERT_EQ(fs::findFirstFile(at("media\\sub\\*.wav").c_str(), handle, found), 0u);
    EXPECT_EQ(found.fileName, expectedName);
    fs::FileAttributeData data;
    ASSERT_EQ(fs::getFileAttributesEx((at("media\\sub\\") + found.fileName).c_str(), data), 0u);
    EXPECT_EQ(data.fileSize, 8u);
}

TEST_F(FileSystemTest, LastWriteTimesAndTheirLocalTimeInSummerAndWinter) {
    const ScopedEnvironment zone("TZ", kExpected.offsetOfTheInstant ? kDaylightZone : std::getenv("TZ"));
    const struct {
        const char* name;
        std::int64_t unixSeconds;
        std::uint64_t ticks;
        std::int64_t offsetAtInstant; // in kDaylightZone
    } cases[] = {
        {"media/summer.wav", kSummer, kSummerTicks, 7200},
        {"media/winter.wav", kWinter, kWinterTicks, 3600},
    };
    // The offset Win32 applies: the one in force now, as the C runtime sees the same zone.
    const std::time_t now = std::time(nullptr);
    std::tm localNow = *std::localtime(&now);
    std::tm utcNow = *std::gmtime(&now);
    const auto secondsOf = [](const std::tm& fields) {
        fs::SystemTime system;
        system.year = static_cast<std::uint16_t>(fields.tm_year + 1900);
        system.month = static_cast<std::uint16_t>(fields.tm_mon + 1);
        system.day = static_cast<std::uint16_t>(fields.tm_mday);
        system.hour = static_cast<std::uint16_t>(fields.tm_hour);
        system.minute = static_cast<std::uint16_t>(fields.tm_min);
        system.second = static_cast<std::uint16_t>(fields.tm_sec);
        fs::FileTime time;
        fs::joinSystemTime(system, time);
        return static_cast<std::int64_t>(time.ticks / fs::kTicksPerSecond);
    };
    const std::int64_t offsetNow = secondsOf(localNow) - secondsOf(utcNow);

    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempTree::setLastWriteTime(_tree.makeFile(row.name, "x"), row.unixSeconds);
        fs::FileAttributeData data;
        ASSERT_EQ(fs::getFileAttributesEx(at(row.name).c_str(), data), 0u);
        EXPECT_EQ(data.lastWriteTime.ticks, row.ticks);

        fs::FileTime local;
        ASSERT_EQ(fs::fileTimeToLocalFileTime(data.lastWriteTime, local), 0u);
        const std::int64_t offset = kExpected.offsetOfTheInstant ? row.offsetAtInstant : offsetNow;
        EXPECT_EQ(static_cast<std::int64_t>(local.ticks - data.lastWriteTime.ticks),
                  offset * static_cast<std::int64_t>(fs::kTicksPerSecond));

        fs::SystemTime fields;
        ASSERT_EQ(fs::fileTimeToSystemTime(local, fields), 0u);
        EXPECT_EQ(fields.year, 2021);
        EXPECT_EQ(fields.day, 15);
        EXPECT_EQ(fields.hour * 3600 + fields.minute * 60 + fields.second, 12 * 3600 + offset);
    }
}

TEST_F(FileSystemTest, VolumeLabelSerialAndDriveType) {
    if (!kExpected.drivesConfigurable) {
        // Windows: the system's own C:. (Wine 8 gives a drive without a device no label and the serial
        // number 'C' << 24.)
        fs::VolumeInfo info;
        ASSERT_EQ(fs::getVolumeInformation(utf16("C:\\").c_str(), info), 0u);
        if (fs::currentSystem() == fs::System::Wine) {
            EXPECT_EQ(info.serialNumber, 0x43000000u);
        }
        EXPECT_EQ(fs::getDriveType(utf16("C:\\").c_str()), fs::kDriveFixed);
        EXPECT_EQ(fs::getDriveType(utf16("c:").c_str()), fs::kDriveFixed);
        EXPECT_EQ(fs::getDriveType(nullptr), fs::getDriveType(at("").substr(0, 3).c_str()));
        return;
    }
    // POSIX: the drive's label and serial files win over what the system knows of its file system.
    _tree.makeFile(".zavlabel", "Médias\n");
    _tree.makeFile(".zavserial", "1234-ABCD\n");
    const ScopedEnvironment t("ZAV_DRIVE_T", _tree.root().string().c_str());
    for (const char* root : {"T:\\", "t:/", "T:"}) {
        SCOPED_TRACE(root);
        fs::VolumeInfo info;
        ASSERT_EQ(fs::getVolumeInformation(utf16(root).c_str(), info), 0u);
        EXPECT_EQ(utf8(info.label), "Médias");
        EXPECT_EQ(info.serialNumber, 0x1234ABCDu);
    }
    // Label and serial files are used only as small regular files: a FIFO, a device or a huge file is read
    // without blocking and no further than a label or a serial number can be.
    fs::VolumeInfo withoutFiles;
    {
        const TempTree bare;
        const ScopedEnvironment u("ZAV_DRIVE_U", bare.root().string().c_str());
        ASSERT_EQ(fs::getVolumeInformation(utf16("U:\\").c_str(), withoutFiles), 0u);
        ASSERT_TRUE(makeFifo(bare.path(".zavlabel")));
        ASSERT_TRUE(makeFifo(bare.path(".zavserial")));
        fs::VolumeInfo info;
        ASSERT_EQ(fs::getVolumeInformation(utf16("U:\\").c_str(), info), 0u) << "FIFOs";
        EXPECT_EQ(info.label, withoutFiles.label);
        EXPECT_EQ(info.serialNumber, withoutFiles.serialNumber);
        std::filesystem::remove(bare.path(".zavlabel"));
        std::filesystem::remove(bare.path(".zavserial"));
        std::filesystem::create_symlink("/dev/zero", bare.path(".zavlabel"));
        std::filesystem::create_symlink("/dev/zero", bare.path(".zavserial"));
        ASSERT_EQ(fs::getVolumeInformation(utf16("U:\\").c_str(), info), 0u) << "links to /dev/zero";
        EXPECT_EQ(info.label, withoutFiles.label);
        EXPECT_EQ(info.serialNumber, withoutFiles.serialNumber);
        std::filesystem::remove(bare.path(".zavlabel"));
        std::filesystem::remove(bare.path(".zavserial"));
        // Huge (sparse) files: the label is cut to 32 characters, a serial line past its bound is none.
        bare.makeFile(".zavlabel", "Huge " + std::string(100, 'x'));
        bare.makeFile(".zavserial", std::string(100, 'A'));
        std::filesystem::resize_file(bare.path(".zavlabel"), 200u << 20);
        std::filesystem::resize_file(bare.path(".zavserial"), 200u << 20);
        ASSERT_EQ(fs::getVolumeInformation(utf16("U:\\").c_str(), info), 0u) << "huge files";
        EXPECT_EQ(utf8(info.label), "Huge " + std::string(27, 'x'));
        EXPECT_EQ(info.serialNumber, withoutFiles.serialNumber);
        bare.makeFile(".zavserial", "1234-ABCD\n" + std::string(100, '0'));
        std::filesystem::resize_file(bare.path(".zavserial"), 200u << 20);
        ASSERT_EQ(fs::getVolumeInformation(utf16("U:\\").c_str(), info), 0u);
        EXPECT_EQ(info.serialNumber, 0x1234ABCDu) << "a serial line that ends within its bound";
    }

    // The kind comes from the mount table: /dev/shm is a RAM file system, /proc a local one.
    const ScopedEnvironment s("ZAV_DRIVE_S", "/dev/shm");
    const ScopedEnvironment p("ZAV_DRIVE_P", "/proc");
    EXPECT_EQ(fs::getDriveType(utf16("S:\\").c_str()), fs::kDriveRamdisk);
    EXPECT_EQ(fs::getDriveType(utf16("P:\\").c_str()), fs::kDriveFixed);
    EXPECT_EQ(fs::getDriveType(utf16("T:\\media").c_str()), fs::kDriveNoRootDir) << "not a root";
    const std::uint32_t treeType = fs::getDriveType(utf16("T:\\").c_str());
    EXPECT_NE(treeType, fs::kDriveNoRootDir);

    // A drive whose directory is missing has no medium: not ready, but its kind is known.
    const ScopedEnvironment r("ZAV_DRIVE_R", _tree.path("no-medium").string().c_str());
    fs::VolumeInfo info;
    EXPECT_EQ(fs::getVolumeInformation(utf16("R:\\").c_str(), info), zav::kErrorNotReady);
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs::getFileAttributes(utf16("R:\\clip.wav").c_str(), attributes), zav::kErrorNotReady);
    fs::FindHandle handle;
    fs::FindData found;
    EXPECT_EQ(fs::findFirstFile(utf16("R:\\*").c_str(), handle, found), zav::kErrorNotReady);
    EXPECT_EQ(fs::getDriveType(utf16("R:\\").c_str()), treeType);
}

} // namespace
