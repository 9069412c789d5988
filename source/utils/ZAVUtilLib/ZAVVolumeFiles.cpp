// ZAVVolume: file enumeration of the current directory through a cookie, and modification dates.
#include "ZAVVolume.h"

#include "ZAVVolumeInternal.h"

namespace UTIL {

using volume::format;
using volume::Text16;

namespace {

/// The path of `name` (a host string viewed as UTF-16; ZAV_E_NOSTRING for null) in the current directory.
Text16 pathIn(const ZAVString& fullPath, IQRXString* name) {
    const ZAVString view(kUnicodeTypeUTF16, name);
    return volume::textOf(fullPath) + volume::textOf(view);
}

} // namespace

IQRXString* ZAVVolume::GetFirstFile(IQRXString* pattern, std::uint32_t& cookie) const {
    if (_iteratorData != nullptr) {
        fs::findClose(_iteratorData->_searchHandle);
    }
    if (_iteratorData == nullptr) {
        _logger.Write(kDebugLevelError, format("Internal iterator error, %s(%d)"), ZAV_VOLUME_SITE);
        return nullptr;
    }
    const ZAVString fullPath(GetFullPath(), 1);
    if (fullPath.IsEmpty() != 0) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    const Text16 searchPath = pathIn(fullPath, pattern);

    fs::FindData entry;
    const std::uint32_t error = fs::findFirstFile(searchPath.c_str(), _iteratorData->_searchHandle, entry);
    if (error != fs::kErrorSuccess) {
        _logger.Write(kDebugLevelError, format("Failed to get the first file, err = %d, %s(%d)"),
                      static_cast<int>(error), ZAV_VOLUME_SITE);
        return nullptr;
    }
    cookie = _iteratorData->_cookie;
    return volume::newString16(entry.fileName);
}

IQRXString* ZAVVolume::GetNextFile(std::uint32_t& cookie) const {
    // The cookie is looked up, never dereferenced: 0, a forged value or a destroyed volume's cookie finds no
    // record.
    InternalIteratorData* record = volume::findIterator(cookie);
    if (record == nullptr) {
        _logger.Write(kDebugLevelError, format("File iterator is not set or invalid,  %s(%d)"),
                      ZAV_VOLUME_SITE);
        return nullptr;
    }
    fs::FindData entry;
    const std::uint32_t error = fs::findNextFile(record->_searchHandle, entry);
    if (error == fs::kErrorNoMoreFiles || error == fs::kErrorSuccess) {
        if (error == fs::kErrorNoMoreFiles) {
            return nullptr; // the end of the entries, silently
        }
        return volume::newString16(entry.fileName);
    }
    _logger.Write(kDebugLevelError, format("Failed to get the next file, err = %d, %s(%d)"),
                  static_cast<int>(error), ZAV_VOLUME_SITE);
    return nullptr;
}

std::uint32_t ZAVVolume::GetModificationDate(IQRXString* fileName) const {
    const ZAVString fullPath(GetFullPath(), 1);
    if (fullPath.IsEmpty() != 0) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    const Text16 path = pathIn(fullPath, fileName);

    fs::FileAttributeData data;
    const std::uint32_t error = fs::getFileAttributesEx(path.c_str(), data);
    if (error != fs::kErrorSuccess) {
        _logger.Write(kDebugLevelWarning, format("Failed to get file attributes, err = %d, %s(%d)"),
                      static_cast<int>(error), ZAV_VOLUME_SITE);
        return 0;
    }
    // The instant comes straight from the UTC time: a round trip through local calendar fields would take
    // today's daylight-saving offset on Windows and be an hour off for the other half of the year.
    return volume::unixTimeFromFileTime(data.lastWriteTime.ticks);
}

} // namespace UTIL
