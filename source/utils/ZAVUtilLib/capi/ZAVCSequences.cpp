// SPDX-License-Identifier: Apache-2.0
// The C interface: a listing's names grouped into image sequences, frame range text, and a range's timecode.
#include "capi/ZAVCBoundary.h"

#include "ZAVFileNameCodec.h"
#include "ZAVSequence.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace UTIL::capi;

namespace {

/// One group with its texts, as the C interface hands them out.
struct GroupRecord {
    // The defaults describe a group that is a single file: only its name gets filled in, and the
    // numbers and other texts stay zero or empty.
    std::uint32_t isSequence = 0;
    // The least number of digits in the pattern's frame field; 0 stands for numbers written
    // without leading zeros.
    std::uint32_t padding = 0;
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::uint64_t missing = 0;
    // Kept as numbers beside the range text, so that zav_sequences_frames can copy them out
    // without reading the text again.
    std::vector<std::int64_t> frames;
    // The strings from here on are lent to callers as plain pointers by zav_sequences_entries, so
    // they must not change or move while the handle lives.
    std::string name;
    std::string prefix;
    std::string suffix;
    std::string range;
    std::string pattern;
};

/// A groups handle's object; never changed once made, so calls from several threads may read it at once.
struct Groups {
    std::vector<GroupRecord> records;
};

using GroupTables = HandleTable<Groups>;

/// A name of a listing as the grouping reads it: on Linux the name on disk, whose characters that Windows
/// refuses become U+F000 + code as the C++ listing gives them; elsewhere its UTF-16 form.
Text16 listedName(const char* text) {
#if defined(_WIN32)
    return unitsOf(text);
#else
    Text16 name;
    zav::decodeDiskName(text, std::strlen(text), name);
    return name;
#endif
}

/// UTF-8 of a part of a name, as zav_listing_entries writes names.
std::string nameText(const UTIL::ZAVName16& units) {
    // textOf reads up to a NUL, so the part is copied into a terminated string first. That
    // temporary lasts until the call has returned.
    return textOf(Text16(units.begin(), units.end()).c_str(), true);
}

/// The printf form of a group: "%" of the name doubled.
std::string patternOf(const std::string& prefix, const std::string& suffix, std::uint32_t padding) {
    // Doubling keeps a "%" in the file name from being read as a conversion by printf. Prefix
    // "50%_", padding 4 and suffix ".exr" give "50%%_%04d.exr".
    std::string out;
    const auto literal = [&out](const std::string& text) {
        for (char c : text) {
            out += c;
            if (c == '%') {
                out += '%';
            }
        }
    };
    literal(prefix);
    out += padding == 0 ? "%d" : "%0" + std::to_string(padding) + "d";
    literal(suffix);
    return out;
}

/// The groups of `sequences`, or the refusal of a null or freed handle.
template <class Body>
std::int32_t withGroups(const zav_sequences* sequences, Body&& body) {
    return boundary([&]() -> std::int32_t {
        // `found` shares ownership until `body` has returned, so zav_sequences_free on another
        // thread cannot take the records away in the middle of a call.
        const std::shared_ptr<Groups> found = GroupTables::instance().find(sequences);
        if (found == nullptr) {
            return E_INVALIDARG;
        }
        return body(*found);
    });
}

} // namespace

