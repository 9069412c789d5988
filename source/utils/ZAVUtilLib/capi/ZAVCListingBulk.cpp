// The C interface: a listing's names and fixed records copied out in bulk, for callers (such as a scripting
// language's foreign function layer) to whom a call per entry costs more than the copy. Both read the
// listing through zav_listing_entries, so they give exactly what it gives.
#include "capi/ZAVCBoundary.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace UTIL::capi;

namespace {

constexpr std::size_t kBatch = 512;

/// Calls `each` with every entry of `listing` in order; a failure of the listing's own calls is returned.
template <class Each>
std::int32_t forEachEntry(const zav_listing* listing, Each&& each) {
    std::size_t count = 0;
    std::int32_t code = zav_listing_count(listing, &count);
    if (code != 0) {
        return code;
    }
    std::vector<zav_entry> batch(std::min(count, kBatch));
    std::size_t first = 0;
    while (first < count) {
        batch[0].struct_size = sizeof(zav_entry);
        std::size_t written = 0;
        code = zav_listing_entries(listing, first, batch.data(), batch.size(), &written);
        if (code != 0) {
            return code;
        }
        if (written == 0) {
            break;
        }
        for (std::size_t i = 0; i < written; ++i) {
            each(batch[i]);
        }
        first += written;
    }
    return 0;
}

} // namespace

extern "C" {

int32_t ZAV_CALL zav_listing_names(const zav_listing* listing, char* out, size_t size, size_t* needed) {
    if (out == nullptr && size != 0) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        std::size_t total = 0;
        std::int32_t code =
            forEachEntry(listing, [&](const zav_entry& entry) { total += entry.name_size + 1u; });
        if (code != 0) {
            return code;
        }
        if (needed != nullptr) {
            *needed = total;
        }
        if (total > size) {
            return ZAV_E_BUFFERTOOSMALL;
        }
        std::size_t at = 0;
        code = forEachEntry(listing, [&](const zav_entry& entry) {
            // A listing is never changed once made, so the names fit as counted above.
            std::memcpy(out + at, entry.name, entry.name_size + 1u);
            at += entry.name_size + 1u;
        });
        return code;
    });
}

int32_t ZAV_CALL zav_listing_records(const zav_listing* listing, size_t first, zav_entry_record* records,
                                     size_t capacity, size_t* written) {
    if (records == nullptr || written == nullptr || records->struct_size < sizeof(std::uint32_t)) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        // Each element is as large as the caller's header says; this library fills as much of it as both
        // know, and zeroes what a newer header adds.
        const std::size_t stride = records->struct_size;
        const std::size_t filled = std::min(stride, sizeof(zav_entry_record));
        std::size_t count = 0;
        std::int32_t code = zav_listing_count(listing, &count);
        if (code != 0) {
            return code;
        }
        if (first > count) {
            return E_INVALIDARG;
        }
        count = std::min(capacity, count - first);
        std::vector<zav_entry> batch(std::min(count, kBatch));
        auto* bytes = reinterpret_cast<unsigned char*>(records);
        std::size_t done = 0;
        while (done < count) {
            batch[0].struct_size = sizeof(zav_entry);
            std::size_t got = 0;
            code = zav_listing_entries(listing, first + done, batch.data(),
                                       std::min(batch.size(), count - done), &got);
            if (code != 0) {
                return code;
            }
            if (got == 0) {
                break;
            }
            for (std::size_t i = 0; i < got; ++i) {
                const zav_entry& entry = batch[i];
                zav_entry_record record{};
                record.struct_size = static_cast<std::uint32_t>(stride);
                record.kind = entry.kind;
                record.attributes = entry.attributes;
                record.name_size = entry.name_size;
                record.size = entry.size;
                record.created = entry.created;
                record.accessed = entry.accessed;
                record.modified = entry.modified;
                unsigned char* element = bytes + (done + i) * stride;
                std::memcpy(element, &record, filled);
                if (stride > filled) {
                    std::memset(element + filled, 0, stride - filled);
                }
            }
            done += got;
        }
        *written = done;
        return 0;
    });
}

} // extern "C"
