// SPDX-License-Identifier: Apache-2.0
// The C interface: volumes, their directory stack, and listings taken whole.
#include "capi/ZAVCBoundary.h"
#include "capi/ZAVCListing.h"

#include "platform/ZAVFileSystem.h"
#include "platform/ZAVFileTimes.h"
#include "ZAVString.h"
#include "ZAVVolume.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace UTIL::capi;

namespace {

/// A volume handle's object: the volume and the turn of calls on it.
struct VolumeBox {
    explicit VolumeBox(IQRXString* root) : volume(root) {}
    std::mutex lock;
    UTIL::ZAVVolume volume;
};

using Volumes = HandleTable<VolumeBox>;

/// The volume of `volume` and its turn, or the refusal of a null or closed handle.
template <class Body>
std::int32_t withVolume(zav_volume* volume, Body&& body) {
    return boundary([&]() -> std::int32_t {
        const std::shared_ptr<VolumeBox> box = Volumes::instance().find(volume);
        if (box == nullptr) {
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> hold(box->lock);
        return body(box->volume);
    });
}

/// The listing of `listing`, or the refusal of a null or freed handle.
template <class Body>
std::int32_t withListing(const zav_listing* listing, Body&& body) {
    return boundary([&]() -> std::int32_t {
        const std::shared_ptr<Listing> found = Listings::instance().find(listing);
        if (found == nullptr) {
            return E_INVALIDARG;
        }
        return body(*found);
    });
}

/// The text of a string the volume hands over (null is empty).
std::int32_t writeTaken(IQRXString* object, bool asName, char* out, std::size_t size, std::size_t* needed) {
    const Text16 units = takeUnits(object);
    return writeText(textOf(units.c_str(), asName), out, size, needed);
}

/// HRESULT_FROM_WIN32: a system error number as a failing result code.
std::int32_t systemFailure(std::uint32_t error) {
    return static_cast<std::int32_t>(0x80070000u | (error & 0xFFFFu));
}

/// The Windows file time of `time`: 100-ns ticks since 1601 (0 before it, the largest value past its end).
std::int64_t ticksOf(const UTIL::ZAVTime& time) {
    constexpr auto kTicksPerSecond = static_cast<std::int64_t>(UTIL::fs::kTicksPerSecond);
    constexpr auto kEpochSeconds = static_cast<std::int64_t>(UTIL::fs::kUnixEpochTicks) / kTicksPerSecond;
    if (time.seconds > INT64_MAX / kTicksPerSecond - kEpochSeconds - 1) {
        return INT64_MAX;
    }
    return static_cast<std::int64_t>(UTIL::fs::fileTimeFromUnix(time.seconds, time.nanoseconds).ticks);
}

/// The volume's own listing (or walk) of the current directory, taken whole into `listing`.
std::int32_t readListing(UTIL::ZAVVolume& volume, const Text16& pattern, std::uint32_t flags, Listing& listing,
                         const UTIL::ZAVListOptions* walk = nullptr) {
    const UTIL::ZAVString patternString(pattern.c_str());
    UTIL::ZAVListOptions options = walk != nullptr ? *walk : UTIL::ZAVListOptions();
    options.details = (flags & ZAV_LIST_DETAILS) != 0;
    options.dots = (flags & ZAV_LIST_DOTS) != 0;
    UTIL::ZAVListing entries;
    if (walk != nullptr) {
        volume.WalkEntries(patternString.InArg(), options, entries);
    } else {
        volume.ListEntries(patternString.InArg(), options, entries);
    }
    for (std::size_t i = 0; i < entries.GetErrorCount(); ++i) {
        const UTIL::ZAVListingError& error = *entries.GetError(i);
        if (walk == nullptr || error.pathLength == 0) {
            return systemFailure(error.error); // the listed directory itself
        }
        UnreadRecord unread;
        unread.pathOffset = listing.names.size();
        unread.error = error.error;
        const std::string text = textOf(entries.GetText() + error.pathOffset, true); // as the entries spell it
        listing.names.append(text.c_str(), text.size() + 1);
        listing.unread.push_back(unread);
    }
    const std::size_t count = entries.GetCount();
    listing.records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const UTIL::ZAVEntry& entry = *entries.GetEntry(i);
        EntryRecord record;
        record.kind = entry.kind == UTIL::kEntryKindDirectory ? ZAV_ENTRY_DIRECTORY : ZAV_ENTRY_FILE;
        if (options.details) {
            record.attributes = entry.attributes;
            record.size = entry.size;
            record.created = ticksOf(entry.creationTime);
            record.accessed = ticksOf(entry.lastAccessTime);
            record.modified = ticksOf(entry.lastWriteTime);
        }
        record.depth = entry.depth;
        // Each text is written straight into the listing's buffer, its NUL after it.
        record.nameOffset = listing.names.size();
        appendText(listing.names, entries.GetName(i), true);
        record.nameSize = static_cast<std::uint32_t>(listing.names.size() - record.nameOffset);
        listing.names.push_back('\0');
        record.pathOffset = record.nameOffset;
        record.pathSize = record.nameSize;
        if (entry.pathLength != entry.nameLength) {
            record.pathOffset = listing.names.size();
            appendText(listing.names, entries.GetPath(i), true); // as the tool prints a walk's paths
            record.pathSize = static_cast<std::uint32_t>(listing.names.size() - record.pathOffset);
            listing.names.push_back('\0');
        }
        listing.records.push_back(record);
    }
    return 0;
}

/// The listing (or, with `walk`, the walk) of the volume of `volume` as a new listing handle in `*listing`.
std::int32_t takeListing(zav_volume* volume, const char* pattern_utf8, std::uint32_t flags,
                         const UTIL::ZAVListOptions* walk, zav_listing** listing) {
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        auto made = std::make_shared<Listing>();
        const std::int32_t code =
            readListing(v, unitsOf(pattern_utf8 != nullptr ? pattern_utf8 : "*"), flags, *made, walk);
        if (code < 0) {
            return code;
        }
        *listing = reinterpret_cast<zav_listing*>(Listings::instance().add(std::move(made)));
        return 0;
    });
}

