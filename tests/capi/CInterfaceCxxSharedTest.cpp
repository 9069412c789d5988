// SPDX-License-Identifier: Apache-2.0
// Tests of the header-only C++ layer over the C interface, across the shared library's boundary as a program
// of another compiler uses it: handles that close themselves, text of any length, failures as exceptions.
#include "QRXHostC.h"
#include "ZAVUtilLibCxx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

/// A fresh directory for one test below ctest's temporary directory.
std::filesystem::path freshDirectory() {
    const char* base = std::getenv("ZAV_TEST_TMP");
    const std::filesystem::path directory =
        std::filesystem::path(base != nullptr ? base : std::filesystem::temp_directory_path().string()) /
        "zavtest" / "CInterfaceCxx" / testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

TEST(CInterfaceCxxTest, VolumesListAndCloseThemselves) {
    const std::filesystem::path tree = freshDirectory();
    std::filesystem::create_directories(tree / "clips");
    std::ofstream(tree / "b.mxf") << "12345";
    std::ofstream(tree / "A.mxf") << "1";
    {
        zavc::Library library((tree / "..").string().c_str());
        zavc::Volume volume(tree.string()); // native on Linux; under wine a path on the current drive
        EXPECT_TRUE(volume.dirExists("CLIPS"));
        const std::vector<zavc::Entry> entries = volume.list();
        ASSERT_EQ(3u, entries.size());
        EXPECT_EQ("A.mxf", entries[0].name);
        EXPECT_EQ("b.mxf", entries[1].name);
        EXPECT_EQ(5u, entries[1].size);
        EXPECT_TRUE(entries[2].isDirectory());
        volume.changeDir("clips");
        EXPECT_EQ(volume.root() + "\\clips\\", volume.fullPath());
        try {
            volume.changeDir("missing");
            ADD_FAILURE() << "a missing directory was entered";
        } catch (const zavc::Error& error) {
            EXPECT_EQ(ZAV_RESULT_DIRNOTFOUND, error.code());
            EXPECT_STREQ("ZAV_E_DIRNOTFOUND", error.what());
        }
        zavc::Volume moved(std::move(volume)); // the handle moves; the source closes nothing
        EXPECT_EQ(0u, moved.list("*.mxf").size());
    }
    EXPECT_EQ(0u, qrx_host_live_objects());
}

TEST(CInterfaceCxxTest, TextOfAnyLengthComesBackWhole) {
    zavc::Library library(freshDirectory().string().c_str());
    const std::string path = "C:\\" + std::string(3000, 'x') + "\\clip 1.mxf";
    const std::string url = zavc::urlFromPath(path);
    EXPECT_EQ("file:///C%3A/" + std::string(3000, 'x') + "/clip%201.mxf", url);
    EXPECT_EQ(path, zavc::pathFromUrl(url));
    EXPECT_EQ("clip 1", zavc::fileNameFromPath(path));
    EXPECT_EQ(17982u, zavc::framesFromLabel("00:10:00;00", 30));
    EXPECT_EQ("00:10:00;00", zavc::timecodeFromFrames(17982, 30, true));
    EXPECT_THROW(zavc::framesFromLabel("00:01:00;00", 30), zavc::Error);
}

} // namespace
