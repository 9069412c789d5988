// SPDX-License-Identifier: Apache-2.0
// zavutil ls with details or recursion: the volume's listing or walk, printed as lines or one JSON document.
#pragma once

#include "ZAVUtilLib.h"

#include <cstdint>
#include <string>

namespace zavutil {

/// What ls prints of a listing with details or of a walk.
struct LongListingOptions {
    std::string pattern = "*";
    bool longForm = false;  ///< -l: mode, size and last-write time before each path
    bool recursive = false; ///< -R: the whole tree, paths relative to the listed directory
    bool utc = false;       ///< times in UTC rather than local time
    std::uint32_t threads = 0; ///< -R: directories listed at once (0: the processors, at most 8)
    bool count = false;     ///< the number of entries alone
    bool json = false;      ///< one JSON document
    bool null = false;      ///< each entry ended by a NUL byte
    bool escape = false;    ///< names shown with backslash escapes (a terminal)
    std::string (*escapeName)(const std::string&) = nullptr; ///< the escaping, when `escape`
};

/// Lists the volume's current directory (or walks its tree) and prints it; `head` is the JSON document's
/// first members (a JSON object's text), `subject` names the directory in failures. Returns 0, or 1 when a
/// directory below could not be listed (each reported on standard error, the rest printed). Throws Failure
/// when the listed directory itself cannot be read.
int printLongListing(const UTIL::ZAVVolume& volume, const LongListingOptions& options, const std::string& head,
                     const std::string& subject);

} // namespace zavutil
