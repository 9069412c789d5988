// SPDX-License-Identifier: Apache-2.0
// zavutil's access to a volume on the user's paths: opened on a root, moved into a directory, its entries
// listed one at a time, its fields as text; failures named by the paths as the user gave them.
#pragma once

#include "Library.h"
#include "Output.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zavutil {

/// The kind of a volume as the tool names it: fixed, removable, remote, cdrom or unknown.
const char* kindName(UTIL::_ZAVVolumeType type);

/// A volume serial number as XXXX-XXXX.
std::string serialText(std::uint32_t serial);

/// A modification date as local ISO 8601 (2026-12-22T15:04:40); empty when it could not be read.
std::string dateText(std::uint32_t date);

/// "path" or, when the library reads it in another form, "path (Z:\path)".
std::string pathSubject(const std::string& given, const std::string& read);

/// A volume on `root` (given by the user, in either form) whose root directory exists; throws Failure.
std::unique_ptr<UTIL::ZAVVolume> openVolume(const std::string& root);

/// Moves `volume` down into `dir` (one or more levels, either separator, or an absolute path below the
/// root); throws Failure, or UsageError for an absolute path that is not below the root.
void changeDir(UTIL::ZAVVolume& volume, const std::string& dir);

/// One entry of a listing.
struct Entry {
    std::string name;
    std::string modified; ///< local ISO 8601, or empty
};

/// Whether a search that ended with the Win32 error `error` ended without a failure (0, nothing matched, or
/// the end of the entries).
bool searchEnded(std::uint32_t error);

/// Lists the entries of the volume's current directory that match `pattern`, one at a time, without "."
/// and ".."; `visit` gets each entry as it comes, so nothing is held but the entry at hand. A search that
/// the system refuses (a directory that may not be read) is thrown as Failure on `subject`.
template <class Visit>
void listEntries(const UTIL::ZAVVolume& volume, const std::string& pattern, bool withDates,
                 const std::string& subject, Visit&& visit) {
    UTIL::ZAVString patternText = hostString(pattern);
    std::uint32_t cookie = 0;
    IQRXString* next = volume.GetFirstFile(patternText.InArg(), cookie);
    const bool listed = next != nullptr;
    while (next != nullptr) {
        UTIL::ZAVString name(next, 1);
        Entry entry;
        const bool dots = name == reinterpret_cast<const unsigned char*>(".") ||
                          name == reinterpret_cast<const unsigned char*>("..");
        if (!dots) {
            if (withDates) {
                entry.modified = dateText(volume.GetModificationDate(name.InArg()));
            }
            entry.name = textOf(name);
            visit(entry);
        }
        next = volume.GetNextFile(cookie);
    }
    const std::uint32_t error = volume.GetLastSearchError();
    if (searchEnded(error)) {
        return;
    }
    // The directory was found before the search: a malformed or long name is the pattern's.
    throw listed ? Failure{win32Code(error), subject, ""} : searchFailure(error, pattern, subject);
}

} // namespace zavutil