/// `root` with its slashes made backslashes: both file-system layers take a slash wherever they take a
/// backslash, but a root's relative markers and its rooted test look for backslashes (./media is .\media).
/// On Linux a root that starts with a slash is a native path that no drive holds: read with a backslash, it
/// would name a directory at the top of the current drive, so it stays as it stands.
Text16 withBackslashes(Text16 root) {
#if !defined(_WIN32)
    if (!root.empty() && root[0] == '/') {
        return root;
    }
#endif
    std::replace(root.begin(), root.end(), static_cast<unsigned short>('/'), static_cast<unsigned short>('\\'));
    return root;
}

/// Opens a volume on the library's form of a root and hands out its handle.
std::int32_t openVolume(const Text16& root, zav_volume** volume) {
    if (volume == nullptr) {
        return E_INVALIDARG;
    }
    if (!libraryStarted()) {
        return ZAV_E_NOSTRING;
    }
    const UTIL::ZAVString rootString(root.c_str());
    auto box = std::make_shared<VolumeBox>(rootString.InArg());
    *volume = reinterpret_cast<zav_volume*>(Volumes::instance().add(std::move(box)));
    return 0;
}

} // namespace

extern "C" {

int32_t ZAV_CALL zav_volume_open(const char* root_utf8, zav_volume** volume) {
    if (root_utf8 == nullptr || root_utf8[0] == '\0') {
        return E_INVALIDARG;
    }
    return boundary([&] { return openVolume(withBackslashes(pathUnitsOf(root_utf8)), volume); });
}

int32_t ZAV_CALL zav_volume_open_utf16(const uint16_t* root, zav_volume** volume) {
    if (root == nullptr || root[0] == 0) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        Text16 units(reinterpret_cast<const unsigned short*>(root));
#if !defined(_WIN32)
        if (units[0] == '/') {
            units = pathUnitsOf(textOf(units.c_str(), false).c_str()); // a native path, as in UTF-8
        }
#endif
        return openVolume(withBackslashes(std::move(units)), volume);
    });
}

void ZAV_CALL zav_volume_close(zav_volume* volume) {
    (void)boundary([&] {
        Volumes::instance().remove(volume);
        return 0;
    });
}

int32_t ZAV_CALL zav_volume_root(zav_volume* volume, char* out, size_t size, size_t* needed) {
    return withVolume(volume, [&](UTIL::ZAVVolume& v) { return writeTaken(v.GetRoot(), false, out, size, needed); });
}

int32_t ZAV_CALL zav_volume_label(zav_volume* volume, char* out, size_t size, size_t* needed) {
    return withVolume(volume,
                      [&](UTIL::ZAVVolume& v) { return writeTaken(v.GetVolumeLabel(), true, out, size, needed); });
}

int32_t ZAV_CALL zav_volume_serial(zav_volume* volume, uint32_t* serial) {
    if (serial == nullptr) {
        return E_INVALIDARG;
    }
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        *serial = v.GetVolumeSerialNumber();
        return 0;
    });
}

int32_t ZAV_CALL zav_volume_kind(zav_volume* volume, int32_t* kind) {
    if (kind == nullptr) {
        return E_INVALIDARG;
    }
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        *kind = static_cast<std::int32_t>(v.GetVolumeType());
        return 0;
    });
}

int32_t ZAV_CALL zav_volume_change_dir(zav_volume* volume, const char* dir_utf8) {
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        if (dir_utf8 == nullptr) {
            return v.ChangeDir(nullptr);
        }
        const UTIL::ZAVString dir(nameUnitsOf(dir_utf8).c_str());
        return v.ChangeDir(dir.InArg());
    });
}

