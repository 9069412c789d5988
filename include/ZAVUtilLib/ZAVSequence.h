// SPDX-License-Identifier: Apache-2.0
// ZAVSequence: image sequences: the names of a listing grouped into frame sequences and single files, frame
// ranges as text (1-10, 1-10x2, 1-3,5,7-9, -5-5) and the timecode of a range.
#pragma once

#include "ZAVExport.h"
#include "ZAVMedia.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace UTIL {

/// A name in the library's form: UTF-16 units (U+DC80..U+DCFF for bytes that are not UTF-8, U+F000 + code for
/// characters that Windows refuses in a name), without a terminating zero.
using ZAVName16 = std::basic_string<unsigned short>;

/// Where a name holds its frame number: the last run of decimal digits followed by a period or ending the
/// name, with a "-" before it read as a minus sign when a period, "_" or the name's start stands before the
/// "-". The prefix is the name before the number (sign included in the number), the suffix the name after it.
struct ZAVFrameNumber {
    std::size_t prefixLength; ///< units before the number (before its sign)
    std::size_t width;        ///< units of the number, the sign included
    std::int64_t frame;       ///< the number's value
    bool padded;              ///< its first digit is 0: the number is padded to `width`
};

/// Reads the frame number of the `length` units at `name` into `*pNumber`. Returns true when the name has
/// one whose value fits a signed 64-bit integer; false (nothing written) for a name without one, a null
/// pointer, or a number that does not fit (such a name is a single file).
ZAV_API bool ParseFrameNumber(const unsigned short* name, std::size_t length, ZAVFrameNumber* pNumber);

/// One group of a listing: a sequence of frames, or a single file.
struct ZAVSequenceGroup {
    /// True for a sequence (prefix, suffix, padding, frames); false for a single file (`name` alone).
    bool isSequence = false;
    /// The group's first name in the order of the listing: a single file's name.
    ZAVName16 name;
    /// The sequence's prefix and suffix as its first name spells them.
    ZAVName16 prefix;
    ZAVName16 suffix;
    /// The width of its frame numbers, a minus sign included; 0 when they are not padded.
    std::uint32_t padding = 0;
    /// Its frames, ascending, each once (names that differ only in case with one frame give it once).
    std::vector<std::int64_t> frames;
};

/// Groups the names of one listing, given one at a time in the listing's order, into sequences and single
/// files. Names with a frame number whose prefixes and suffixes are equal as Windows compares names (any
/// case) belong to one sequence when their numbers have the same padding: a number whose first digit is 0
/// is padded to its width; one without a leading zero joins the padded sequence of its prefix and suffix
/// whose width it fills exactly, else the unpadded one. A name that fits no other is a sequence of one
/// frame; a name without a frame number is a single file. Holds the frame numbers and the first name of
/// each group, not the names themselves. Used by one thread at a time.
class ZAV_API ZAVSequenceGrouper {
public:
    /// An empty grouper. Throws E_OUTOFMEMORY.
    ZAVSequenceGrouper();
    ~ZAVSequenceGrouper();
    ZAVSequenceGrouper(const ZAVSequenceGrouper&) = delete;
    ZAVSequenceGrouper& operator=(const ZAVSequenceGrouper&) = delete;

    /// Adds the next name of the listing: the `length` units at `name` (a null `name` with length 0 is the
    /// empty name). Throws E_INVALIDARG for a null `name` with a length, E_OUTOFMEMORY when it cannot be held.
    void Add(const unsigned short* name, std::size_t length);

    /// Adds the next entry of the listing as a single file whatever its name holds (a directory, say).
    /// Throws as Add.
    void AddSingle(const unsigned short* name, std::size_t length);

    /// The groups of the names added, in the listing's order of each group's first name; the grouper is
    /// empty again afterwards. Throws E_OUTOFMEMORY when the groups cannot be made (the names stay added).
    std::vector<ZAVSequenceGroup> Finish();

private:
    struct State;
    std::unique_ptr<State> _state;
};

/// The most frames that ParseFrameRange makes of a text unless told otherwise.
inline constexpr std::size_t kFrameRangeMaxFrames = std::size_t{1} << 24;

/// Writes the ascending frames `frames` (each once) as range text into `text`: comma-separated parts, each
/// a frame ("7"), a run of consecutive frames ("1-10") or a run of three or more with a step ("1-13x4"),
/// negative frames with their sign ("-5-5", "-10--5"); the empty text for no frames. Runs are taken
/// greedily from the first frame. Returns 0; E_INVALIDARG (`text` unchanged) for frames that are not
/// strictly ascending; E_OUTOFMEMORY.
ZAV_API std::int32_t FormatFrameRange(const std::vector<std::int64_t>& frames, std::string& text);

/// Reads range text into `frames`, ascending and each once: what FormatFrameRange writes, and also parts
/// that overlap, run downwards ("10-1", "10-1x3") or step past their end ("1-10x4" is 1, 5, 9). The empty
/// text gives no frames. Returns 0; E_INVALIDARG (`frames` unchanged) for a null `text`, text that is not
/// such a range (spaces included, a step of 0, a number outside the signed 64-bit range) or one whose
/// parts hold more than `maxFrames` frames together (a frame of two parts counted twice); E_OUTOFMEMORY.
ZAV_API std::int32_t ParseFrameRange(const char* text, std::vector<std::int64_t>& frames,
                                     std::size_t maxFrames = kFrameRangeMaxFrames);

/// Writes the frames missing between the first and the last of the ascending `frames` as range text into
/// `text` (without listing them one by one: a gap of any size is one part) and their count into `*pCount`
/// when it is not null. Returns 0; E_INVALIDARG (nothing written) for frames that are not strictly
/// ascending; E_OUTOFMEMORY.
ZAV_API std::int32_t FormatMissingFrames(const std::vector<std::int64_t>& frames, std::string& text,
                                         std::uint64_t* pCount);

/// The timecode of a range of frames, frame N at the timecode of N frames from 00:00:00:00.
struct ZAVRangeTimecode {
    char first[kTCStringSize];    ///< the label of the first frame
    char last[kTCStringSize];     ///< the label of the last frame
    char duration[kTCStringSize]; ///< the label of the range's length, last - first + 1 frames
    std::int64_t durationFrames;  ///< last - first + 1
};

/// The timecode of frames `first` to `last` at `rate` (and drop frame as ConvertFramesToTC counts it) into
/// `*pTimecode`. A range that spans all of 120 hours has the duration label "120:00:00:00" (";" before the
/// frames in drop frame). Returns 0; E_INVALIDARG (nothing written) for a null `pTimecode`, `first` above
/// `last`, or a frame that ConvertFramesToTC refuses (negative, or at or past the end of 120 hours, or a rate
/// outside 1 to 9942). Needs no started library.
ZAV_API std::int32_t ConvertFrameRangeToTC(std::int64_t first, std::int64_t last, std::uint32_t rate,
                                           bool dropFrame, ZAVRangeTimecode* pTimecode);

} // namespace UTIL
