// SPDX-License-Identifier: Apache-2.0
// ZAVNameIndex: directories' names by their upper-case Windows form, and the bounded cache of those indexes.
#include "platform/ZAVNameIndex.h"

#include "ZAVFileNameCodec.h"
#include "ZAVPerThread.h"

#include <algorithm>
#include <utility>

namespace UTIL::fs {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
constexpr std::int64_t kCoarseSlack = 2 * kNanosecondsPerSecond;

std::int64_t nanosecondsOf(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * kNanosecondsPerSecond + nanoseconds;
}

// Whether the `size` bytes at `bytes` spell a name whose Windows form is those bytes as units: ASCII, none
// that Windows refuses in a name, not ending in a period or a space. Most names are; they are hashed and
// compared without being decoded.
bool plainName(const char* bytes, std::size_t size) {
    if (size == 0 || bytes[size - 1] == '.' || bytes[size - 1] == ' ') {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 || zav::isRefusedInName(byte)) {
            return false;
        }
    }
    return true;
}

constexpr std::uint64_t kHashBasis = 14695981039346656037u; // FNV-1a over the upper-case units
constexpr std::uint64_t kHashPrime = 1099511628211u;

// foldedNameHash of a plain name's Windows form, from its bytes.
std::uint64_t plainNameHash(const char* bytes, std::size_t size) {
    std::uint64_t hash = kHashBasis;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ zav::upcaseUnit(static_cast<unsigned char>(bytes[i]))) * kHashPrime;
    }
    return hash;
}

