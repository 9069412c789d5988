// SPDX-License-Identifier: Apache-2.0
// ZAVVolume: listings with details and walks of whole trees, read through the file-system layer's searches.
#include "ZAVVolume.h"

#include "core/ZAVAssert.h"
#include "platform/ZAVNamePatterns.h"
#include "volume/ZAVListingData.h"
#include "volume/ZAVVolumeInternal.h"
#include "volume/ZAVVolumeWalk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace UTIL {

using volume::format;
using volume::Text16;

namespace volume {
namespace {

std::atomic<WalkHook> gWalkHook{nullptr};

constexpr std::uint32_t kMaxThreads = 8;

bool isDotName(const Text16& name) {
    return (name.size() == 1 && name[0] == '.') || (name.size() == 2 && name[0] == '.' && name[1] == '.');
}

ZAVTime timeOf(const fs::ExactTime& time) {
    ZAVTime result;
    result.seconds = time.seconds;
    result.nanoseconds = time.nanoseconds;
    return result;
}

/// The entries of one directory as its search gives them: the names (each followed by a zero unit) and one
/// record per entry whose pathOffset points into `text` and whose path is the bare name.
struct DirectoryEntries {
    std::vector<unsigned short> text;
    std::vector<ZAVEntry> entries;
    std::uint32_t error = zav::kErrorSuccess; ///< the search's refusal; kErrorSuccess when it was read
};

/// Reads the entries of the search `searchPath` (a directory, a separator and a pattern) into `out`, each
/// whose name `filter` matches (all without one); `subdirectories`, when given, receives the name of every
/// directory that is not a link, in the search's order, whether it matched or not. "." and ".." are left out
/// unless `dots`.
void readDirectory(const Text16& searchPath, bool details, const fs::NamePattern* filter,
                   DirectoryEntries& out, std::vector<Text16>* subdirectories, bool dots = false) {
    fs::FindHandle handle;
    fs::FindData data;
    std::uint32_t error = fs::findFirstFile(searchPath.c_str(), handle, data,
                                            details ? fs::FindDetail::Full : fs::FindDetail::Kind);
    if (error == zav::kErrorFileNotFound) {
        return; // nothing matched
    }
    if (error == zav::kErrorSuccess && filter == nullptr) {
        // A listing read whole says how much it holds: the copy is made in room reserved once, not grown.
        const fs::FindBacklog backlog = fs::findBacklog(handle);
        out.entries.reserve(out.entries.size() + 1 + backlog.entries);
        out.text.reserve(out.text.size() + data.fileName.size() + backlog.units + 1 + backlog.entries);
    }
    while (error == zav::kErrorSuccess) {
        if (dots || !isDotName(data.fileName)) {
            const bool directory = (data.attributes & fs::kAttributeDirectory) != 0;
            if (subdirectories != nullptr && directory && (data.attributes & fs::kAttributeReparsePoint) == 0 &&
                !isDotName(data.fileName)) {
                subdirectories->push_back(data.fileName);
            }
            if (filter == nullptr || filter->matches(data.fileName)) {
                ZAVEntry entry;
                entry.pathOffset = static_cast<std::uint32_t>(out.text.size());
                entry.pathLength = static_cast<std::uint32_t>(data.fileName.size());
                entry.nameLength = entry.pathLength;
                entry.kind = directory ? kEntryKindDirectory : kEntryKindFile;
                entry.attributes = data.attributes;
                entry.size = directory ? 0 : data.fileSize;
                if (details) {
                    entry.creationTime = timeOf(data.creation);
                    entry.lastAccessTime = timeOf(data.lastAccess);
                    entry.lastWriteTime = timeOf(data.lastWrite);
                }
                out.text.insert(out.text.end(), data.fileName.begin(), data.fileName.end());
                out.text.push_back(0);
                out.entries.push_back(entry);
            }
        }
        error = fs::findNextFile(handle, data);
    }
    if (error != zav::kErrorNoMoreFiles) {
        out.error = error;
    }
}

/// One directory of a walk: its entries once listed and its subdirectories' nodes, in the listing's order.
struct WalkNode {
    Text16 relative; ///< the path below the walked directory, each name followed by a separator
    std::uint32_t depth = 0;
    DirectoryEntries listed;
    std::vector<std::unique_ptr<WalkNode>> children;
};

/// The shared state of a walk's threads: the directories still to list, how many are being listed, and
/// the first failure of any thread (which stops the others).
class WalkQueue {
public:
    WalkQueue(const Text16& base, const fs::NamePattern* filter, const ZAVListOptions& options)
        : _base(base), _filter(filter), _options(options) {}

