// SPDX-License-Identifier: Apache-2.0
// The grouping of a listing's names into sequences and single files, in one pass over the names.
#include "ZAVResult.h"
#include "ZAVSequence.h"
#include "ZAVUpcaseTable.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

namespace UTIL {

namespace {

/// What a null name of length 0 reads as.
constexpr unsigned short kEmptyName[1] = {0};

/// The names of one padding class of a prefix and suffix: padded numbers of one width, or unpadded numbers
/// of one width (these are sorted into a padded class or the unpadded one when the listing is complete).
struct Bucket {
    std::size_t width;
    bool padded;
    std::size_t firstIndex; ///< the listing index of its first name
    ZAVName16 firstName;
    std::size_t prefixLength; ///< of the first name
    std::size_t suffixStart;  ///< of the first name
    std::vector<std::int64_t> frames;
};

/// A prefix and suffix in any case: the upper case of both, one after the other.
struct FamilyKey {
    ZAVName16 units;
    std::size_t prefixLength;
    bool operator==(const FamilyKey& other) const {
        return prefixLength == other.prefixLength && units == other.units;
    }
};

struct FamilyKeyHash {
    std::size_t operator()(const FamilyKey& key) const {
        // FNV-1a over the units and the prefix's length.
        std::uint64_t hash = 14695981039346656037ull ^ key.prefixLength;
        for (unsigned short unit : key.units) {
            hash = (hash ^ unit) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
};

struct Family {
    FamilyKey key;
    std::vector<Bucket> buckets; // few: one per width and padding seen
};

struct Single {
    std::size_t index;
    ZAVName16 name;
};

/// Whether the prefix and suffix of `name` around `number` are the family's in any case.
bool inFamily(const Family& family, const unsigned short* name, std::size_t length, const ZAVFrameNumber& number) {
    const std::size_t suffixStart = number.prefixLength + number.width;
    const std::size_t suffixLength = length - suffixStart;
    const ZAVName16& units = family.key.units;
    if (family.key.prefixLength != number.prefixLength || units.size() != number.prefixLength + suffixLength) {
        return false;
    }
    for (std::size_t i = 0; i < number.prefixLength; ++i) {
        if (zav::upcaseUnit(name[i]) != units[i]) {
            return false;
        }
    }
    for (std::size_t i = 0; i < suffixLength; ++i) {
        if (zav::upcaseUnit(name[suffixStart + i]) != units[number.prefixLength + i]) {
            return false;
        }
    }
    return true;
}

ZAVSequenceGroup sequenceOf(const Bucket& first, std::size_t padding) {
    ZAVSequenceGroup group;
    group.isSequence = true;
    group.name = first.firstName;
    group.prefix = first.firstName.substr(0, first.prefixLength);
    group.suffix = first.firstName.substr(first.suffixStart);
    group.padding = static_cast<std::uint32_t>(padding);
    return group;
}

void addFrames(ZAVSequenceGroup& group, const Bucket& bucket) {
    group.frames.insert(group.frames.end(), bucket.frames.begin(), bucket.frames.end());
}

void sortFrames(std::vector<std::int64_t>& frames) {
    // Padded frames of a listing in order mostly come sorted already.
    if (!std::is_sorted(frames.begin(), frames.end())) {
        std::sort(frames.begin(), frames.end());
    }
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

} // namespace

struct ZAVSequenceGrouper::State {
    std::size_t count = 0; ///< names added
    std::vector<Family> families;
    std::unordered_map<FamilyKey, std::size_t, FamilyKeyHash> index;
    std::vector<Single> singles;
    // The family and bucket of the name before: a listing's names of one sequence mostly come together.
    std::size_t lastFamily = 0;
    std::size_t lastBucket = 0;
    bool haveLast = false;

    void add(const unsigned short* name, std::size_t length);
    void addSingle(const unsigned short* name, std::size_t length);
    std::vector<ZAVSequenceGroup> finish() const;
};

void ZAVSequenceGrouper::State::addSingle(const unsigned short* name, std::size_t length) {
    singles.push_back(Single{count, ZAVName16(name, length)});
    ++count;
}

void ZAVSequenceGrouper::State::add(const unsigned short* name, std::size_t length) {
    ZAVFrameNumber number{};
    if (!ParseFrameNumber(name, length, &number)) {
        addSingle(name, length);
        return;
    }
    if (!haveLast || !inFamily(families[lastFamily], name, length, number)) {
        FamilyKey key{ZAVName16(), number.prefixLength};
        const std::size_t suffixStart = number.prefixLength + number.width;
        key.units.reserve(length - number.width);
        for (std::size_t i = 0; i < length; ++i) {
            if (i < number.prefixLength || i >= suffixStart) {
                key.units.push_back(zav::upcaseUnit(name[i]));
            }
        }
        auto found = index.find(key);
        if (found == index.end()) {
            families.push_back(Family{key, {}});
            try {
                found = index.emplace(std::move(key), families.size() - 1).first;
            } catch (...) {
                families.pop_back();
                throw;
            }
        }
        lastFamily = found->second;
        lastBucket = families[lastFamily].buckets.size();
        haveLast = true;
    }
    std::vector<Bucket>& buckets = families[lastFamily].buckets;
    const auto fits = [&](const Bucket& bucket) {
        return bucket.width == number.width && bucket.padded == number.padded;
    };
    if (lastBucket >= buckets.size() || !fits(buckets[lastBucket])) {
        lastBucket = static_cast<std::size_t>(std::find_if(buckets.begin(), buckets.end(), fits) - buckets.begin());
        if (lastBucket == buckets.size()) {
            buckets.push_back(Bucket{number.width, number.padded, count, ZAVName16(name, length),
                                     number.prefixLength, number.prefixLength + number.width, {}});
        }
    }
    buckets[lastBucket].frames.push_back(number.frame);
    ++count;
}

std::vector<ZAVSequenceGroup> ZAVSequenceGrouper::State::finish() const {
    // Each group with the listing index of its first name.
    std::vector<std::pair<std::size_t, ZAVSequenceGroup>> groups;
    for (const Family& family : families) {
        // Padded classes first, so that unpadded numbers that fill a width find it.
        std::vector<std::size_t> paddedGroup(family.buckets.size(), 0);
        const Bucket* unpaddedFirst = nullptr;
        for (std::size_t b = 0; b < family.buckets.size(); ++b) {
            const Bucket& bucket = family.buckets[b];
            if (bucket.padded) {
                groups.emplace_back(bucket.firstIndex, sequenceOf(bucket, bucket.width));
                addFrames(groups.back().second, bucket);
                paddedGroup[b] = groups.size();
            }
        }
        std::vector<const Bucket*> unpadded;
        for (const Bucket& bucket : family.buckets) {
            if (bucket.padded) {
                continue;
            }
            auto padded = std::find_if(family.buckets.begin(), family.buckets.end(), [&](const Bucket& other) {
                return other.padded && other.width == bucket.width;
            });
            if (padded == family.buckets.end()) {
                unpadded.push_back(&bucket);
                if (unpaddedFirst == nullptr || bucket.firstIndex < unpaddedFirst->firstIndex) {
                    unpaddedFirst = &bucket;
                }
                continue;
            }
            auto& entry = groups[paddedGroup[static_cast<std::size_t>(padded - family.buckets.begin())] - 1];
            if (bucket.firstIndex < entry.first) {
                // An unpadded name came first: the group shows its spelling.
                ZAVSequenceGroup joined = sequenceOf(bucket, bucket.width);
                joined.frames = std::move(entry.second.frames);
                entry = {bucket.firstIndex, std::move(joined)};
            }
            addFrames(entry.second, bucket);
        }
        if (unpaddedFirst != nullptr) {
            groups.emplace_back(unpaddedFirst->firstIndex, sequenceOf(*unpaddedFirst, 0));
            for (const Bucket* bucket : unpadded) {
                addFrames(groups.back().second, *bucket);
            }
        }
    }
    for (const Single& single : singles) {
        ZAVSequenceGroup group;
        group.name = single.name;
        groups.emplace_back(single.index, std::move(group));
    }
    std::sort(groups.begin(), groups.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<ZAVSequenceGroup> result;
    result.reserve(groups.size());
    for (auto& entry : groups) {
        sortFrames(entry.second.frames);
        result.push_back(std::move(entry.second));
    }
    return result;
}

ZAVSequenceGrouper::ZAVSequenceGrouper() {
    try {
        _state = std::make_unique<State>();
    } catch (const std::bad_alloc&) {
        throw E_OUTOFMEMORY;
    }
}

ZAVSequenceGrouper::~ZAVSequenceGrouper() = default;

void ZAVSequenceGrouper::Add(const unsigned short* name, std::size_t length) {
    if (name == nullptr && length != 0) {
        throw E_INVALIDARG;
    }
    try {
        _state->add(name != nullptr ? name : kEmptyName, length);
    } catch (const std::bad_alloc&) {
        throw E_OUTOFMEMORY;
    }
}

void ZAVSequenceGrouper::AddSingle(const unsigned short* name, std::size_t length) {
    if (name == nullptr && length != 0) {
        throw E_INVALIDARG;
    }
    try {
        _state->addSingle(name != nullptr ? name : kEmptyName, length);
    } catch (const std::bad_alloc&) {
        throw E_OUTOFMEMORY;
    }
}

std::vector<ZAVSequenceGroup> ZAVSequenceGrouper::Finish() {
    try {
        std::vector<ZAVSequenceGroup> groups = _state->finish();
        *_state = State();
        return groups;
    } catch (const std::bad_alloc&) {
        throw E_OUTOFMEMORY;
    }
}

} // namespace UTIL
