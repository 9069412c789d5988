// SPDX-License-Identifier: Apache-2.0
// Tests of ZAVVolume's object, root resolution, volume information, copy assignment and accessors, on a
// real tree in the test's temporary directory.
#include "ZAVVolumeFixture.h"

#include "ZAVTestSupport.h"
#include "volume/ZAVVolumeInternal.h"

#include <algorithm>
#include <memory>

namespace {

using namespace zavvolume;
using UTIL::ZAVVolume;

class ZAVVolumeTest : public VolumeFixture {
protected:
    std::int32_t codeOfVolumeOn(const std::string& root) {
        IQRXString* rootString = newString(root);
        const std::int32_t code = zavtest::thrownCode([&] { ZAVVolume volume(rootString); });
        rootString->Release();
        return code;
    }

    /// The root directory name of the tree's drive (such as Z:\).
    Text16 driveRoot() const { return treeWin.substr(0, 3); }
};

/// Every drive type the system reports and the volume kind it gives: four have a kind of their own.
const struct DriveKind {
    std::uint32_t driveType;
    const char* name;
    UTIL::_ZAVVolumeType kind;
} kDriveKinds[] = {
    {UTIL::fs::kDriveUnknown, "unknown", UTIL::kVolumeTypeUnknown},
    {UTIL::fs::kDriveNoRootDir, "no root directory", UTIL::kVolumeTypeUnknown},
    {UTIL::fs::kDriveRemovable, "removable", UTIL::kVolumeTypeRemovable},
    {UTIL::fs::kDriveFixed, "fixed", UTIL::kVolumeTypeFixed},
    {UTIL::fs::kDriveRemote, "remote", UTIL::kVolumeTypeRemote},
    {UTIL::fs::kDriveCdrom, "CD-ROM", UTIL::kVolumeTypeCDROM},
    {UTIL::fs::kDriveRamdisk, "RAM disk", UTIL::kVolumeTypeUnknown},
};

/// The kind the table gives `driveType`; a type not in it fails the test.
UTIL::_ZAVVolumeType expectedKind(std::uint32_t driveType) {
    for (const DriveKind& row : kDriveKinds) {
        if (row.driveType == driveType) {
            return row.kind;
        }
    }
    ADD_FAILURE() << "drive type " << driveType << " is none the system defines";
    return UTIL::kVolumeTypeUnknown;
}

TEST(ZAVVolumeTypeTest, EachDriveTypeGivesItsKindAndAnyOtherNumberNone) {
    for (const DriveKind& row : kDriveKinds) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UTIL::volume::volumeTypeOf(row.driveType), row.kind);
    }
    for (const std::uint32_t undefined : {7u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(undefined);
        EXPECT_EQ(UTIL::volume::volumeTypeOf(undefined), UTIL::kVolumeTypeUnknown);
    }
}

TEST_F(ZAVVolumeTest, VolumeWithoutRootHasNothing) {
    ZAVVolume volume;
    EXPECT_EQ(volume.GetRoot(), nullptr);
    EXPECT_EQ(volume.GetPathSeparator(), nullptr);
    EXPECT_EQ(volume.GetVolumeLabel(), nullptr);
    EXPECT_EQ(volume.GetVolumeSerialNumber(), 0u);
    EXPECT_EQ(volume.GetVolumeType(), UTIL::kVolumeTypeUnknown);
    expectNoMessage();
}

TEST_F(ZAVVolumeTest, AbsoluteRootIsStoredWithSeparatorAndTheDrivesInformation) {
    makeDir("media");
    auto volume = volumeOn(win("media"));
    EXPECT_EQ(take(volume->GetRoot()), win("media"));
    EXPECT_EQ(take(volume->GetPathSeparator()), "\\");

    // The layer itself is the oracle for the drive of the temporary directory.
    UTIL::fs::VolumeInfo info;
    const Text16 rootName = driveRoot();
    ASSERT_EQ(UTIL::fs::getVolumeInformation(rootName.c_str(), info), 0u);
    EXPECT_EQ(volume->GetVolumeSerialNumber(), info.serialNumber);
    EXPECT_EQ(take(volume->GetVolumeLabel()), info.label.empty() ? "<null>" : utf8(info.label));
    EXPECT_EQ(volume->GetVolumeType(), expectedKind(UTIL::fs::getDriveType(rootName.c_str())));
    expectNoMessage();
}

