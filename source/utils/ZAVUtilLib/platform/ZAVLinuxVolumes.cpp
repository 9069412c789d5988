// SPDX-License-Identifier: Apache-2.0
// ZAVLinuxVolumes: the volume facts of Linux as text (mount table, device names, label and serial text).
#include "platform/ZAVLinuxVolumes.h"

#include "ZAVFileNameCodec.h"
#include "platform/ZAVWindowsPaths.h"

#include "ZAVHex.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace UTIL::fs {
namespace {

using zav::hexValue;

std::string unescapeMountField(const std::string& field) {
    // mountinfo writes space, tab, newline and backslash as three octal digits (\040).
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

} // namespace

bool parseMountInfoLine(const std::string& line, MountEntry& entry) {
    // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
    // Split by hand, not through a string stream: a stream takes a failed allocation for the end of its text.
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t start = line.find_first_not_of(" \t\n", at);
        if (start == std::string::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\n", start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    if (fields.size() < 6) {
        return false;
    }
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    if (separator + 1 >= fields.size()) {
        return false;
    }
    const std::string& device = fields[2];
    const std::string& mountPoint = fields[4];
    const std::string& fsType = fields[separator + 1];
    const std::string source = separator + 2 < fields.size() ? fields[separator + 2] : std::string();
    const std::size_t colon = device.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    MountEntry result;
    const std::string major = device.substr(0, colon);
    const std::string minor = device.substr(colon + 1);
    try {
        result.major = static_cast<unsigned>(std::stoul(major));
        result.minor = static_cast<unsigned>(std::stoul(minor));
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    result.mountPoint = unescapeMountField(mountPoint);
    result.fsType = unescapeMountField(fsType);
    result.source = unescapeMountField(source);
    entry = std::move(result);
    return true;
}

const MountEntry* mountFor(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : mounts) {
        if (zav::holdsPath(entry.mountPoint, path) &&
            (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size())) {
            best = &entry;
        }
    }
    return best;
}

std::uint32_t driveTypeForFileSystem(const std::string& fsType, bool removableDevice) {
    static const char* const kRemote[] = {"nfs",  "nfs4",   "cifs",      "smb3",       "smbfs",      "ncpfs",
                                          "afs",  "9p",     "ceph",      "glusterfs",  "fuse.sshfs", "davfs",
                                          "coda", "lustre", "fuse.s3fs", "fuse.rclone"};
    if (std::find(std::begin(kRemote), std::end(kRemote), fsType) != std::end(kRemote)) {
        return kDriveRemote;
    }
    if (fsType == "iso9660" || fsType == "udf") {
        return kDriveCdrom;
    }
    if (fsType == "tmpfs" || fsType == "ramfs") {
        return kDriveRamdisk;
    }
    return removableDevice ? kDriveRemovable : kDriveFixed;
}

ListingOrder listingOrderForFileSystem(const std::string& fsType) {
    return fsType == "vfat" || fsType == "msdos" || fsType == "exfat" ? ListingOrder::Directory
                                                                      : ListingOrder::Collation;
}

bool serialFromText(const std::string& text, std::uint32_t& serial) {
    std::string digits;
    for (const char c : text) {
        if (c == '-') {
            continue;
        }
        if (hexValue(c) < 0) {
            return false;
        }
        digits.push_back(c);
    }
    std::string chosen;
    if (digits.size() == 8) {
        chosen = digits;
    } else if (digits.size() == 16) {
        chosen = digits.substr(8);
    } else if (digits.size() == 32) {
        chosen = digits.substr(0, 8);
    } else {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : chosen) {
        value = (value << 4) | static_cast<std::uint32_t>(hexValue(c));
    }
    serial = value;
    return true;
}

std::string unescapeDeviceName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0 &&
            hexValue(name[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

Text16 labelFromFileText(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    Text16 label = zav::decodeFileName(text.substr(0, end));
    if (label.size() > kMaxLabelUnits) {
        const bool splitsPair = label[kMaxLabelUnits - 1] >= 0xD800 && label[kMaxLabelUnits - 1] <= 0xDBFF;
        label.resize(splitsPair ? kMaxLabelUnits - 1 : kMaxLabelUnits);
    }
    return label;
}

} // namespace UTIL::fs