int32_t ZAV_CALL zav_volume_pop_dir(zav_volume* volume) {
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        const UTIL::ZAVString up(reinterpret_cast<const unsigned char*>(".."));
        return v.ChangeDir(up.InArg());
    });
}

int32_t ZAV_CALL zav_volume_full_path(zav_volume* volume, char* out, size_t size, size_t* needed) {
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        IQRXString* path = v.GetFullPath();
        if (path == nullptr) {
            return E_POINTER;
        }
        return writeTaken(path, false, out, size, needed);
    });
}

int32_t ZAV_CALL zav_volume_dir_exists(zav_volume* volume, const char* name_utf8, int* exists) {
    if (name_utf8 == nullptr || exists == nullptr) {
        return E_INVALIDARG;
    }
    return withVolume(volume, [&](UTIL::ZAVVolume& v) {
        const UTIL::ZAVString name(nameUnitsOf(name_utf8).c_str());
        *exists = v.DirExists(name.InArg()) == kQRXTrue ? 1 : 0;
        return 0;
    });
}

int32_t ZAV_CALL zav_volume_list(zav_volume* volume, const char* pattern_utf8, uint32_t flags,
                                 zav_listing** listing) {
    if (listing == nullptr || (flags & ~(ZAV_LIST_DOTS | ZAV_LIST_DETAILS)) != 0) {
        return E_INVALIDARG;
    }
    return takeListing(volume, pattern_utf8, flags, nullptr, listing);
}

int32_t ZAV_CALL zav_volume_walk(zav_volume* volume, const char* pattern_utf8, uint32_t flags, int32_t max_depth,
                                 uint32_t threads, zav_listing** listing) {
    if (listing == nullptr || (flags & ~ZAV_LIST_DETAILS) != 0 || max_depth < -1) {
        return E_INVALIDARG;
    }
    UTIL::ZAVListOptions options;
    options.maxDepth = max_depth;
    options.threads = threads;
    return takeListing(volume, pattern_utf8, flags, &options, listing);
}

int32_t ZAV_CALL zav_listing_unread_count(const zav_listing* listing, size_t* count) {
    if (count == nullptr) {
        return E_INVALIDARG;
    }
    return withListing(listing, [&](const Listing& found) {
        *count = found.unread.size();
        return 0;
    });
}

int32_t ZAV_CALL zav_listing_unread(const zav_listing* listing, size_t index, const char** path, uint32_t* error) {
    if (path == nullptr || error == nullptr) {
        return E_INVALIDARG;
    }
    return withListing(listing, [&](const Listing& found) {
        if (index >= found.unread.size()) {
            return E_INVALIDARG;
        }
        *path = found.names.c_str() + found.unread[index].pathOffset;
        *error = found.unread[index].error;
        return 0;
    });
}

int32_t ZAV_CALL zav_listing_count(const zav_listing* listing, size_t* count) {
    if (count == nullptr) {
        return E_INVALIDARG;
    }
    return withListing(listing, [&](const Listing& found) {
        *count = found.records.size();
        return 0;
    });
}

int32_t ZAV_CALL zav_listing_entries(const zav_listing* listing, size_t first, zav_entry* entries,
                                     size_t capacity, size_t* written) {
    if (entries == nullptr || written == nullptr || entries->struct_size < sizeof(std::uint32_t)) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        const std::shared_ptr<Listing> found = Listings::instance().find(listing);
        if (found == nullptr || first > found->records.size()) {
            return E_INVALIDARG;
        }
        // Each element is as large as the caller's header says; this library fills as much of it as both
        // know, and zeroes what a newer header adds.
        const std::size_t stride = entries->struct_size;
        const std::size_t filled = std::min(stride, sizeof(zav_entry));
        const std::size_t count = std::min(capacity, found->records.size() - first);
        auto* bytes = reinterpret_cast<unsigned char*>(entries);
        for (std::size_t i = 0; i < count; ++i) {
            const EntryRecord& record = found->records[first + i];
            zav_entry entry{};
            entry.struct_size = static_cast<std::uint32_t>(stride);
            entry.kind = record.kind;
            entry.attributes = record.attributes;
            entry.name_size = record.nameSize;
            entry.size = record.size;
            entry.created = record.created;
            entry.accessed = record.accessed;
            entry.modified = record.modified;
            entry.name = found->names.c_str() + record.nameOffset;
            entry.path = found->names.c_str() + record.pathOffset;
            entry.path_size = record.pathSize;
            entry.depth = record.depth;
            unsigned char* element = bytes + i * stride;
            std::memcpy(element, &entry, filled);
            if (stride > filled) {
                std::memset(element + filled, 0, stride - filled);
            }
        }
        *written = count;
        return 0;
    });
}

void ZAV_CALL zav_listing_free(zav_listing* listing) {
    (void)boundary([&] {
        Listings::instance().remove(listing);
        return 0;
    });
}

} // extern "C"
