// ZAVLinuxVolumes: the volume facts of Linux as text (mount table, device names, label and serial text).
#include "platform/ZAVLinuxVolumes.h"

#include "platform/ZAVFileNames.h"
#include "platform/ZAVWindowsPaths.h"

#include "ZAVHex.h"

#include <algorithm>
#include <iterator>
#include <sstream>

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
    std::istringstream in(line);
    std::string id;
    std::string parent;
    std::string device;
    std::string root;
    std::string mountPoint;
    std::string options;
    if (!(in >> id >> parent >> device >> root >> mountPoint >> options)) {
        return false;
    }
    std::string field;
    while (in >> field && field != "-") {
    }
    std::string fsType;
    std::string source;
    if (field != "-" || !(in >> fsType)) {
        return false;
    }
    in >> source;
    const std::size_t colon = device.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    MountEntry result;
    try {
        result.major = static_cast<unsigned>(std::stoul(device.substr(0, colon)));
        result.minor = static_cast<unsigned>(std::stoul(device.substr(colon + 1)));
    } catch (const std::exception&) {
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
        if (holdsPath(entry.mountPoint, path) &&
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
    Text16 label = decodeFileName(text.substr(0, end));
    if (label.size() > kMaxLabelUnits) {
        const bool splitsPair = label[kMaxLabelUnits - 1] >= 0xD800 && label[kMaxLabelUnits - 1] <= 0xDBFF;
        label.resize(splitsPair ? kMaxLabelUnits - 1 : kMaxLabelUnits);
    }
    return label;
}

} // namespace UTIL::fs