// Whether two plain names of `size` bytes are the same in any case.
bool samePlainNameInAnyCase(const char* left, const char* right, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (zav::upcaseUnit(static_cast<unsigned char>(left[i])) !=
            zav::upcaseUnit(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool indexSettled(const DirectoryStamp& stamp, std::int64_t readSeconds, std::int64_t readNanoseconds) {
    const std::int64_t modified = nanosecondsOf(stamp.modifiedSeconds, stamp.modifiedNanoseconds);
    const std::int64_t changed = nanosecondsOf(stamp.changedSeconds, stamp.changedNanoseconds);
    const std::int64_t latest = std::max(modified, changed);
    const std::int64_t read = nanosecondsOf(readSeconds, readNanoseconds);
    const bool coarse = stamp.modifiedNanoseconds % 1000000 == 0 && stamp.changedNanoseconds % 1000000 == 0;
    return coarse ? read - latest >= kCoarseSlack : latest < read;
}

std::uint64_t foldedNameHash(const Text16& name) {
    std::uint64_t hash = kHashBasis;
    for (const unsigned short unit : name) {
        hash = (hash ^ zav::upcaseUnit(unit)) * kHashPrime;
    }
    return hash;
}

void NameIndex::add(const char* bytes, std::size_t size, unsigned char type) {
    Slot slot{};
    if (plainName(bytes, size)) {
        slot.hash = plainNameHash(bytes, size);
    } else {
        zav::decodeDiskName(bytes, size, _scratch);
        slot.hash = foldedNameHash(_scratch);
    }
    slot.offset = static_cast<std::uint32_t>(_names.size());
    slot.size = static_cast<std::uint32_t>(size);
    slot.type = type;
    _slots.push_back(slot);
    _names.append(bytes, size);
}

void NameIndex::finish() {
    std::sort(_slots.begin(), _slots.end(), [](const Slot& left, const Slot& right) {
        return left.hash < right.hash || (left.hash == right.hash && left.offset < right.offset);
    });
    _slots.shrink_to_fit();
    _names.shrink_to_fit();
    Text16().swap(_scratch);
}

bool NameIndex::find(const Text16& name, std::string& bytes) const {
    const std::uint64_t hash = foldedNameHash(name);
    auto at = std::lower_bound(_slots.begin(), _slots.end(), hash,
                               [](const Slot& slot, std::uint64_t value) { return slot.hash < value; });
    zav::AnyCaseChoice choice(name);
    Text16 candidate;
    for (; at != _slots.end() && at->hash == hash; ++at) {
        zav::decodeDiskName(_names.data() + at->offset, at->size, candidate);
        if (choice.offer(candidate)) {
            bytes.assign(_names, at->offset, at->size);
        }
    }
    return choice.found();
}

void NameIndex::lookUp(const char* spelled, std::size_t size, NameMatch& match) const {
    match.exact = false;
    match.found = false;
    // A plain name is hashed and compared as its bytes; any other, and any entry that is not plain, through
    // the Windows forms.
    ZAV_PER_THREAD(Text16, name);
    ZAV_PER_THREAD(Text16, candidate);
    ZAV_PER_THREAD(Text16, best);
    const bool plain = plainName(spelled, size);
    if (!plain) {
        zav::decodeDiskName(spelled, size, name);
    }
    const std::uint64_t hash = plain ? plainNameHash(spelled, size) : foldedNameHash(name);
    auto at = std::lower_bound(_slots.begin(), _slots.end(), hash,
                               [](const Slot& slot, std::uint64_t value) { return slot.hash < value; });
    for (; at != _slots.end() && at->hash == hash; ++at) {
        const char* const bytes = _names.data() + at->offset;
        const std::size_t length = at->size;
        if (length == size && std::equal(bytes, bytes + size, spelled)) {
            match.exact = true;
            match.found = true;
            match.bytes.assign(bytes, size);
            match.type = static_cast<unsigned char>(at->type);
            return;
        }
        const bool plainEntry = plainName(bytes, length);
        bool same = false;
        if (plain && plainEntry) {
            same = length == size && samePlainNameInAnyCase(bytes, spelled, size);
        } else {
            if (plain) {
                zav::decodeDiskName(spelled, size, name);
            }
            zav::decodeDiskName(bytes, length, candidate);
            same = zav::sameNameInAnyCase(candidate, name);
        }
        if (!same) {
            continue;
        }
        if (match.found) {
            // A second name equal in any case (rare: case variants side by side) is decided on the Windows
            // forms of both.
            zav::decodeDiskName(bytes, length, candidate);
            zav::decodeDiskName(match.bytes.data(), match.bytes.size(), best);
            if (!zav::findsBefore(candidate, best)) {
                continue;
            }
        }
        match.found = true;
        match.bytes.assign(bytes, length);
        match.type = static_cast<unsigned char>(at->type);
    }
}

NameIndexCache::NameIndexCache(std::size_t maxDirectories, std::size_t maxBytes)
    : _maxDirectories(maxDirectories), _maxBytes(maxBytes) {}

void NameIndexCache::notePath(std::list<Entry>::iterator at, const std::string& path) {
    if (path.empty() || at->path == path) {
        return;
    }
    for (Entry& entry : _entries) {
        if (entry.path == path) {
            entry.path.clear(); // a path names one directory at a time
        }
    }
    at->path = path;
}

std::shared_ptr<const NameIndex> NameIndexCache::find(const DirectoryStamp& stamp, const std::string& path) {
    const std::lock_guard<std::mutex> lock(_mutex);
    for (auto at = _entries.begin(); at != _entries.end(); ++at) {
        if (!at->stamp.sameDirectory(stamp)) {
            continue;
        }
        if (!(at->stamp == stamp)) {
            _bytes -= at->index->memoryBytes();
            _entries.erase(at);
            return nullptr;
        }
        _entries.splice(_entries.begin(), _entries, at);
        notePath(_entries.begin(), path);
        return _entries.front().index;
    }
    return nullptr;
}

std::shared_ptr<const NameIndex> NameIndexCache::findByPath(const std::string& path, DirectoryStamp& stamp) {
    if (path.empty()) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(_mutex);
    for (auto at = _entries.begin(); at != _entries.end(); ++at) {
        if (at->path == path) {
            _entries.splice(_entries.begin(), _entries, at);
            stamp = _entries.front().stamp;
            return _entries.front().index;
        }
    }
    return nullptr;
}

void NameIndexCache::insert(const DirectoryStamp& stamp, std::shared_ptr<const NameIndex> index,
                            const std::string& path) {
    const std::size_t size = index->memoryBytes();
    const std::lock_guard<std::mutex> lock(_mutex);
    for (auto at = _entries.begin(); at != _entries.end(); ++at) {
        if (at->stamp.sameDirectory(stamp)) {
            _bytes -= at->index->memoryBytes();
            _entries.erase(at);
            break;
        }
    }
    if (size > _maxBytes || _maxDirectories == 0) {
        return;
    }
    while (!_entries.empty() && (_entries.size() >= _maxDirectories || _bytes + size > _maxBytes)) {
        _bytes -= _entries.back().index->memoryBytes();
        _entries.pop_back();
    }
    _entries.push_front({stamp, std::move(index), std::string()});
    notePath(_entries.begin(), path);
    _bytes += size;
}

std::size_t NameIndexCache::directories() const {
    const std::lock_guard<std::mutex> lock(_mutex);
    return _entries.size();
}

std::size_t NameIndexCache::bytes() const {
    const std::lock_guard<std::mutex> lock(_mutex);
    return _bytes;
}

} // namespace UTIL::fs
