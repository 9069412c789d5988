// SPDX-License-Identifier: Apache-2.0
// ZAVVolume: file enumeration of the current directory through a cookie, and modification dates.
#include "ZAVVolume.h"

#include "core/ZAVAssert.h"
#include "volume/ZAVVolumeInternal.h"

#include <cstddef>

namespace UTIL {

using volume::format;
using volume::Text16;

IQRXString* ZAVVolume::GetFirstFile(IQRXString* pattern, std::uint32_t& cookie) const {
    if (_iteratorData == nullptr) {
        _logger.Write(kDebugLevelError, format("Internal iterator error, %s(%d)"), ZAV_VOLUME_SITE);
        return nullptr;
    }
    std::unique_lock<std::mutex> guard(_iteratorData->_lock);
    fs::findClose(_iteratorData->_searchHandle);
    Text16 searchPath;
    if (!ZAV_ASSERT(_root != NULL) ||
        !volume::fullPathText(_root.get(), _separator.get(), _dirStack, _logger, searchPath)) {
        guard.unlock();
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    volume::appendName(searchPath, pattern);

    // The enumeration gives names only: no status call per entry.
    fs::FindData& entry = _iteratorData->_entry;
    const std::uint32_t error =
        fs::findFirstFile(searchPath.c_str(), _iteratorData->_searchHandle, entry, fs::FindDetail::NameOnly);
    _iteratorData->_lastError = error;
    if (error != zav::kErrorSuccess) {
        guard.unlock();
        _logger.Write(kDebugLevelError, format("Failed to get the first file, err = %d, %s(%d)"),
                      static_cast<int>(error), ZAV_VOLUME_SITE);
        return nullptr;
    }
    cookie = _iteratorData->_cookie;
    return volume::newString16(entry.fileName);
}

IQRXString* ZAVVolume::GetNextFile(std::uint32_t& cookie) const {
    // The cookie is looked up, never dereferenced: 0, a forged value or a destroyed volume's cookie finds no
    // record. The volume's own cookie, the common case, needs no look-up in the shared table (no live record
    // holds another's cookie) and no hold (the volume holds its record). Another volume's record is held
    // while it is used, so that its volume may go away meanwhile on another thread.
    const bool own = _iteratorData != nullptr && cookie != 0 && cookie == _iteratorData->_cookie;
    const volume::IteratorHold hold = own ? volume::IteratorHold() : volume::findIterator(cookie);
    InternalIteratorData* record = own ? _iteratorData : hold.get();
    bool designated = false;
    std::uint32_t error = zav::kErrorSuccess;
    if (record != nullptr) {
        const std::lock_guard<std::mutex> guard(record->_lock);
        designated = !record->_retired;
        if (designated) {
            fs::FindData& entry = record->_entry;
            error = fs::findNextFile(record->_searchHandle, entry);
            record->_lastError = error;
            if (error == zav::kErrorSuccess) {
                return volume::newString16(entry.fileName);
            }
        }
    }
    if (!designated) {
        _logger.Write(kDebugLevelError, format("File iterator is not set or invalid,  %s(%d)"),
                      ZAV_VOLUME_SITE);
        return nullptr;
    }
    if (error == zav::kErrorNoMoreFiles) {
        return nullptr; // the end of the entries, silently
    }
    _logger.Write(kDebugLevelError, format("Failed to get the next file, err = %d, %s(%d)"),
                  static_cast<int>(error), ZAV_VOLUME_SITE);
    return nullptr;
}

std::uint32_t ZAVVolume::GetLastSearchError() const {
    if (_iteratorData == nullptr) {
        return 0;
    }
    const std::lock_guard<std::mutex> guard(_iteratorData->_lock); // a cookie's user may be stepping it
    return _iteratorData->_lastError;
}

std::uint32_t ZAVVolume::GetModificationDate(IQRXString* fileName) const {
    Text16 path;
    if (!ZAV_ASSERT(_root != NULL) ||
        !volume::fullPathText(_root.get(), _separator.get(), _dirStack, _logger, path)) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    volume::appendName(path, fileName);

    fs::FileAttributeData data;
    const std::uint32_t error = fs::getFileAttributesEx(path.c_str(), data);
    if (error != zav::kErrorSuccess) {
        _logger.Write(kDebugLevelWarning, format("Failed to get file attributes, err = %d, %s(%d)"),
                      static_cast<int>(error), ZAV_VOLUME_SITE);
        return 0;
    }
    // The instant comes straight from the UTC time: a round trip through local calendar fields would take
    // today's daylight-saving offset on Windows and be an hour off for the other half of the year.
    return volume::unixTimeFromFileTime(data.lastWriteTime.ticks);
}

} // namespace UTIL