TEST_F(ZAVVolumeTest, DriveTypesMapToVolumeKinds) {
    // Every letter the layer knows: its drive type decides the kind, and its information never fails
    // the volume.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        const Text16 rootName = utf16(root);
        const std::uint32_t driveType = UTIL::fs::getDriveType(rootName.c_str());
        if (driveType == UTIL::fs::kDriveNoRootDir) {
            continue;
        }
        SCOPED_TRACE(root);
        auto volume = volumeOn(root);
        EXPECT_EQ(volume->GetVolumeType(), expectedKind(driveType));
        takeLog();
    }
}

TEST_F(ZAVVolumeTest, DriveRootIsStoredWithItsBackslash) {
    auto volume = volumeOn(utf8(driveRoot()));
    EXPECT_EQ(take(volume->GetRoot()), utf8(driveRoot()));
    EXPECT_EQ(take(volume->GetFullPath()), utf8(driveRoot()));
}

TEST_F(ZAVVolumeTest, UncRootIsRootedAndStoredUnchanged) {
    auto volume = volumeOn("\\\\server\\share\\clips");
    EXPECT_EQ(take(volume->GetRoot()), "\\\\server\\share\\clips");
    EXPECT_EQ(take(volume->GetPathSeparator()), "\\");
    EXPECT_EQ(take(volume->GetFullPath()), "\\\\server\\share\\clips\\");
    takeLog(); // what the system says of an empty root directory name is its own affair
}

TEST_F(ZAVVolumeTest, RootsThatAreNotRootedAreRejected) {
    for (const char* root : {"media", "..", "", "media\\clips", "."}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(zavtest::codeName(codeOfVolumeOn(root)), zavtest::codeName(ZAV_E_INVALIDPATH));
    }
    expectNoMessage();
}

