// SPDX-License-Identifier: Apache-2.0
// DriveMappingTest: one table of Windows paths, each placed by the three users of the drive mapping (the
// library's file-system layer, the host's log sink, the tool's path conversion), which must land on the
// same file; and the native-to-Windows form the tool gives.
#include "HostStringSupport.h"
#include "Platform.h"
#include "TempTree.h"
#include "ZAVTestSupport.h"
#include "platform/ZAVFileSystem.h"

#include "ZAVDriveMapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = UTIL::fs;
using hoststring::HostStringFixture;
using hoststring::StringPtr;

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tree: drive/ is a drive's directory, drive/cur/ the current directory.
class DriveMappingTest : public HostStringFixture {
protected:
    void SetUp() override {
        HostStringFixture::SetUp();
        _tree.makeDirectory("drive/cur/dir");
        _tree.makeDirectory("drive/dir");
        // What differs between the systems, in one place: natively the drive is M:, mapped to drive/; on
        // Windows (and under wine) it is the real drive that holds the tree, and drive/ one of its
        // directories.
        _posix = fs::currentSystem() == fs::System::Posix;
        if (_posix) {
            _drive.emplace("ZAV_DRIVE_M", _tree.path("drive").u8string().c_str());
            _root = "M:\\";
        } else {
            _root = zavtest::utf8(_tree.windowsPath("drive")) + "\\";
        }
        _letter = _root.substr(0, 1);
        _current.emplace(_tree.path("drive/cur"));

        IQRXComponentFactory* factory = nullptr;
        ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
        const std::int32_t created =
            factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&_sink));
        factory->Release();
        ASSERT_EQ(created, 0);
    }
    void TearDown() override {
        if (_sink != nullptr) {
            _sink->Shutdown();
            _sink->Release();
        }
        _current.reset();
        HostStringFixture::TearDown();
    }

    /// `pattern` with {R} the drive's directory in the Windows form, {P} the same without its drive (\x) and
    /// {D} its letter.
    std::string spelled(const char* pattern) const {
        std::string text = pattern;
        for (std::size_t at = text.find("{R}"); at != std::string::npos; at = text.find("{R}")) {
            text.replace(at, 3, _root);
        }
        for (std::size_t at = text.find("{P}"); at != std::string::npos; at = text.find("{P}")) {
            text.replace(at, 3, _root.substr(2));
        }
        for (std::size_t at = text.find("{D}"); at != std::string::npos; at = text.find("{D}")) {
            text.replace(at, 3, _letter);
        }
        return text;
    }
    std::int32_t setLogFile(const std::string& path) {
        const StringPtr text = make(path);
        return _sink->SetLogFile(text.get());
    }

    zavtest::TempTree _tree;
    std::optional<zavtest::ScopedEnvironment> _drive;
    std::optional<zavtest::ScopedCurrentDirectory> _current;
    bool _posix = true;
    std::string _root;
    std::string _letter;
    IQRXLogger* _sink = nullptr;
};

TEST_F(DriveMappingTest, LibrarySinkAndToolPlaceEveryPathOnTheSameFile) {
    const struct {
        const char* path;   // the Windows form, to the library and the sink
        const char* native; // below drive/, the tool's native form (null: the tool is given `path`)
        const char* file;   // where all three land, below drive/; null: nowhere
    } cases[] = {
        {"{R}dir\\plain.log", "dir/plain.log", "dir/plain.log"},
        {"{R}DIR\\Case.log", "DIR/Case.log", "dir/Case.log"}, // an existing name in any case
        {"{R}dir\\missing\\..\\dots.log", "dir/missing/../dots.log", "dir/dots.log"}, // ".." on the text
        {"{R}.\\dir\\.\\dot.log", "./dir/./dot.log", "dir/dot.log"},
        {"{R}dir//\\runs.log", "dir///runs.log", "dir/runs.log"},
        {"{R}dir\\trimmed.log. ", "dir/trimmed.log", "dir/trimmed.log"}, // Windows trims the last name
        {"{D}:onDrive.log", nullptr, "cur/onDrive.log"}, // C:name: the current directory of that drive
        {"relative.log", nullptr, "cur/relative.log"},   // on the current directory
        {"dir\\..\\..\\dir\\up.log", nullptr, "dir/up.log"},
        {"{P}dir\\..\\cur\\rooted.log", nullptr, "cur/rooted.log"}, // \x: on the current directory's drive
        {"{R}dir\\bad|name.log", nullptr, nullptr},                 // a character Windows refuses in names
        {"Q:\\unmapped.log", nullptr, nullptr},                     // no drive Q:
    };
    std::size_t index = 0;
    for (const auto& row : cases) {
        const std::string path = spelled(row.path);
        SCOPED_TRACE(path);
        ++index;
        if (row.file == nullptr) {
            std::uint32_t attributes = 0;
            EXPECT_NE(fs::getFileAttributes(zavtest::utf16(path).c_str(), attributes), zav::kErrorSuccess);
            EXPECT_LT(setLogFile(path), 0);
            continue;
        }
        // The file is made with a size of its own: the library and the tool's path must find it.
        const std::string content(index, 'x');
        const std::filesystem::path file = _tree.makeFile(std::string("drive/") + row.file, content);
        fs::FileAttributeData data;
        ASSERT_EQ(fs::getFileAttributesEx(zavtest::utf16(path).c_str(), data), zav::kErrorSuccess)
            << "library";
        EXPECT_EQ(data.fileSize, index) << "library";

        const std::string native =
            row.native == nullptr ? path : _tree.path(std::string("drive/") + row.native).u8string();
        const std::string toolPath = zavutil::toLibraryPath(native);
        ASSERT_EQ(fs::getFileAttributesEx(zavtest::utf16(toolPath).c_str(), data), zav::kErrorSuccess)
            << "tool: " << toolPath;
        EXPECT_EQ(data.fileSize, index) << "tool: " << toolPath;

        // The sink appends its line to that file.
        ASSERT_EQ(setLogFile(path), 0) << "sink";
        EXPECT_EQ(_sink->Log(kDebugLevelInfo, zavtest::u8("m"), zavtest::u8("%s"), zavtest::u8(row.file)), 0);
        const std::string written = readAll(file);
        EXPECT_EQ(written.rfind(content, 0), 0u) << "sink: " << written;
        EXPECT_NE(written.find(std::string("m: ") + row.file), std::string::npos) << "sink: " << written;
    }
}

