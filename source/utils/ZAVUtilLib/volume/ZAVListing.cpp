// SPDX-License-Identifier: Apache-2.0
// ZAVListing: a listing's entries and text, read by index.
#include "ZAVListing.h"

#include "volume/ZAVListingData.h"

#include <utility>

namespace UTIL {

// Owns one heap-allocated ZAVListingData and gives out read-only pointers into it. A null record
// stands for an empty listing, so the accessors answer zero or null instead of failing. Moves hand
// the record over whole, and pointers obtained earlier die with the record when it is cleared,
// replaced or destroyed.
ZAVListing::ZAVListing() noexcept : _data(nullptr) {}

ZAVListing::~ZAVListing() {
    delete _data;
}

ZAVListing::ZAVListing(ZAVListing&& other) noexcept : _data(other._data) {
    other._data = nullptr;
}

ZAVListing& ZAVListing::operator=(ZAVListing&& other) noexcept {
    // Without this test a self-move would delete the record and leave the listing empty.
    if (this != &other) {
        delete _data;
        _data = other._data;
        other._data = nullptr;
    }
    return *this;
}

std::size_t ZAVListing::GetCount() const noexcept {
    return _data == nullptr ? 0 : _data->entries.size();
}

const ZAVEntry* ZAVListing::GetEntry(std::size_t index) const noexcept {
    // Also covers a null record, whose count of 0 rejects every index.
    return index < GetCount() ? &_data->entries[index] : nullptr;
}

const ZAVEntry* ZAVListing::GetEntries() const noexcept {
    return GetCount() == 0 ? nullptr : _data->entries.data();
}

const unsigned short* ZAVListing::GetText() const noexcept {
    return _data == nullptr || _data->text.empty() ? nullptr : _data->text.data();
}

std::size_t ZAVListing::GetTextSize() const noexcept {
    return _data == nullptr ? 0 : _data->text.size();
}

const unsigned short* ZAVListing::GetPath(std::size_t index) const noexcept {
    const ZAVEntry* entry = GetEntry(index);
    return entry == nullptr ? nullptr : _data->text.data() + entry->pathOffset;
}

const unsigned short* ZAVListing::GetName(std::size_t index) const noexcept {
    const ZAVEntry* entry = GetEntry(index);
    // The name is the tail of the path, not a separate copy: offset 10, path length 12 and name
    // length 4 give unit 18.
    return entry == nullptr ? nullptr
                            : _data->text.data() + entry->pathOffset + entry->pathLength - entry->nameLength;
}

std::size_t ZAVListing::GetErrorCount() const noexcept {
    return _data == nullptr ? 0 : _data->errors.size();
}

const ZAVListingError* ZAVListing::GetError(std::size_t index) const noexcept {
    return index < GetErrorCount() ? &_data->errors[index] : nullptr;
}

void ZAVListing::Clear() noexcept {
    delete _data;
    // Resetting to null keeps the destructor from deleting the record again.
    _data = nullptr;
}

} // namespace UTIL