TEST_F(ZAVVolumeTest, RelativeRootsResolveAgainstTheCurrentDirectory) {
    makeDir("work/app/bin");
    makeDir("work/media");
    stdfs::current_path(tree / "work" / "app");
    const struct {
        const char* root;
        std::string resolved;
    } cases[] = {
        {"..\\media", win("work\\media")},
        {"..\\", win("work\\")},
        {"..\\..\\work\\media", win("work\\media")},
        {".\\bin", win("work\\app\\bin")},
        {".\\", win("work\\app\\")},
        {"bin\\..\\..\\media", win("work\\media")},
        {"..\\x\\..\\media\\.", win("work\\media")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        auto volume = volumeOn(c.root);
        EXPECT_EQ(take(volume->GetRoot()), c.resolved);
    }
    // Marked absolute roots are normalised too.
    EXPECT_EQ(take(volumeOn(win("work\\app\\..\\media"))->GetRoot()), win("work\\media"));
    EXPECT_EQ(take(volumeOn(win(".\\work\\.\\media\\"))->GetRoot()), win("work\\media\\"));
    expectNoMessage();
}

TEST_F(ZAVVolumeTest, ARootGivenBackSetsTheSameRoot) {
    makeDir("work/app/bin");
    makeDir("work/app./x");
    stdfs::current_path(tree / "work" / "app");
    for (const std::string& root : {std::string("..\\"), std::string(".\\bin"), std::string("..\\app.\\"),
                                    win("work\\.\\app\\"), win("work\\app.\\x\\..\\")}) {
        SCOPED_TRACE(root);
        auto volume = volumeOn(root);
        const std::string first = take(volume->GetRoot());
        const UTIL::ZAVString given(volume->GetRoot(), 1);
        volume->SetRoot(given.InArg());
        EXPECT_EQ(take(volume->GetRoot()), first);
    }
}

TEST_F(ZAVVolumeTest, AResolvedRootIsAcceptedAgainAndStaysPut) {
    // Under the top of the drive a name that begins with a colon is a name, not a drive letter.
    const std::string root = take(volumeOn("\\.\\:.\\")->GetRoot());
    EXPECT_EQ(root, "\\:.\\");
    EXPECT_EQ(take(volumeOn(root)->GetRoot()), root);
    takeLog(); // what the system says of that drive is its own affair
}

TEST_F(ZAVVolumeTest, ParentMarkersBeyondTheTopAreRejected) {
    makeDir("work/app");
    stdfs::current_path(tree / "work" / "app");
    Text16 currentDir;
    ASSERT_EQ(UTIL::fs::getCurrentDirectory(currentDir), 0u);
    // One marker per level above the current directory reaches the top of its drive; one more is too many.
    std::string markers;
    for (unsigned short unit : currentDir.substr(3)) {
        if (unit == u'\\') {
            markers += "..\\";
        }
    }
    markers += "..\\";
    EXPECT_EQ(take(volumeOn(markers + "media")->GetRoot()), utf8(driveRoot()) + "media");
    EXPECT_EQ(zavtest::codeName(codeOfVolumeOn("..\\" + markers + "media")),
              zavtest::codeName(ZAV_E_INVALIDPATH));
    EXPECT_EQ(zavtest::codeName(codeOfVolumeOn(utf8(driveRoot()) + "..\\media")),
              zavtest::codeName(ZAV_E_INVALIDPATH));
}

TEST_F(ZAVVolumeTest, ParentMarkerAtTheTopOfTheDriveStaysThere) {
    // Climb to the directory that the layer reports as the top of the tree's drive (such as Z:\).
    stdfs::path top = tree;
    while (windowsForm(top).size() > 3 && top != top.parent_path()) {
        top = top.parent_path();
    }
    ASSERT_EQ(windowsForm(top), driveRoot());
    stdfs::current_path(top);
    EXPECT_EQ(take(volumeOn("..\\media")->GetRoot()), utf8(driveRoot()) + "media");
    EXPECT_EQ(take(volumeOn(".\\media")->GetRoot()), utf8(driveRoot()) + "media");
    EXPECT_EQ(zavtest::codeName(codeOfVolumeOn("..\\..\\media")), zavtest::codeName(ZAV_E_INVALIDPATH));
}

TEST_F(ZAVVolumeTest, TheResolvedRootDoesNotFollowTheCurrentDirectory) {
    makeDir("work/app");
    stdfs::current_path(tree / "work" / "app");
    auto volume = volumeOn("..\\");
    stdfs::current_path(tree);
    EXPECT_EQ(take(volume->GetRoot()), win("work\\"));
}

TEST_F(ZAVVolumeTest, RootInUtf8IsCopiedAndTheCallersStringIsLeftAlone) {
    makeDir("m\xC3\xA9"
            "dia"); // média
    IQRXString* root = newString(win("m\xC3\xA9"
                                     "dia"));
    const std::uint32_t before = refCount(root);
    {
        ZAVVolume volume(root);
        EXPECT_EQ(refCount(root), before);
        EXPECT_EQ(root->GetUnicodeType(), kUnicodeTypeUTF8);
        IQRXString* stored = volume.GetRoot();
        EXPECT_NE(stored, root);
        EXPECT_EQ(stored->GetUnicodeType(), kUnicodeTypeUTF16);
        EXPECT_EQ(take(stored), win("m\xC3\xA9"
                                    "dia"));
    }
    EXPECT_EQ(refCount(root), before);
    EXPECT_EQ(textOf(root), win("m\xC3\xA9"
                                "dia"));
    root->Release();
}

TEST_F(ZAVVolumeTest, UnmappedDriveLogsAndLeavesNoInformation) {
    std::string root;
    for (char letter = 'Y'; letter >= 'D' && root.empty(); --letter) {
        const Text16 name = utf16(std::string(1, letter) + ":\\");
        if (UTIL::fs::getDriveType(name.c_str()) == UTIL::fs::kDriveNoRootDir) {
            root = std::string(1, letter) + ":\\media";
        }
    }
    ASSERT_FALSE(root.empty()) << "every drive letter is mapped";
    UTIL::fs::VolumeInfo info;
    const std::uint32_t error = UTIL::fs::getVolumeInformation(utf16(root.substr(0, 3)).c_str(), info);
    ASSERT_NE(error, 0u);

    auto volume = volumeOn(root);
    EXPECT_EQ(take(volume->GetRoot()), root);
    EXPECT_EQ(volume->GetVolumeLabel(), nullptr);
    EXPECT_EQ(volume->GetVolumeSerialNumber(), 0u);
    EXPECT_EQ(volume->GetVolumeType(), UTIL::kVolumeTypeUnknown);
    expectOneMessage(kDebugLevelWarning, "Failed to get volume information on " + literal(root) +
                                             ", err = " + std::to_string(error) + site("ZAVVolume.cpp"));
}

TEST_F(ZAVVolumeTest, MessagesReachTheLogFileUnderTheVolumesModuleName) {
    std::string root;
    for (char letter = 'Y'; letter >= 'D' && root.empty(); --letter) {
        if (UTIL::fs::getDriveType(utf16(std::string(1, letter) + ":\\").c_str()) ==
            UTIL::fs::kDriveNoRootDir) {
            root = std::string(1, letter) + ":\\clips";
        }
    }
    ASSERT_FALSE(root.empty());
    useLogFile();
    volumeOn(root);
    const std::string log = logText();
    EXPECT_NE(log.find("ZAVUtilLib"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Failed to get volume information on " + literal(root) +
                                                  ", err = \\d+" + site("ZAVVolume.cpp"))))
        << log;
}