// Of names equal in any case, each user takes the first in ordinal order of the Windows forms: VARIANT
// before Variant before variant. Natively the three are files of their own; on Windows (and under wine)
// they are one file, which the last writing fills.
TEST_F(DriveMappingTest, OfNamesEqualInAnyCaseEveryUserTakesTheFirstInOrdinalOrder) {
    for (const auto& [name, content] : {std::pair<const char*, const char*>{"Variant.log", "1"},
                                        {"VARIANT.log", "22"},
                                        {"variant.log", "333"}}) {
        _tree.makeFile(std::string("drive/dir/") + name, content);
    }
    const std::string expected = _posix ? "drive/dir/VARIANT.log" : "drive/dir/Variant.log";
    const std::uint64_t size = _posix ? 2 : 3;
    const std::string path = spelled("{R}dir\\vArIaNt.log");
    fs::FileAttributeData data;
    ASSERT_EQ(fs::getFileAttributesEx(zavtest::utf16(path).c_str(), data), zav::kErrorSuccess) << "library";
    EXPECT_EQ(data.fileSize, size) << "library";
    const std::string toolPath = zavutil::toLibraryPath(_tree.path("drive/dir/vArIaNt.log").u8string());
    ASSERT_EQ(fs::getFileAttributesEx(zavtest::utf16(toolPath).c_str(), data), zav::kErrorSuccess)
        << toolPath;
    EXPECT_EQ(data.fileSize, size) << "tool: " << toolPath;
    ASSERT_EQ(setLogFile(path), 0) << "sink";
    EXPECT_EQ(_sink->Log(kDebugLevelInfo, zavtest::u8("m"), zavtest::u8("variant")), 0);
    EXPECT_NE(readAll(_tree.path(expected)).find("m: variant"), std::string::npos) << "sink";
}

// ".." at a drive's root stays there. Natively the drive is drive/; on Windows the tree is a directory of
// its drive, so ".." leaves drive/ for the tree's root.
TEST_F(DriveMappingTest, DotDotAtTheDriveRootStaysOnTheDrive) {
    const std::string path = spelled("{R}..\\above.log");
    const std::filesystem::path file = _tree.makeFile(_posix ? "drive/above.log" : "above.log", "1234");
    fs::FileAttributeData data;
    ASSERT_EQ(fs::getFileAttributesEx(zavtest::utf16(path).c_str(), data), zav::kErrorSuccess) << path;
    EXPECT_EQ(data.fileSize, 4u);
    ASSERT_EQ(setLogFile(path), 0) << path;
    EXPECT_EQ(_sink->Log(kDebugLevelInfo, zavtest::u8("m"), zavtest::u8("above")), 0);
    EXPECT_NE(readAll(file).find("m: above"), std::string::npos);
}

TEST(DriveMappingNativeTest, NativePathsAreNamedUnderTheLongestMapping) {
    zav::DriveMap map;
    map.directories['Z' - 'A'] = "/";
    map.directories['M' - 'A'] = "/srv/media";
    map.directories['N' - 'A'] = "/srv/media"; // a tie: the earlier letter
    const struct {
        const char* native;
        std::uint32_t error;
        const char* windows;
    } cases[] = {
        {"/srv/media/clips/a.mxf", 0, "M:\\clips\\a.mxf"},
        {"/srv/media", 0, "M:\\"},
        {"/srv/media/", 0, "M:\\"},
        {"/srv/media/clips/", 0, "M:\\clips\\"},
        {"/srv/mediaX/a", 0, "Z:\\srv\\mediaX\\a"},
        {"/srv/media/../a", 0, "Z:\\srv\\a"}, // ".." is applied before the drive is chosen
        {"/srv//media/./clips//a", 0, "M:\\clips\\a"},
        {"/../..", 0, "Z:\\"},
        {"/", 0, "Z:\\"},
        {"/srv/m\xC3\xA9"
         "dia/\xFF",
         0,
         "Z:\\srv\\m\xC3\xA9"
         "dia\\\xFF"}, // bytes kept as they are
        // what a name of the Windows form cannot hold, as a listing gives it: U+F000 + code
        {"/srv/dot./a\\b/x:y?", 0, "Z:\\srv\\dot\xEF\x80\xAE\\a\xEF\x81\x9C" "b\\x\xEF\x80\xBAy\xEF\x80\xBF"},
        {"relative/a", zav::kErrorPathNotFound, nullptr},
        {"", zav::kErrorPathNotFound, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.native);
        std::string windows = "unchanged";
        EXPECT_EQ(zav::windowsPathOfNative(row.native, map, windows), row.error);
        EXPECT_EQ(windows, row.windows != nullptr ? row.windows : "unchanged");
    }
    zav::DriveMap none;
    std::string windows;
    EXPECT_EQ(zav::windowsPathOfNative("/srv", none, windows), zav::kErrorPathNotFound);
}

} // namespace
