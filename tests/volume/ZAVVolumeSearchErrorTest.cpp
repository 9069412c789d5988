// SPDX-License-Identifier: Apache-2.0
// Tests of ZAVVolume::GetLastSearchError: the system's answer to the volume's last search step.
#include "ZAVVolumeFixture.h"

#include <memory>

namespace {

using namespace zavvolume;
using UTIL::ZAVVolume;

class ZAVVolumeSearchErrorTest : public MediaVolumeFixture {
protected:
    void SetUp() override {
        MediaVolumeFixture::SetUp();
        makeDir("media/clips");
        makeFile("media/a.wav");
        openVolume();
    }

    /// Starts a search with `pattern`; true when it gave an entry.
    bool first(const std::string& pattern) {
        IQRXString* string = newString(pattern);
        IQRXString* name = volume->GetFirstFile(string, cookie);
        string->Release();
        return take(name) != "<null>";
    }
    bool next() { return take(volume->GetNextFile(cookie)) != "<null>"; }

    std::uint32_t cookie = 0;
};

TEST_F(ZAVVolumeSearchErrorTest, EachStepLeavesItsError) {
    EXPECT_EQ(volume->GetLastSearchError(), 0u) << "no search yet";
    ASSERT_TRUE(first("a.wav"));
    EXPECT_EQ(volume->GetLastSearchError(), 0u);
    EXPECT_FALSE(next());
    EXPECT_EQ(volume->GetLastSearchError(), 18u) << "ERROR_NO_MORE_FILES";
    EXPECT_FALSE(first("*.mxf"));
    EXPECT_EQ(volume->GetLastSearchError(), 2u) << "ERROR_FILE_NOT_FOUND: nothing matched";
    ASSERT_TRUE(first("*"));
    EXPECT_EQ(volume->GetLastSearchError(), 0u) << "a new search starts afresh";
}

TEST_F(ZAVVolumeSearchErrorTest, ADirectoryGoneIsNotAnEmptyListing) {
    IQRXString* clips = newString("clips");
    ASSERT_EQ(volume->ChangeDir(clips), 0);
    clips->Release();
    stdfs::remove(tree / "media" / "clips");
    EXPECT_FALSE(first("*"));
    EXPECT_EQ(volume->GetLastSearchError(), 3u) << "ERROR_PATH_NOT_FOUND";
}

TEST_F(ZAVVolumeSearchErrorTest, CopyingAVolumeKeepsTheTargetsOwnRecord) {
    EXPECT_FALSE(first("*.mxf"));
    ZAVVolume other;
    other = *volume;
    EXPECT_EQ(other.GetLastSearchError(), 0u);
    EXPECT_EQ(volume->GetLastSearchError(), 2u);
}

} // namespace