TEST_F(ZAVVolumeTest, GetRootHandsOutTheVolumesOwnObject) {
    auto volume = volumeOn(win());
    IQRXString* first = volume->GetRoot();
    IQRXString* second = volume->GetRoot();
    EXPECT_EQ(first, second);
    EXPECT_EQ(refCount(first), 3u); // the volume's and the two handed out
    second->Release();
    first->Release();
    IQRXString* separator = volume->GetPathSeparator();
    EXPECT_EQ(separator, volume->GetPathSeparator());
    EXPECT_EQ(refCount(separator), 3u);
    separator->Release();
    separator->Release();
}

TEST_F(ZAVVolumeTest, SetRootReturnsToTheNewRoot) {
    makeDir("a/clips");
    makeDir("b");
    auto volume = volumeOn(win("a"));
    IQRXString* clips = newString(std::string("clips"));
    EXPECT_EQ(volume->ChangeDir(clips), 0);
    clips->Release();
    EXPECT_EQ(take(volume->GetFullPath()), win("a\\clips\\"));

    IQRXString* other = newString(win("b"));
    volume->SetRoot(other);
    other->Release();
    EXPECT_EQ(take(volume->GetRoot()), win("b"));
    EXPECT_EQ(take(volume->GetFullPath()), win("b\\"));
}

TEST_F(ZAVVolumeTest, FailedSetRootLeavesWhatTheStepsMade) {
    makeDir("a/clips");
    auto volume = volumeOn(win("a"));
    IQRXString* clips = newString(std::string("clips"));
    ASSERT_EQ(volume->ChangeDir(clips), 0);
    clips->Release();

    // Not rooted: the new root is kept, the separator is gone, and path operations need a separator.
    IQRXString* relative = newString(std::string("media"));
    EXPECT_THROW_CODE(volume->SetRoot(relative), ZAV_E_INVALIDPATH);
    relative->Release();
    EXPECT_EQ(take(volume->GetRoot()), "media");
    EXPECT_EQ(volume->GetPathSeparator(), nullptr);
    EXPECT_THROW_CODE(take(volume->GetFullPath()), ZAV_E_NOSTRING);

    // Not resolvable: no root at all.
    IQRXString* tooHigh = newString(utf8(driveRoot()) + "..\\x");
    EXPECT_THROW_CODE(volume->SetRoot(tooHigh), ZAV_E_INVALIDPATH);
    tooHigh->Release();
    EXPECT_EQ(volume->GetRoot(), nullptr);

    IQRXString* good = newString(win("a"));
    volume->SetRoot(good);
    good->Release();
    EXPECT_EQ(take(volume->GetFullPath()), win("a\\"));
}

TEST_F(ZAVVolumeTest, NullRootIsReportedAndChangesNothing) {
    AssertionRecorder assertions;
    auto volume = volumeOn(win());
    EXPECT_THROW_CODE(volume->SetRoot(nullptr), E_POINTER);
    EXPECT_EQ(AssertionRecorder::conditions(), std::vector<std::string>{"root != NULL"});
    EXPECT_EQ(take(volume->GetRoot()), win());
}

