// SPDX-License-Identifier: Apache-2.0
// VerbatimAndDevicePathsTest: paths after \\?\ taken as they stand and reaching past the system's path
// limit, and the DOS device names, which name no file in any directory.
#include "TempTree.h"

#include "platform/ZAVFileSystem.h"
#include "platform/ZAVWindowsPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = UTIL::fs;
using zavtest::TempTree;
using zavtest::utf16;
using zavtest::utf8;

TEST(VerbatimAndDevicePathsTest, VerbatimPathsAreTakenAsTheyStand) {
    const fs::Text16 current = utf16("C:\\cwd");
    const struct {
        const char* path;
        std::uint32_t error;
        std::vector<std::string> components;
        bool trailing;
    } cases[] = {
        {"\\\\?\\C:\\probe\\noext.", zav::kErrorSuccess, {"probe", "noext."}, false}, // not trimmed
        {"\\\\?\\C:\\probe\\noext. ", zav::kErrorSuccess, {"probe", "noext. "}, false},
        {"\\\\?\\C:\\probe\\a.\\b", zav::kErrorSuccess, {"probe", "a.", "b"}, false},
        {"\\\\?\\C:\\probe\\", zav::kErrorSuccess, {"probe"}, true},
        {"\\\\?\\C:\\", zav::kErrorSuccess, {}, false},
        {"\\\\?\\c:\\NUL", zav::kErrorSuccess, {"NUL"}, false}, // no device after \\?\ .
        {"\\\\?\\C:\\probe\\.\\noext", zav::kErrorInvalidName, {}, false},
        {"\\\\?\\C:\\probe\\..\\noext", zav::kErrorInvalidName, {}, false},
        {"\\\\?\\C:\\probe\\\\noext", zav::kErrorInvalidName, {}, false},
        {"\\\\?\\C:/probe/noext", zav::kErrorInvalidName, {}, false}, // a slash does not separate
        {"\\\\?\\C:\\a:b", zav::kErrorInvalidName, {}, false},
        {"\\\\?\\C:probe", zav::kErrorInvalidName, {}, false},
        {"\\\\.\\C:\\probe\\noext.", zav::kErrorSuccess, {"probe", "noext"}, false}, // \\.\ is trimmed
        {"C:\\probe\\noext.", zav::kErrorSuccess, {"probe", "noext"}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        zav::WindowsPath resolved;
        ASSERT_EQ(zav::resolveWindowsPath(utf16(row.path), current, resolved), row.error);
        if (row.error != zav::kErrorSuccess) {
            continue;
        }
        EXPECT_EQ(resolved.drive, 'C');
        std::vector<std::string> components;
        for (const fs::Text16& component : resolved.components) {
            components.push_back(utf8(component));
        }
        EXPECT_EQ(components, row.components);
        EXPECT_EQ(resolved.trailingSeparator, row.trailing);
        EXPECT_FALSE(resolved.device);
    }
}

TEST(VerbatimAndDevicePathsTest, VerbatimPathsReachTheWindowsLimit) {
    fs::Text16 path = utf16("\\\\?\\C:");
    while (path.size() + 2 <= zav::kMaxVerbatimPath) {
        path += utf16("\\a");
    }
    zav::WindowsPath resolved;
    EXPECT_EQ(zav::resolveWindowsPath(path, utf16("C:\\"), resolved), zav::kErrorSuccess);
    path += utf16("\\a");
    EXPECT_EQ(zav::resolveWindowsPath(path, utf16("C:\\"), resolved), zav::kErrorFilenameTooLong);
}

TEST(VerbatimAndDevicePathsTest, DeviceNamesAreKnownWhateverFollowsThem) {
    const struct {
        const char* name;
        bool device;
    } cases[] = {
        {"CON", true},      {"con", true},     {"PRN", true},         {"AUX", true},       {"NUL", true},
        {"nul.txt", true},  {"Nul.tar.gz", true}, {"nul .txt", true}, {"NUL  ", true},     {"COM1", true},
        {"com9.wav", true}, {"LPT1", true},    {"lpt9.x", true},      {"COM0", false},     {"LPT0", false},
        {"COM10", false},   {"NULL", false},   {"CONSOLE", false},    {"xNUL", false},     {"NU", false},
        {".nul", false},    {"", false},       {"n\xC3\xBCl", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zav::isDosDeviceName(utf16(row.name)), row.device);
    }
    zav::WindowsPath resolved;
    ASSERT_EQ(zav::resolveWindowsPath(utf16("C:\\any\\dir\\nul.txt"), utf16("C:\\"), resolved),
              zav::kErrorSuccess);
    EXPECT_TRUE(resolved.device);
    ASSERT_EQ(zav::resolveWindowsPath(utf16("C:\\any\\nul\\x"), utf16("C:\\"), resolved), zav::kErrorSuccess);
    EXPECT_FALSE(resolved.device);
    ASSERT_EQ(zav::resolveWindowsPath(utf16("C:\\any\\NUL."), utf16("C:\\"), resolved), zav::kErrorSuccess);
    EXPECT_TRUE(resolved.device);
}

// Where wine's answers differ from those this layer gives (and Windows gives, as far as recorded):
//   GetFileAttributesExW on COM1 or on a device name with two extensions (aux.tar.gz): wine 87, here 66
//     (66 is wine's answer for the other device names);
//   a slash after \\?\ (\\?\C:/dir/file): wine 66 from GetFileAttributesW, here 123 (FindFirstFileW: both 123);
//   CONIN$ and CONOUT$: devices for wine, files here.
//   a path after \\?\ longer than 32,767 units: wine 161 (ERROR_BAD_PATHNAME) or 66, as the path's text
//     varies, here 206.
bool verbatimTooLong(std::uint32_t error) {
    if (fs::currentSystem() == fs::System::Wine) {
        return error == 161 || error == zav::kErrorBadDevType;
    }
    return error == zav::kErrorFilenameTooLong;
}
struct LayerCase {
    const char* path; ///< below the tree, in the Windows form; "\\\\?\\" is put before the tree's path
    std::uint32_t error;
    std::uint32_t attributes;
};

class VerbatimAndDevicePathsLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("probe");
        tree.makeFile("probe/noext");
    }
    fs::Text16 pathOf(const std::string& text) const {
        const std::string verbatim = "\\\\?\\";
        if (text.compare(0, verbatim.size(), verbatim) == 0) {
            return utf16(verbatim) + tree.windowsPath() + utf16(text.substr(verbatim.size()));
        }
        return tree.windowsPath() + utf16(text);
    }
    TempTree tree;
};