    void push(WalkNode* node) {
        const std::lock_guard<std::mutex> lock(_mutex);
        _pending.push_back(node);
    }

    /// Lists directories until none is left, or another thread failed.
    void work() noexcept {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _ready.wait(lock, [this] { return _failure || !_pending.empty() || _active == 0; });
            if (_failure || _pending.empty()) {
                _ready.notify_all();
                return;
            }
            WalkNode* node = _pending.front();
            _pending.pop_front();
            ++_active;
            lock.unlock();
            std::vector<std::unique_ptr<WalkNode>> children;
            std::exception_ptr failure;
            try {
                list(*node, children);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            --_active;
            if (failure) {
                if (!_failure) {
                    _failure = failure;
                }
            } else {
                for (const auto& child : children) {
                    _pending.push_back(child.get());
                }
                node->children = std::move(children);
            }
            _ready.notify_all();
        }
    }

    /// The first failure of a thread, rethrown.
    void rethrow() const {
        if (_failure) {
            std::rethrow_exception(_failure);
        }
    }

private:
    void list(WalkNode& node, std::vector<std::unique_ptr<WalkNode>>& children) const {
        if (const WalkHook hook = gWalkHook.load(std::memory_order_acquire)) {
            hook(node.relative);
        }
        Text16 search = _base;
        search += node.relative;
        search.push_back('*');
        const bool enter = _options.maxDepth < 0 || node.depth < static_cast<std::uint32_t>(_options.maxDepth);
        std::vector<Text16> subdirectories;
        readDirectory(search, _options.details, _filter, node.listed, enter ? &subdirectories : nullptr);
        for (const Text16& name : subdirectories) {
            auto child = std::make_unique<WalkNode>();
            child->relative = node.relative;
            child->relative += name;
            child->relative.push_back(kSeparator);
            child->depth = node.depth + 1;
            children.push_back(std::move(child));
        }
    }

    const Text16& _base;
    const fs::NamePattern* _filter;
    const ZAVListOptions& _options;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<WalkNode*> _pending;
    std::size_t _active = 0;
    std::exception_ptr _failure;
};

/// The number of threads of a walk: the option, or the processors (at most kMaxThreads) for 0.
std::uint32_t walkThreads(std::uint32_t asked) {
    if (asked == 0) {
        asked = std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
    }
    return std::min(asked, kMaxThreads);
}

void appendUnits(std::vector<unsigned short>& text, const Text16& units) {
    text.insert(text.end(), units.begin(), units.end());
}

/// The walk's nodes as one listing: each directory's entries, then each subdirectory's block in order.
void gather(WalkNode& root, ZAVListingData& out) {
    std::size_t entries = 0;
    std::size_t units = 0;
    std::size_t errors = 0;
    std::vector<WalkNode*> stack{&root};
    while (!stack.empty()) {
        WalkNode* node = stack.back();
        stack.pop_back();
        entries += node->listed.entries.size();
        units += node->listed.text.size() + node->listed.entries.size() * node->relative.size();
        if (node->listed.error != zav::kErrorSuccess) {
            ++errors;
            units += node->relative.size() + 1;
        }
        for (const auto& child : node->children) {
            stack.push_back(child.get());
        }
    }
    if (units > 0xFFFFFFFFu) {
        throw std::bad_alloc(); // the records' 32-bit offsets reach no further
    }
    out.entries.reserve(entries);
    out.text.reserve(units);
    out.errors.reserve(errors);
    stack.push_back(&root);
    while (!stack.empty()) {
        WalkNode* node = stack.back();
        stack.pop_back();
        if (node->listed.error != zav::kErrorSuccess) {
            ZAVListingError error;
            error.pathOffset = static_cast<std::uint32_t>(out.text.size());
            // The directory's path without its final separator ("" for the walked directory).
            const std::size_t length = node->relative.empty() ? 0 : node->relative.size() - 1;
            error.pathLength = static_cast<std::uint32_t>(length);
            error.error = node->listed.error;
            out.text.insert(out.text.end(), node->relative.begin(), node->relative.begin() + length);
            out.text.push_back(0);
            out.errors.push_back(error);
        }
        for (ZAVEntry entry : node->listed.entries) {
            const std::uint32_t nameOffset = entry.pathOffset;
            entry.pathOffset = static_cast<std::uint32_t>(out.text.size());
            entry.pathLength = static_cast<std::uint32_t>(node->relative.size()) + entry.nameLength;
            entry.depth = node->depth;
            appendUnits(out.text, node->relative);
            const unsigned short* name = node->listed.text.data() + nameOffset;
            out.text.insert(out.text.end(), name, name + entry.nameLength + 1);
            out.entries.push_back(entry);
        }
        // The node's storage goes as soon as it is copied.
        node->listed = DirectoryEntries();
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            stack.push_back(child->get());
        }
    }
}

} // namespace

