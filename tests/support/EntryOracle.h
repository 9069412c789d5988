// SPDX-License-Identifier: Apache-2.0
// EntryOracle: what the system itself reports of a directory entry (stat and statx natively,
// GetFileAttributesExW on Windows), set times on an entry, and make links, for the listing tests.
#pragma once

#include "ZAVListing.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zavtest {

/// An entry as the system reports it, in the listing's terms.
struct ReportedEntry {
    std::uint32_t attributes = 0;
    bool directory = false;
    std::uint64_t size = 0;
    UTIL::ZAVTime creation;
    UTIL::ZAVTime lastAccess;
    UTIL::ZAVTime lastWrite;
};

/// What the system reports of `path` (`name` its last part, which decides the hidden attribute on POSIX);
/// false when it reports nothing. POSIX: the status of the link's target where there is one (its own for a
/// link whose target is gone), the reparse-point attribute for a link, the birth time where the file
/// system keeps one (else the status change time). Windows: GetFileAttributesExW.
bool reportedEntry(const std::filesystem::path& path, const std::string& name, ReportedEntry& out);

/// Sets the last-access and last-write times of `path`; false when the system refuses them.
bool setEntryTimes(const std::filesystem::path& path, const UTIL::ZAVTime& access, const UTIL::ZAVTime& write);

/// A symbolic link at `link` to `target` (a directory link when `directory`), made by the constructor where
/// the system makes it and removed by the destructor, before the tree that holds it goes (a link to a
/// directory that is gone can stop the Windows build's removal of a tree).
class ScopedLink {
public:
    ScopedLink(const std::filesystem::path& target, const std::filesystem::path& link, bool directory);
    ~ScopedLink();
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;
    /// Whether the link was made.
    bool made() const { return _made; }

private:
    std::filesystem::path _link;
    bool _directory;
    bool _made;
};

/// A directory for trees whose times must span the whole range (1601 to 30828): /dev/shm where it is a
/// directory (a tmpfs keeps any time), else empty.
std::filesystem::path wideTimeDirectory();

} // namespace zavtest
