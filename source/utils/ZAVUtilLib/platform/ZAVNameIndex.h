// SPDX-License-Identifier: Apache-2.0
// ZAVNameIndex: the names of a directory by their upper-case Windows form, for lookups in any case that do
// not read the directory, and a bounded, thread-safe cache of such indexes.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace UTIL::fs {

/// One state of one directory: its identity (device, inode) and its modification and change times. Any
/// entry added, removed or renamed in it changes the times.
struct DirectoryStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool sameDirectory(const DirectoryStamp& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const DirectoryStamp& other) const {
        return sameDirectory(other) && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds && changedSeconds == other.changedSeconds &&
               changedNanoseconds == other.changedNanoseconds;
    }
};

/// Whether an index read from a directory with `stamp`, its reading begun at `readSeconds` and
/// `readNanoseconds` of the clock that stamps the file system's times, may answer later lookups: only when
/// every later change must carry a later time. A time in the same tick as the start of the reading, or a
/// time whose granularity is a millisecond or coarser (whole seconds, FAT's two seconds) and that lies
/// less than two seconds before it, could be given again by a change made after the reading.
bool indexSettled(const DirectoryStamp& stamp, std::int64_t readSeconds, std::int64_t readNanoseconds);

/// What an index holds for a name looked up as it is spelled on disk.
struct NameMatch {
    bool exact = false;     ///< an entry has exactly the spelled bytes
    bool found = false;     ///< an entry's Windows form equals the name in any case
    std::string bytes;      ///< when found: the exact entry's bytes, else those that find gives
    unsigned char type = 0; ///< when found: that entry's type as the directory reading gave it (0: unknown)
};

/// The names of one directory, found by their Windows form in any case (the upper-case table).
class NameIndex {
public:
    /// Adds the entry whose name on disk is `size` bytes at `bytes` (decodeDiskName gives its Windows form),
    /// of the type `type` that the directory reading gave it (0: unknown). A name is shorter than
    /// 16 MiB (a directory entry's is at most 255 bytes).
    void add(const char* bytes, std::size_t size, unsigned char type = 0);
    /// Makes the index ready for find; call once after the last add.
    void finish();
    /// The bytes of the entry whose Windows form equals `name` in any case; of several, the one whose
    /// Windows form comes first in ordinal order. False when none does.
    bool find(const Text16& name, std::string& bytes) const;
    /// Looks up the name spelled on disk with the `size` bytes at `spelled`: the entry with exactly those
    /// bytes, else the one that find gives for the name's Windows form.
    void lookUp(const char* spelled, std::size_t size, NameMatch& match) const;
    /// Whether a name that the index does not hold is missing from the directory, as long as the directory
    /// is in the state the index was read in: its file system finds names by their exact bytes and the
    /// directory could be searched. Set by the reader of the directory.
    void setDecisive(bool decisive) { _decisive = decisive; }
    bool decisive() const { return _decisive; }
    /// The memory the index holds, in bytes (about).
    std::size_t memoryBytes() const { return _names.capacity() + _slots.capacity() * sizeof(Slot); }
    /// The number of names.
    std::size_t size() const { return _slots.size(); }

private:
    struct Slot {
        std::uint64_t hash; ///< of the upper-case Windows form
        std::uint32_t offset;
        std::uint32_t size : 24;
        std::uint32_t type : 8;
    };
    std::string _names;
    bool _decisive = false;
    std::vector<Slot> _slots;
    Text16 _scratch; ///< decoding storage reused by add
};

/// The upper-case Windows form's hash by which NameIndex files a name.
std::uint64_t foldedNameHash(const Text16& name);

/// Indexes of the directories looked up last: at most `maxDirectories` of them and about `maxBytes` of
/// memory; the one used longest ago goes first. Safe from any number of threads; the indexes it hands out
/// stay valid while held.
class NameIndexCache {
public:
    NameIndexCache(std::size_t maxDirectories, std::size_t maxBytes);

    /// The index kept for the directory of `stamp` if it was read in exactly that state; else null (a
    /// stale index of the same directory is dropped). A non-empty `path` is noted as the directory's
    /// absolute path, for findByPath.
    std::shared_ptr<const NameIndex> find(const DirectoryStamp& stamp, const std::string& path = {});
    /// Keeps `index` for the directory of `stamp`, replacing any it had, under the absolute path `path`
    /// when not empty; an index larger than the whole budget is not kept.
    void insert(const DirectoryStamp& stamp, std::shared_ptr<const NameIndex> index,
                const std::string& path = {});
    /// The index noted last under the absolute path `path` and the state it was read in (`stamp`), stale
    /// or not: the caller compares the directory's status with `stamp` before it trusts the index. Null
    /// when none is.
    std::shared_ptr<const NameIndex> findByPath(const std::string& path, DirectoryStamp& stamp);
    /// The number of directories and the bytes held now.
    std::size_t directories() const;
    std::size_t bytes() const;

private:
    struct Entry {
        DirectoryStamp stamp;
        std::shared_ptr<const NameIndex> index;
        std::string path; ///< noted by find or insert; empty when none is
    };
    void notePath(std::list<Entry>::iterator at, const std::string& path);
    std::size_t _maxDirectories;
    std::size_t _maxBytes;
    mutable std::mutex _mutex;
    std::list<Entry> _entries; ///< the one used last first
    std::size_t _bytes = 0;
};

} // namespace UTIL::fs
