// SPDX-License-Identifier: Apache-2.0
// Internals shared by the volume's source files: the iterator record, the directory stack, the cookie table
// and the call-site arguments of the volume's log messages.
#pragma once

#include "ZAVString.h"
#include "ZAVVolume.h"
#include "volume/ZAVVolumePaths.h"
#include "platform/ZAVFileSystem.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace UTIL {

/// The volume's one iterator record: the search in progress (or none) and the cookie that designates the
/// record for as long as it lives. A cookie may be used from any thread, also while its volume goes away:
/// every read or change of the search holds `_lock`, and the record is freed by the last of its holders (the
/// volume, and each call that found it by its cookie).
struct InternalIteratorData {
    std::mutex _lock;
    fs::FindHandle _searchHandle;
    std::uint32_t _cookie = 0;
    fs::FindData _entry;          ///< the entry last read, its name's storage reused from entry to entry
    std::uint32_t _lastError = 0; ///< the Win32 error of the last search step (0: it gave an entry)
    bool _retired = false;        ///< the volume is gone: the cookie designates nothing (read and set under _lock)
    std::atomic<std::uint32_t> _holders{1}; ///< the volume's own hold, plus one per look-up in progress
};

/// The directory stack: one name per level below the root, each in a host object of its own; the front is
/// the directory just below the root, the back the current directory.
struct ZAVDirectoryStack {
    std::vector<ZAVString> names;
};

namespace volume {

/// Enters `record` in the process-wide cookie table and gives its cookie: a nonzero 32-bit value that no
/// other live record holds and that is not handed out again for a long time after the record is gone.
/// Throws std::bad_alloc.
std::uint32_t registerIterator(InternalIteratorData* record);
/// Removes the record of `cookie` from the table; its cookie then designates nothing, and no new hold on the
/// record can be taken.
void unregisterIterator(std::uint32_t cookie) noexcept;
/// Drops one hold on `record`; the last one frees it.
void releaseIterator(InternalIteratorData* record) noexcept;

/// One hold on a record found by its cookie: the record stays allocated while the hold lives. Move-only.
class IteratorHold {
public:
    IteratorHold() = default;
    explicit IteratorHold(InternalIteratorData* record) noexcept : _record(record) {}
    IteratorHold(IteratorHold&& other) noexcept : _record(other._record) { other._record = nullptr; }
    IteratorHold(const IteratorHold&) = delete;
    IteratorHold& operator=(const IteratorHold&) = delete;
    IteratorHold& operator=(IteratorHold&&) = delete;
    ~IteratorHold() {
        if (_record != nullptr) {
            releaseIterator(_record);
        }
    }
    InternalIteratorData* get() const noexcept { return _record; }

private:
    InternalIteratorData* _record = nullptr;
};

/// A hold on the live record that `cookie` designates, taken under the table's lock; an empty hold for 0, a
/// cookie never handed out or a stale one.
IteratorHold findIterator(std::uint32_t cookie) noexcept;

/// A UTF-8 message format as the logger takes it.
inline const unsigned char* format(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

/// Fills the empty `slot` with a new host string object (ZAVString::CreateString). A host that reports
/// success without giving an object is answered with E_POINTER, never a call through null.
void createString(IQRXString** slot);

/// The new UTF-16 string (the caller's reference) holding `text`; the host's failure is thrown.
IQRXString* newString16(const Text16& text);

/// Builds the full path of the current directory into `out`: the root's text, one separator unless the root
/// ends with it, then each name of `stack` followed by the separator. `root` must not be null. Returns false,
/// after the level-1 message "Unable to get the proper iterator", when the root's text cannot be read.
/// Throws ZAV_E_NOSTRING without a separator.
bool fullPathText(IQRXString* root, IQRXString* separator, const ZAVDirectoryStack* stack, ZAVLogger& logger,
                  Text16& out);

/// Appends the UTF-16 text of `name` (viewed as UTF-16; ZAV_E_NOSTRING for null) to `path`.
void appendName(Text16& path, IQRXString* name);

/// The UTF-16 text of a host object known to be UTF-16 (the volume's own strings and views); an empty
/// text when the object gives none.
Text16 textOf(const ZAVString& string);

/// The volume kind of a drive type (a kDrive... number): the four kinds that have one, kVolumeTypeUnknown for
/// any other (unknown, no root directory, RAM disk, a number not defined).
_ZAVVolumeType volumeTypeOf(std::uint32_t driveType);

} // namespace volume
} // namespace UTIL

/// The ", %s(%d)" arguments of a volume message: the source file name and the line of the call site.
#define ZAV_VOLUME_SITE ::UTIL::volume::sourceFileName(__FILE__), __LINE__
