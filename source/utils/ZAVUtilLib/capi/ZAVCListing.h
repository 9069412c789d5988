// SPDX-License-Identifier: Apache-2.0
// The C interface's listings: what a zav_listing handle holds, shared by the calls that make listings and
// those that copy them out.
#pragma once

#include "capi/ZAVCBoundary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UTIL::capi {

/// One entry of a listing; its name is in the listing's name buffer.
struct EntryRecord {
    std::uint32_t kind = ZAV_ENTRY_FILE;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::int64_t created = 0;
    std::int64_t accessed = 0;
    std::int64_t modified = 0;
    std::size_t nameOffset = 0;
    std::uint32_t nameSize = 0;
    std::size_t pathOffset = 0; ///< a walk's path; a listing's is its name
    std::uint32_t pathSize = 0;
    std::uint32_t depth = 0;
};

/// A directory that a walk could not read: its path in the name buffer and the system's error.
struct UnreadRecord {
    std::size_t pathOffset = 0;
    std::uint32_t error = 0;
};

/// A listing handle's object: the records, and every name and path with its NUL in one buffer. Never
/// changed once it has a handle.
struct Listing {
    std::vector<EntryRecord> records;
    std::string names;
    std::vector<UnreadRecord> unread;
};

using Listings = HandleTable<Listing>;

} // namespace UTIL::capi
