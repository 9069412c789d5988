// SPDX-License-Identifier: Apache-2.0
// ZAVListing: the entries of a directory, or of a whole tree, with their kind, attributes, size and times.
#pragma once

#include "ZAVExport.h"

#include <cstddef>
#include <cstdint>

namespace UTIL {

/// What an entry is. A link to a directory is a directory (with kEntryAttributeReparsePoint).
enum _ZAVEntryKind : std::int32_t {
    kEntryKindFile = 0,      ///< anything that is not a directory: files, devices, pipes, links to files
    kEntryKindDirectory = 1, ///< a directory
};

/// The Windows file attributes an entry may carry (FILE_ATTRIBUTE_...).
enum : std::uint32_t {
    kEntryAttributeReadOnly = 0x1,
    kEntryAttributeHidden = 0x2,
    kEntryAttributeSystem = 0x4,
    kEntryAttributeDirectory = 0x10,
    kEntryAttributeArchive = 0x20,
    kEntryAttributeNormal = 0x80,
    kEntryAttributeTemporary = 0x100,
    kEntryAttributeSparseFile = 0x200,
    kEntryAttributeReparsePoint = 0x400,
    kEntryAttributeCompressed = 0x800,
    kEntryAttributeOffline = 0x1000,
    kEntryAttributeNotContentIndexed = 0x2000,
    kEntryAttributeEncrypted = 0x4000,
};

/// An instant at the precision the system keeps: seconds since 1970-01-01 00:00:00 UTC, rounded down (any
/// sign), and the nanoseconds past them (0 to 999,999,999). It holds every time Windows has (1601 to 30828)
/// and every POSIX time, with no 1970, 2038 or 2106 limit.
struct ZAVTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

/// One entry of a listing. Its path and name are in the listing's text (ZAVListing::GetText).
struct ZAVEntry {
    std::uint32_t pathOffset = 0; ///< units from the start of the listing's text to the entry's path
    std::uint32_t pathLength = 0; ///< the path's units, without the zero unit that follows it
    std::uint32_t nameLength = 0; ///< the bare name: the path's last nameLength units
    std::uint32_t depth = 0;      ///< 0 for an entry of the listed directory, 1 one level below, ...
    _ZAVEntryKind kind = kEntryKindFile;
    std::uint32_t attributes = 0; ///< kEntryAttribute... bits; with names only, the directory and
                                  ///< reparse-point bits alone
    std::uint64_t size = 0;       ///< bytes of a file; 0 for a directory, and with names only
    ZAVTime creationTime;         ///< the birth time where the file system keeps one, else the status change
                                  ///< time (POSIX); all three times are 0 with names only
    ZAVTime lastAccessTime;
    ZAVTime lastWriteTime;
};

/// A directory that a walk could not list.
struct ZAVListingError {
    std::uint32_t pathOffset = 0; ///< units from the start of the listing's text to the directory's path
    std::uint32_t pathLength = 0; ///< relative to the listed directory, in the Windows form
    std::uint32_t error = 0;      ///< the Win32 error number of the system's refusal
};

/// How a listing or a walk reads the entries.
struct ZAVListOptions {
    /// Attributes, size and the three times of each entry (on POSIX one status call per entry); false
    /// gives names and kinds alone, from the directory read where the system gives them there.
    bool details = true;
    /// Listings: "." and ".." too, where the search gives them (first, as Windows does); walks never give them.
    bool dots = false;
    /// Walks: how many levels below the listed directory are entered; -1 for no limit, 0 for the
    /// directory's own entries alone.
    std::int32_t maxDepth = -1;
    /// Walks: the number of threads that list directories at once; 0 for the number of processors, at most
    /// 8. The entries come in the same order whatever the number.
    std::uint32_t threads = 0;
};

struct ZAVListingData;
class ZAVVolume;

/// The entries of one listing or walk, held compactly: every path in one buffer of UTF-16 units (each
/// followed by a zero unit) and one fixed record per entry beside it, so that a whole listing can be read,
/// or handed on, without one call per entry. The names are in Windows' order within each directory
/// (collation order on NTFS-like volumes, the directory's own order on FAT); "." and ".." are entries only
/// of a listing that asks for them (ZAVListOptions::dots).
/// A walk gives a directory's entries before those of its subdirectories, then each subdirectory's block in
/// the directory's order (as ls -R does), with paths relative to the listed directory joined by backslashes.
///
/// Move-only; the listing owns its storage, which the pointers it gives stay valid for until it is changed
/// or destroyed. Not for use by two threads at once.
class ZAV_API ZAVListing {
public:
    ZAVListing() noexcept;
    ~ZAVListing();
    ZAVListing(ZAVListing&& other) noexcept;
    ZAVListing& operator=(ZAVListing&& other) noexcept;
    ZAVListing(const ZAVListing&) = delete;
    ZAVListing& operator=(const ZAVListing&) = delete;

    /// The number of entries.
    std::size_t GetCount() const noexcept;
    /// The entry at `index` (below GetCount()), or null for an index past the end.
    const ZAVEntry* GetEntry(std::size_t index) const noexcept;
    /// All entries, GetCount() of them one after another (null when there are none).
    const ZAVEntry* GetEntries() const noexcept;
    /// The text that the entries' and errors' offsets point into (null when there is none).
    const unsigned short* GetText() const noexcept;
    /// The units of the text, zero units included.
    std::size_t GetTextSize() const noexcept;
    /// The zero-terminated path of the entry at `index`; null past the end.
    const unsigned short* GetPath(std::size_t index) const noexcept;
    /// The zero-terminated bare name of the entry at `index`; null past the end.
    const unsigned short* GetName(std::size_t index) const noexcept;
    /// The directories that could not be listed, in the order their entries would have come.
    std::size_t GetErrorCount() const noexcept;
    const ZAVListingError* GetError(std::size_t index) const noexcept;
    /// Empties the listing (its storage is given back).
    void Clear() noexcept;

private:
    friend class ZAVVolume; // fills the storage
    ZAVListingData* _data;
};

} // namespace UTIL