WalkHook setWalkHook(WalkHook hook) noexcept {
    return gWalkHook.exchange(hook, std::memory_order_acq_rel);
}

} // namespace volume

namespace {

/// Logs each directory that could not be listed and gives the call's result: 0, or 1 with errors.
std::int32_t reportErrors(const ZAVListingData& data, ZAVLogger& logger) {
    for (const ZAVListingError& error : data.errors) {
        logger.Write(kDebugLevelError, format("Failed to list a directory, err = %d, %s(%d)"),
                     static_cast<int>(error.error), ZAV_VOLUME_SITE);
    }
    return data.errors.empty() ? 0 : 1;
}

} // namespace

std::int32_t ZAVVolume::ListEntries(IQRXString* pattern, const ZAVListOptions& options,
                                    ZAVListing& listing) const {
    Text16 path;
    if (!ZAV_ASSERT(_root != NULL) ||
        !volume::fullPathText(_root.get(), _separator.get(), _dirStack, _logger, path)) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    volume::appendName(path, pattern);
    std::unique_ptr<ZAVListingData> data;
    try {
        data = std::make_unique<ZAVListingData>();
        volume::DirectoryEntries listed;
        volume::readDirectory(path, options.details, nullptr, listed, nullptr, options.dots);
        data->text = std::move(listed.text);
        data->entries = std::move(listed.entries);
        if (listed.error != zav::kErrorSuccess) {
            ZAVListingError error;
            error.pathOffset = static_cast<std::uint32_t>(data->text.size());
            error.error = listed.error;
            data->text.push_back(0);
            data->errors.push_back(error);
        }
    } catch (const std::bad_alloc&) {
        throw E_OUTOFMEMORY;
    }
    const std::int32_t result = reportErrors(*data, _logger);
    delete listing._data;
    listing._data = data.release();
    return result;
}

std::int32_t ZAVVolume::WalkEntries(IQRXString* pattern, const ZAVListOptions& options,
                                    ZAVListing& listing) const {
    Text16 base;
    if (!ZAV_ASSERT(_root != NULL) ||
        !volume::fullPathText(_root.get(), _separator.get(), _dirStack, _logger, base)) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    Text16 mask;
    volume::appendName(mask, pattern);
    // Matched by the walk itself, not by a search of the system: its trailing spaces and periods go first,
    // as a search drops them (*.wav and *.wav. . are one pattern).
    fs::trimPattern(mask);
    std::unique_ptr<ZAVListingData> data;
    try {
        data = std::make_unique<ZAVListingData>();
        volume::WalkNode root;
        const bool separated = mask.find('\\') != Text16::npos || mask.find('/') != Text16::npos;
        if (mask.size() > fs::kMaxComponentUnits || mask.empty() || separated) {
            // The system refuses such a pattern in a search of any directory: a separator makes part of it
            // a directory name with wildcards.
            root.listed.error = mask.empty() ? zav::kErrorFileNotFound
                                : separated  ? zav::kErrorInvalidName
                                             : zav::kErrorFilenameTooLong;
        } else {
            const bool every = mask == volume::text16(u"*") || mask == volume::text16(u"*.*");
            const fs::NamePattern filter(mask);
            volume::WalkQueue queue(base, every ? nullptr : &filter, options);
            queue.push(&root);
            const std::uint32_t threads = volume::walkThreads(options.threads);
            std::vector<std::thread> helpers;
            for (std::uint32_t i = 1; i < threads; ++i) {
                try {
                    helpers.emplace_back([&queue] { queue.work(); });
                } catch (const std::exception&) {
                    break; // a thread the system does not start (or no memory for it): fewer threads walk
                }
            }
            queue.work();
            for (std::thread& helper : helpers) {
                helper.join();
            }
            queue.rethrow();
        }
        volume::gather(root, *data);
    } catch (const std::bad_alloc&) {
        throw E_OUTOFMEMORY;
    }
    const std::int32_t result = reportErrors(*data, _logger);
    delete listing._data;
    listing._data = data.release();
    return result;
}

} // namespace UTIL