TEST_F(VerbatimAndDevicePathsLayerTest, AttributesOfVerbatimPathsAndDevices) {
    const LayerCase cases[] = {
        {"\\\\?\\\\probe\\noext", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\\\?\\\\probe\\NOEXT", zav::kErrorSuccess, fs::kAttributeArchive}, // still in any case
        {"\\\\?\\\\probe\\noext.", zav::kErrorFileNotFound, 0},
        {"\\\\?\\\\probe\\noext ", zav::kErrorFileNotFound, 0},
        {"\\\\?\\\\probe\\.\\noext", zav::kErrorInvalidName, 0},
        {"\\\\?\\\\probe\\..\\probe\\noext", zav::kErrorInvalidName, 0},
        {"\\\\?\\\\probe\\\\noext", zav::kErrorInvalidName, 0},
        {"\\\\?\\\\probe", zav::kErrorSuccess, fs::kAttributeDirectory},
        {"\\\\?\\\\probe\\", zav::kErrorSuccess, fs::kAttributeDirectory},
        {"\\\\?\\\\probe\\NUL", zav::kErrorFileNotFound, 0}, // no device after \\?\ .
        {"\\probe\\noext.", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\NUL", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\nul.txt", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\nul .txt", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\CON", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\COM1", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\LPT9.wav", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\aux.tar.gz", zav::kErrorSuccess, fs::kAttributeArchive},
        {"\\probe\\COM0", zav::kErrorFileNotFound, 0},
        {"\\missing\\NUL", zav::kErrorPathNotFound, 0}, // the directory must exist
        {"\\probe\\NUL\\x", zav::kErrorPathNotFound, 0},
    };
    for (const LayerCase& row : cases) {
        SCOPED_TRACE(row.path);
        const fs::Text16 path = pathOf(row.path);
        std::uint32_t attributes = 0;
        ASSERT_EQ(fs::getFileAttributes(path.c_str(), attributes), row.error);
        if (row.error == zav::kErrorSuccess) {
            EXPECT_EQ(attributes, row.attributes);
        }
    }
    // A device has no times or size.
    for (const char* device : {"\\probe\\NUL", "\\probe\\nul.txt", "\\probe\\CON", "\\probe\\LPT9.wav"}) {
        SCOPED_TRACE(device);
        fs::FileAttributeData data;
        EXPECT_EQ(fs::getFileAttributesEx(pathOf(device).c_str(), data), zav::kErrorBadDevType);
    }
}

// A file named like a device, which only the native build can make, is reached after \\?\ alone.
TEST_F(VerbatimAndDevicePathsLayerTest, AFileNamedLikeADeviceIsReachedOnlyVerbatim) {
    const bool made = fs::currentSystem() == fs::System::Posix && TempTree::makeFileAt(tree.path("probe/nul.txt"), "x");
    std::uint32_t attributes = 0;
    ASSERT_EQ(fs::getFileAttributes(pathOf("\\probe\\nul.txt").c_str(), attributes), zav::kErrorSuccess);
    EXPECT_EQ(attributes, fs::kAttributeArchive);
    fs::FileAttributeData data;
    EXPECT_EQ(fs::getFileAttributesEx(pathOf("\\probe\\nul.txt").c_str(), data), zav::kErrorBadDevType);
    EXPECT_EQ(fs::getFileAttributesEx(pathOf("\\\\?\\\\probe\\nul.txt").c_str(), data),
              made ? zav::kErrorSuccess : zav::kErrorFileNotFound);
}

// A tree deeper than the system's path limit, reached through \\?\ (natively by walking its directories).
// The one difference of the builds here: the Windows build's test cannot make such a tree (the C runtime
// under wine refuses the directories), so there only the verbatim limit is checked.
TEST_F(VerbatimAndDevicePathsLayerTest, VerbatimPathsReachPastTheSystemsLimit) {
    fs::Text16 tooLong = utf16("\\\\?\\") + tree.windowsPath("probe");
    while (tooLong.size() <= zav::kMaxVerbatimPath) {
        tooLong += utf16("\\x");
    }
    std::uint32_t attributes = 0;
    const std::uint32_t tooLongError = fs::getFileAttributes(tooLong.c_str(), attributes);
    EXPECT_TRUE(verbatimTooLong(tooLongError)) << tooLongError;
    if (fs::currentSystem() != fs::System::Posix) {
        return;
    }
    const std::string level(200, 'd');
    std::filesystem::path native = tree.path("probe");
    fs::Text16 windows = utf16("\\\\?\\") + tree.windowsPath("probe");
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(native);
    for (int i = 0; i < 24; ++i) { // about 4,800 bytes below the tree
        std::filesystem::create_directory(level);
        std::filesystem::current_path(level);
        windows += utf16("\\" + level);
    }
    TempTree::makeFileAt("Clip.wav", "media");
    std::filesystem::current_path(previous);
    ASSERT_GT(windows.size(), 4096u);

    EXPECT_EQ(fs::getFileAttributes((windows + utf16("\\Clip.wav")).c_str(), attributes), zav::kErrorSuccess);
    EXPECT_EQ(attributes, fs::kAttributeArchive);
    EXPECT_EQ(fs::getFileAttributes((windows + utf16("\\CLIP.WAV")).c_str(), attributes), zav::kErrorSuccess);
    EXPECT_EQ(fs::getFileAttributes((windows + utf16("\\missing")).c_str(), attributes),
              zav::kErrorFileNotFound);
    EXPECT_EQ(fs::getFileAttributes((windows + utf16("\\missing\\x")).c_str(), attributes),
              zav::kErrorPathNotFound);
    EXPECT_EQ(fs::getFileAttributes(windows.c_str(), attributes), zav::kErrorSuccess);
    EXPECT_EQ(attributes, fs::kAttributeDirectory);

    fs::FindHandle handle;
    fs::FindData data;
    ASSERT_EQ(fs::findFirstFile((windows + utf16("\\*.WAV")).c_str(), handle, data), zav::kErrorSuccess);
    EXPECT_EQ(utf8(data.fileName), "Clip.wav");
    handle.reset();

    // An ordinary path of that length still meets the system's limit.
    fs::Text16 ordinary = windows.substr(4) + utf16("\\Clip.wav");
    EXPECT_EQ(fs::getFileAttributes(ordinary.c_str(), attributes), zav::kErrorFilenameTooLong);
}

} // namespace
