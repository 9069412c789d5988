// SPDX-License-Identifier: Apache-2.0
// Tests of ZAVVolume's directory stack, full path and directory test on a real tree.
#include "ZAVVolumeFixture.h"

#include "ZAVTestSupport.h"

#include <memory>

namespace {

using namespace zavvolume;
using UTIL::ZAVVolume;

class ZAVVolumeDirsTest : public MediaVolumeFixture {
protected:
    void SetUp() override {
        MediaVolumeFixture::SetUp();
        makeDir("media/clips/reel1/take1");
        makeDir("media/clips/take..2");
        makeDir("media/.hidden");
        makeFile("media/clips/notes.txt");
        openVolume();
    }

    _qrxBool dirExists(const std::string& name) {
        IQRXString* string = newString(name);
        const _qrxBool result = volume->DirExists(string);
        string->Release();
        return result;
    }
    std::string fullPath() { return take(volume->GetFullPath()); }
};

TEST_F(ZAVVolumeDirsTest, FullPathEndsWithOneSeparator) {
    EXPECT_EQ(fullPath(), win("media\\"));
    IQRXString* root = newString(win("media\\"));
    volume->SetRoot(root);
    root->Release();
    EXPECT_EQ(fullPath(), win("media\\"));
}

TEST_F(ZAVVolumeDirsTest, GetFullPathGivesANewObjectEachCall) {
    IQRXString* first = volume->GetFullPath();
    IQRXString* second = volume->GetFullPath();
    EXPECT_NE(first, second);
    EXPECT_EQ(refCount(first), 1u);
    EXPECT_EQ(take(first), take(second));
}

TEST_F(ZAVVolumeDirsTest, ChangeDirMovesDownAndUp) {
    const struct {
        const char* name;
        std::int32_t result;
        const char* path; // below the root
    } steps[] = {
        {"clips", 0, "clips\\"},
        {"reel1", 0, "clips\\reel1\\"},
        {"..", 0, "clips\\"},
        {"reel1\\take1", 0, "clips\\reel1\\take1\\"},
        {"..\\..", 0, "clips\\reel1\\"}, // any name holding two dots climbs exactly one level
        {"take..2", 0, "clips\\"},       // ... untested, even a real directory's name
        {"..", 0, ""},
        {"..", 0, ""}, // not above the root
        {"clips\\reel1\\", 0, "clips\\reel1\\"},
        {"\\take1", 0, "clips\\reel1\\take1\\"}, // a leading separator is dropped
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(changeDir(std::string(step.name)), step.result);
        EXPECT_EQ(fullPath(), win("media\\") + step.path);
    }
    EXPECT_EQ(volume->ChangeDir(nullptr), 0);
    EXPECT_EQ(fullPath(), win("media\\"));
    expectNoMessage();
}

TEST_F(ZAVVolumeDirsTest, LeadingSeparatorPushesEachLevel) {
    EXPECT_EQ(changeDir(std::string("\\clips\\reel1")), 0);
    EXPECT_EQ(fullPath(), win("media\\clips\\reel1\\"));
    EXPECT_EQ(changeDir(std::string("..")), 0);
    EXPECT_EQ(fullPath(), win("media\\clips\\"));
}

TEST_F(ZAVVolumeDirsTest, MissingDirectoryOrFileIsLoggedAndLeavesTheStack) {
    ASSERT_EQ(changeDir(std::string("clips")), 0);
    for (const char* name : {"missing", "notes.txt", "reel1\\missing", "Q:\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zavtest::codeName(changeDir(std::string(name))), zavtest::codeName(ZAV_E_DIRNOTFOUND));
        expectOneMessage(kDebugLevelWarning,
                         "The directory " + literal(name) + " does not exist" + site("ZAVVolumeDirs.cpp"));
        EXPECT_EQ(fullPath(), win("media\\clips\\"));
    }
}

TEST_F(ZAVVolumeDirsTest, AbsolutePathIsTestedBelowTheCurrentDirectory) {
    EXPECT_EQ(zavtest::codeName(changeDir(win("media\\clips"))), zavtest::codeName(ZAV_E_DIRNOTFOUND));
    takeLog();
    EXPECT_EQ(fullPath(), win("media\\"));
}

TEST_F(ZAVVolumeDirsTest, SingleDotAndEmptyNamesArePushed) {
    EXPECT_EQ(changeDir(std::string(".")), 0);
    EXPECT_EQ(fullPath(), win("media\\.\\"));
    EXPECT_EQ(volume->ChangeDir(nullptr), 0);
    EXPECT_EQ(changeDir(std::string("")), 0);
    EXPECT_EQ(fullPath(), win("media\\\\"));
    expectNoMessage();
}

TEST_F(ZAVVolumeDirsTest, AdjacentSeparatorsPushAnEmptyName) {
    EXPECT_EQ(changeDir(std::string("clips\\\\reel1")), 0);
    EXPECT_EQ(fullPath(), win("media\\clips\\\\reel1\\"));
}

TEST_F(ZAVVolumeDirsTest, PushedNamesAreCopies) {
    IQRXString* name = newString(std::string("clips"));
    ASSERT_EQ(volume->ChangeDir(name), 0);
    EXPECT_EQ(refCount(name), 1u);
    name->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>("other"), 5);
    name->Release();
    EXPECT_EQ(fullPath(), win("media\\clips\\"));
}

TEST_F(ZAVVolumeDirsTest, DirExistsTestsBelowTheCurrentDirectory) {
    const struct {
        const char* name;
        _qrxBool exists;
    } cases[] = {
        {"clips", kQRXTrue},   {"", kQRXTrue},         {"clips\\reel1", kQRXTrue},
        {".hidden", kQRXTrue}, {"missing", kQRXFalse}, {"clips\\notes.txt", kQRXFalse},
        {"reel1", kQRXFalse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dirExists(c.name), c.exists);
    }
    EXPECT_THROW_CODE(volume->DirExists(nullptr), ZAV_E_NOSTRING);
    expectNoMessage();
}

TEST_F(ZAVVolumeDirsTest, NamesBeyondTheBasicPlaneAreKeptWhole) {
    const std::string emoji = "reel\xF0\x9F\x8E\xAC"; // reel🎬
    makeDir("media/clips/" + emoji);
    ASSERT_EQ(changeDir(std::string("clips")), 0);
    ASSERT_EQ(changeDir(utf16(emoji)), 0);
    EXPECT_EQ(fullPath(), win("media\\clips\\" + emoji + "\\"));
    IQRXString* path = volume->GetFullPath();
    EXPECT_EQ(Text16(UTIL::ZAVString(kUnicodeTypeUTF16, path).GetUTF16String()),
              utf16(win("media\\clips\\" + emoji + "\\")));
    path->Release();
}

TEST_F(ZAVVolumeDirsTest, VolumeWithoutRootReportsAndFailsCleanly) {
    AssertionRecorder assertions;
    ZAVVolume empty;
    EXPECT_EQ(empty.GetFullPath(), nullptr);
    IQRXString* name = newString(std::string("clips"));
    EXPECT_THROW_CODE(empty.ChangeDir(name), E_POINTER);
    EXPECT_THROW_CODE(empty.DirExists(name), E_POINTER);
    name->Release();
    EXPECT_EQ(AssertionRecorder::conditions(),
              (std::vector<std::string>{"_root != NULL", "_root != NULL", "_root != NULL"}));
    expectOneMessage(kDebugLevelError, "Failed to get full path" + site("ZAVVolumeDirs.cpp"));
}

} // namespace