TEST_F(ZAVVolumeTest, CopyAssignmentGivesTheTargetItsOwnReferencesAndStack) {
    makeDir("a/clips/reel1");
    makeDir("b");
    auto source = volumeOn(win("a"));
    IQRXString* clips = newString(std::string("clips"));
    ASSERT_EQ(source->ChangeDir(clips), 0);
    clips->Release();

    auto target = volumeOn(win("b"));
    IQRXString* sourceRoot = source->GetRoot();
    const std::uint32_t before = refCount(sourceRoot);
    *target = *source;
    EXPECT_EQ(refCount(sourceRoot), before + 1);
    IQRXString* targetRoot = target->GetRoot();
    EXPECT_EQ(targetRoot, sourceRoot);
    targetRoot->Release();
    sourceRoot->Release();
    EXPECT_EQ(target->GetVolumeSerialNumber(), source->GetVolumeSerialNumber());
    EXPECT_EQ(target->GetVolumeType(), source->GetVolumeType());
    EXPECT_EQ(take(target->GetFullPath()), win("a\\clips\\"));

    // The stacks are separate: moving the target leaves the source where it was.
    IQRXString* reel = newString(std::string("reel1"));
    EXPECT_EQ(target->ChangeDir(reel), 0);
    reel->Release();
    EXPECT_EQ(take(target->GetFullPath()), win("a\\clips\\reel1\\"));
    EXPECT_EQ(take(source->GetFullPath()), win("a\\clips\\"));

    // Each keeps its own references: the target outlives the source.
    source.reset();
    EXPECT_EQ(take(target->GetRoot()), win("a"));

    *target = *target;
    EXPECT_EQ(take(target->GetFullPath()), win("a\\clips\\reel1\\"));
}

TEST_F(ZAVVolumeTest, AssigningAVolumeWithoutRootEmptiesTheTarget) {
    auto target = volumeOn(win());
    ZAVVolume empty;
    *target = empty;
    EXPECT_EQ(target->GetRoot(), nullptr);
    EXPECT_EQ(target->GetPathSeparator(), nullptr);
    EXPECT_EQ(target->GetVolumeSerialNumber(), 0u);
    EXPECT_EQ(target->GetVolumeType(), UTIL::kVolumeTypeUnknown);
}

TEST_F(ZAVVolumeTest, RootsLongerThanTheClassicLimitWork) {
    // A resolved root of more than 260 characters, made from an absolute root with markers.
    std::string deep;
    for (int level = 0; level < 12; ++level) {
        deep += (deep.empty() ? "" : "\\") + std::string("level_directory_") + std::to_string(level);
    }
    const std::string root = win(deep + "\\..\\.\\tail");
    ASSERT_GT(root.size(), 260u);
    const std::string resolved = win(deep.substr(0, deep.rfind('\\')) + "\\tail");
    EXPECT_EQ(take(volumeOn(root)->GetRoot()), resolved);
}

TEST_F(ZAVVolumeTest, DeepTreesBeyondTheClassicLimitAreWalked) {
    // A real tree whose current directory path is longer than 260 characters.
    std::string deep;
    for (int level = 0; level < 12; ++level) {
        deep += (deep.empty() ? "" : "/") + std::string("level_directory_") + std::to_string(level);
    }
    makeDir(deep + "/tail");
    auto volume = volumeOn(win());
    for (int level = 0; level < 12; ++level) {
        IQRXString* name = newString("level_directory_" + std::to_string(level));
        ASSERT_EQ(volume->ChangeDir(name), 0) << level;
        name->Release();
    }
    IQRXString* tail = newString(std::string("tail"));
    EXPECT_EQ(volume->DirExists(tail), kQRXTrue);
    tail->Release();
    std::string expected = deep;
    std::replace(expected.begin(), expected.end(), '/', '\\');
    const std::string path = take(volume->GetFullPath());
    EXPECT_GT(path.size(), 260u);
    EXPECT_EQ(path, win(expected + "\\"));

    // The same tree as the process current directory: a root relative to it resolves whole.
    stdfs::current_path(tree / stdfs::u8path(deep));
    EXPECT_EQ(take(volumeOn("..\\level_directory_11\\tail")->GetRoot()), win(expected + "\\tail"));
    expectNoMessage();

    // Removed level by level: the C runtime of Windows does not walk a tree this deep.
    stdfs::current_path(tree);
    stdfs::remove(tree / stdfs::u8path(deep + "/tail"));
    for (stdfs::path level = stdfs::u8path(deep); !level.empty(); level = level.parent_path()) {
        stdfs::remove(tree / level);
    }
}

} // namespace
