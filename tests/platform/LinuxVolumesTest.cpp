// SPDX-License-Identifier: Apache-2.0
// LinuxVolumesTest: the mount table, device names, label and serial text of Linux volumes.
#include "TempTree.h"

#include "platform/ZAVLinuxVolumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = UTIL::fs;
using zavtest::utf16;

TEST(LinuxVolumesTest, MountTableGivesTheFileSystemOfAPath) {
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

TEST(LinuxVolumesTest, DriveTypeFollowsTheFileSystem) {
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

TEST(LinuxVolumesTest, SerialNumbersComeFromUuidText) {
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

TEST(LinuxVolumesTest, LabelsAreReadAsTheSystemWritesThem) {
    EXPECT_EQ(fs::unescapeDeviceName("MY\\x20DISK"), "MY DISK");
    EXPECT_EQ(fs::unescapeDeviceName("A\\x2fB\\x"), "A/B\\x");
    EXPECT_EQ(fs::labelFromFileText("Media Disk\nsecond line"), utf16("Media Disk"));
    EXPECT_EQ(fs::labelFromFileText("Médias\r\n"), utf16("Médias"));
    EXPECT_EQ(fs::labelFromFileText(""), fs::Text16());
    // A label has at most 32 units; a pair that the cut would split goes whole.
    const std::string longest(32, 'L');
    EXPECT_EQ(fs::labelFromFileText(longest + "more\n"), utf16(longest));
    EXPECT_EQ(fs::labelFromFileText(std::string(31, 'L') + "\xF0\x9F\x8E\xAC"), utf16(std::string(31, 'L')));
    EXPECT_EQ(fs::labelFromFileText(std::string(30, 'L') + "\xF0\x9F\x8E\xAC"),
              utf16(std::string(30, 'L') + "\xF0\x9F\x8E\xAC"));
}

} // namespace
