// SPDX-License-Identifier: Apache-2.0
// ZAVLinuxVolumes: what Linux tells of a drive's volume, read as text: the mount table, the labels and UUIDs
// of /dev/disk, the drive's own label and serial files, and the drive type of a file system.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UTIL::fs {

/// One line of /proc/self/mountinfo.
struct MountEntry {
    unsigned major = 0; ///< device number of the mounted file system
    unsigned minor = 0;
    std::string mountPoint; ///< unescaped (\040 is a space)
    std::string fsType;
    std::string source;
};

/// Parses one mountinfo line; false when it is not one.
bool parseMountInfoLine(const std::string& line, MountEntry& entry);

/// The entry whose mount point holds the absolute `path` most closely (the last of equal mount points, the
/// one mounted on top); null when none does.
const MountEntry* mountFor(const std::vector<MountEntry>& mounts, const std::string& path);

/// The kDrive... number of a file system type: network ones kDriveRemote, iso9660 and udf kDriveCdrom, tmpfs
/// and ramfs kDriveRamdisk, any other kDriveRemovable on a removable device, else kDriveFixed.
std::uint32_t driveTypeForFileSystem(const std::string& fsType, bool removableDevice);

/// How a file system orders a directory listing as Windows would show it.
enum class ListingOrder {
    Collation, ///< sorted by NTFS collation (compareNames), "." and ".." first: every file system but FAT
    Directory, ///< the directory's own order, as Windows lists a FAT volume: vfat, msdos and exfat
};

/// The ListingOrder of a file system type as the mount table names it.
ListingOrder listingOrderForFileSystem(const std::string& fsType);

#if !defined(_WIN32)
/// The order that every search of the POSIX backend takes in place of its mount's, or null (the default) for
/// the order of the mount table's file-system type. Tests and benchmarks list in FAT's directory order with
/// it where no FAT-family volume can be mounted. Installs `order` and returns the one replaced; the exchange
/// is atomic, made while no search starts.
using ListingOrderFunction = ListingOrder (*)();
ListingOrderFunction setListingOrderOverride(ListingOrderFunction order);
#endif

/// A 32-bit serial number from a file system's UUID text or a serial file's line: 8 hex digits (FAT's
/// ABCD-1234) as they stand, 16 (NTFS) their last 8, 32 (a UUID) their first 8; dashes ignored.
bool serialFromText(const std::string& text, std::uint32_t& serial);

/// Undoes udev's \xHH escapes of /dev/disk/by-label names.
std::string unescapeDeviceName(const std::string& name);

/// The most UTF-16 units a volume label has.
inline constexpr std::size_t kMaxLabelUnits = 32;

/// The label held by a label file: its first line, decoded as a file name is, cut to kMaxLabelUnits (a
/// surrogate pair is not split).
Text16 labelFromFileText(const std::string& text);

} // namespace UTIL::fs
