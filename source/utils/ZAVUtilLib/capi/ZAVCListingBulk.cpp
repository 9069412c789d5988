// SPDX-License-Identifier: Apache-2.0
// The C interface: a listing's names and fixed records copied out in bulk, for callers (such as a scripting
// language's foreign function layer) to whom a structure per entry costs more than the copy.
#include "capi/ZAVCBoundary.h"
#include "capi/ZAVCListing.h"

#include <algorithm>
#include <cstring>

using namespace UTIL::capi;

extern "C" {

int32_t ZAV_CALL zav_listing_names(const zav_listing* listing, char* out, size_t size, size_t* needed) {
    if (out == nullptr && size != 0) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        // Held for the call, so that a free from another thread waits for the copy.
        const std::shared_ptr<Listing> found = Listings::instance().find(listing);
        if (found == nullptr) {
            return E_INVALIDARG;
        }
        std::size_t total = 0;
        for (const EntryRecord& record : found->records) {
            total += record.nameSize + 1u;
        }
        if (needed != nullptr) {
            *needed = total;
        }
        if (total > size) {
            return ZAV_E_BUFFERTOOSMALL;
        }
        // Each name with its NUL, from the buffer that also holds a walk's paths.
        for (const EntryRecord& record : found->records) {
            std::memcpy(out, found->names.data() + record.nameOffset, record.nameSize + 1u);
            out += record.nameSize + 1u;
        }
        return 0;
    });
}

int32_t ZAV_CALL zav_listing_records(const zav_listing* listing, size_t first, zav_entry_record* records,
                                     size_t capacity, size_t* written) {
    if (records == nullptr || written == nullptr || records->struct_size < sizeof(std::uint32_t)) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        const std::shared_ptr<Listing> found = Listings::instance().find(listing);
        if (found == nullptr || first > found->records.size()) {
            return E_INVALIDARG;
        }
        // Each element is as large as the caller's header says; this library fills as much of it as both
        // know, and zeroes what a newer header adds.
        const std::size_t stride = records->struct_size;
        const std::size_t filled = std::min(stride, sizeof(zav_entry_record));
        const std::size_t count = std::min(capacity, found->records.size() - first);
        auto* bytes = reinterpret_cast<unsigned char*>(records);
        for (std::size_t i = 0; i < count; ++i) {
            const EntryRecord& entry = found->records[first + i];
            zav_entry_record record{};
            record.struct_size = static_cast<std::uint32_t>(stride);
            record.kind = entry.kind;
            record.attributes = entry.attributes;
            record.name_size = entry.nameSize;
            record.size = entry.size;
            record.created = entry.created;
            record.accessed = entry.accessed;
            record.modified = entry.modified;
            unsigned char* element = bytes + i * stride;
            std::memcpy(element, &record, filled);
            if (stride > filled) {
                std::memset(element + filled, 0, stride - filled);
            }
        }
        *written = count;
        return 0;
    });
}

} // extern "C"
