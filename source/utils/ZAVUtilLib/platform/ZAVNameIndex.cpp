// ZAVNameIndex: directories' names by their upper-case Windows form, and the bounded cache of those indexes.
#include "platform/ZAVNameIndex.h"

#include "platform/ZAVFileNames.h"

#include <algorithm>
#include <utility>

namespace UTIL::fs {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
constexpr std::int64_t kCoarseSlack = 2 * kNanosecondsPerSecond;

std::int64_t nanosecondsOf(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * kNanosecondsPerSecond + nanoseconds;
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
    std::uint64_t hash = 14695981039346656037u; // FNV-1a over the upper-case units
    for (const unsigned short unit : name) {
        hash = (hash ^ upcaseUnit(unit)) * 1099511628211u;
    }
    return hash;
}

void NameIndex::add(const char* bytes, std::size_t size) {
    decodeDiskName(bytes, size, _scratch);
    _slots.push_back({foldedNameHash(_scratch), static_cast<std::uint32_t>(_names.size()),
                      static_cast<std::uint32_t>(size)});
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
    bool found = false;
    Text16 best;
    Text16 candidate;
    for (; at != _slots.end() && at->hash == hash; ++at) {
        decodeDiskName(_names.data() + at->offset, at->size, candidate);
        if (sameNameInAnyCase(candidate, name) && (!found || candidate < best)) {
            found = true;
            best = candidate;
            bytes.assign(_names, at->offset, at->size);
        }
    }
    return found;
}

NameIndexCache::NameIndexCache(std::size_t maxDirectories, std::size_t maxBytes)
    : _maxDirectories(maxDirectories), _maxBytes(maxBytes) {}

std::shared_ptr<const NameIndex> NameIndexCache::find(const DirectoryStamp& stamp) {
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
        return _entries.front().index;
    }
    return nullptr;
}

void NameIndexCache::insert(const DirectoryStamp& stamp, std::shared_ptr<const NameIndex> index) {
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
    _entries.push_front({stamp, std::move(index)});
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