extern "C" {

int32_t ZAV_CALL zav_sequences_group(const char* const* names_utf8, size_t count, zav_sequences** sequences) {
    // A null array is accepted together with a count of 0, which gives a valid handle without
    // names.
    if (sequences == nullptr || (names_utf8 == nullptr && count != 0)) {
        return E_INVALIDARG;
    }
    return boundary([&]() -> std::int32_t {
        // All pointers are checked before any name is decoded, so one null entry refuses the whole
        // call.
        for (std::size_t i = 0; i < count; ++i) {
            if (names_utf8[i] == nullptr) {
                return E_INVALIDARG;
            }
        }
        // Grouping needs the complete set: every name is added first, and the groups are asked for
        // once at the end.
        UTIL::ZAVSequenceGrouper grouper;
        for (std::size_t i = 0; i < count; ++i) {
            const Text16 name = listedName(names_utf8[i]);
            grouper.Add(name.data(), name.size());
        }
        auto made = std::make_shared<Groups>();
        for (const UTIL::ZAVSequenceGroup& group : grouper.Finish()) {
            GroupRecord record;
            record.name = nameText(group.name);
            if (group.isSequence) {
                record.isSequence = 1;
                record.padding = group.padding;
                // The range's ends come straight from the ends of the list, which therefore has to
                // be in ascending order and not empty for a sequence.
                record.first = group.frames.front();
                record.last = group.frames.back();
                record.prefix = nameText(group.prefix);
                record.suffix = nameText(group.suffix);
                // Built from the prefix and suffix already converted to UTF-8, so the pattern
                // matches the names as the caller sees them.
                record.pattern = patternOf(record.prefix, record.suffix, group.padding);
                std::string missing;
                // The second step runs only if the first succeeded. Its text is thrown away, as
                // only the number of missing frames is kept in the record.
                std::int32_t code = UTIL::FormatFrameRange(group.frames, record.range);
                if (code == 0) {
                    code = UTIL::FormatMissingFrames(group.frames, missing, &record.missing);
                }
                // One failing group ends the call: the groups made so far are released with
                // `made`, and the caller's handle variable is not written.
                if (code < 0) {
                    return code;
                }
                record.frames = group.frames;
            }
            made->records.push_back(std::move(record));
        }
        *sequences = reinterpret_cast<zav_sequences*>(GroupTables::instance().add(std::move(made)));
        return 0;
    });
}

int32_t ZAV_CALL zav_sequences_count(const zav_sequences* sequences, size_t* count) {
    if (count == nullptr) {
        return E_INVALIDARG;
    }
    return withGroups(sequences, [&](const Groups& groups) {
        *count = groups.records.size();
        return 0;
    });
}

int32_t ZAV_CALL zav_sequences_entries(const zav_sequences* sequences, size_t first, zav_sequence* groups,
                                       size_t capacity, size_t* written) {
    // Only the first element's struct_size is read, and it counts for the whole array. It must at
    // least cover the size field itself, which is written back into each element.
    if (groups == nullptr || written == nullptr || groups->struct_size < sizeof(std::uint32_t)) {
        return E_INVALIDARG;
    }
    return withGroups(sequences, [&](const Groups& found) -> std::int32_t {
        // A start equal to the number of groups is allowed and reports 0 written, which lets a
        // caller page until nothing comes. A greater one must be refused, or the subtraction below
        // would wrap around.
        if (first > found.records.size()) {
            return E_INVALIDARG;
        }
        // Each element is as large as the caller's header says; this library fills as much of it as both
        // know, and zeroes what a newer header adds.
        const std::size_t stride = groups->struct_size;
        const std::size_t filled = std::min(stride, sizeof(zav_sequence));
        // With 10 groups, first 8 and capacity 5 this gives 2.
        const std::size_t count = std::min(capacity, found.records.size() - first);
        auto* bytes = reinterpret_cast<unsigned char*>(groups);
        for (std::size_t i = 0; i < count; ++i) {
            const GroupRecord& record = found.records[first + i];
            // Zeroed as a whole so that a field not set below reaches the caller as 0, not as
            // leftover memory.
            zav_sequence group{};
            group.struct_size = static_cast<std::uint32_t>(stride);
            group.is_sequence = record.isSequence;
            group.padding = record.padding;
            group.first = record.first;
            group.last = record.last;
            group.count = record.frames.size();
            group.missing = record.missing;
            // This pointer and those below lead into the handle's own records. They stay valid
            // until the handle is freed, and the caller must not free them.
            group.name = record.name.c_str();
            group.prefix = record.prefix.c_str();
            group.suffix = record.suffix.c_str();
            // This is the range as text, empty for a single file; the numbers themselves come from
            // zav_sequences_frames.
            group.frames = record.range.c_str();
            group.pattern = record.isSequence != 0 ? record.pattern.c_str() : "";
            // Steps by the caller's stride, not by sizeof(zav_sequence): with a header of another
            // size, plain array indexing would hit the wrong places.
            unsigned char* element = bytes + i * stride;
            std::memcpy(element, &group, filled);
            if (stride > filled) {
                std::memset(element + filled, 0, stride - filled);
            }
        }
        *written = count;
        return 0;
    });
}

int32_t ZAV_CALL zav_sequences_frames(const zav_sequences* sequences, size_t index, int64_t* frames,
                                      size_t capacity, size_t* count) {
    // Null with a capacity of 0 asks only for the number of frames.
    if (count == nullptr || (frames == nullptr && capacity != 0)) {
        return E_INVALIDARG;
    }
    return withGroups(sequences, [&](const Groups& found) -> std::int32_t {
        if (index >= found.records.size()) {
            return E_INVALIDARG;
        }
        const std::vector<std::int64_t>& own = found.records[index].frames;
        *count = own.size();
        // Nothing is copied when the list does not fit, so the caller never gets a part of it. A
        // single file has no frames and succeeds even with capacity 0.
        if (capacity < own.size()) {
            return ZAV_E_BUFFERTOOSMALL;
        }
        std::copy(own.begin(), own.end(), frames);
        return 0;
    });
}

// Null or a handle already freed is not found in the table and has no effect. Texts obtained from
// zav_sequences_entries end with the handle.
void ZAV_CALL zav_sequences_free(zav_sequences* sequences) {
    (void)boundary([&] {
        GroupTables::instance().remove(sequences);
        return 0;
    });
}

int32_t ZAV_CALL zav_range_text_from_frames(const int64_t* frames, size_t count, char* out, size_t size,
                                            size_t* needed) {
    if (frames == nullptr && count != 0) {
        return E_INVALIDARG;
    }
    return boundary([&]() -> std::int32_t {
        // Null with a count of 0 forms an empty range, so the list is simply empty and the library
        // decides what that means.
        const std::vector<std::int64_t> list(frames, frames + count);
        std::string text;
        const std::int32_t code = UTIL::FormatFrameRange(list, text);
        // `needed` is written only once the text exists; an error from the library leaves it as it
        // was.
        return code < 0 ? code : writeText(text, out, size, needed);
    });
}

int32_t ZAV_CALL zav_frames_from_range_text(const char* text, int64_t* frames, size_t capacity, size_t* count) {
    if (text == nullptr || count == nullptr || (frames == nullptr && capacity != 0)) {
        return E_INVALIDARG;
    }
    return boundary([&]() -> std::int32_t {
        std::vector<std::int64_t> list;
        // The limit bounds the memory that a short text can ask for: "1-1000000000" is a few
        // characters but would name a billion frames.
        const std::int32_t code = UTIL::ParseFrameRange(text, list, ZAV_RANGE_MAX_FRAMES);
        if (code < 0) {
            return code;
        }
        *count = list.size();
        // The count is already set, so a first call with capacity 0 learns the size. The text is
        // parsed again in the second call.
        if (capacity < list.size()) {
            return ZAV_E_BUFFERTOOSMALL;
        }
        std::copy(list.begin(), list.end(), frames);
        return 0;
    });
}

int32_t ZAV_CALL zav_missing_text_from_frames(const int64_t* frames, size_t count, char* out, size_t size,
                                              size_t* needed, uint64_t* missing) {
    if (frames == nullptr && count != 0) {
        return E_INVALIDARG;
    }
    return boundary([&]() -> std::int32_t {
        const std::vector<std::int64_t> list(frames, frames + count);
        std::string text;
        std::uint64_t absent = 0;
        std::int32_t code = UTIL::FormatMissingFrames(list, text, &absent);
        if (code == 0) {
            code = writeText(text, out, size, needed);
        }
        // Reported only together with the text: a call that just asks for the buffer size ends
        // with ZAV_E_BUFFERTOOSMALL and leaves `*missing` unwritten.
        if (code == 0 && missing != nullptr) {
            *missing = absent;
        }
        return code;
    });
}

int32_t ZAV_CALL zav_range_timecode_of_frames(int64_t first, int64_t last, uint32_t rate, int drop,
                                              zav_range_timecode* timecode) {
    // The structure must be there in full, unlike in zav_sequences_entries, where a shorter
    // element is filled as far as it goes.
    if (timecode == nullptr || timecode->struct_size < sizeof(zav_range_timecode)) {
        return E_INVALIDARG;
    }
    // Converted into a local first, so the caller's structure stays unchanged if the range or rate
    // is refused.
    UTIL::ZAVRangeTimecode made{};
    const std::int32_t code = UTIL::ConvertFrameRangeToTC(first, last, rate, drop != 0, &made);
    if (code < 0) {
        return code;
    }
    static_assert(sizeof timecode->first >= UTIL::kTCStringSize, "a label and its NUL fit");
    timecode->reserved = 0;
    timecode->duration_frames = made.durationFrames;
    // The copies below leave out the NUL, so these zeros end each label. They also clear what a
    // longer label from an earlier call left behind.
    std::memset(timecode->first, 0, sizeof timecode->first);
    std::memset(timecode->last, 0, sizeof timecode->last);
    std::memset(timecode->duration, 0, sizeof timecode->duration);
    std::memcpy(timecode->first, made.first, std::strlen(made.first));
    std::memcpy(timecode->last, made.last, std::strlen(made.last));
    std::memcpy(timecode->duration, made.duration, std::strlen(made.duration));
    return 0;
}

} // extern "C"
