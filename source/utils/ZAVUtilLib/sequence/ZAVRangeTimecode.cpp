// SPDX-License-Identifier: Apache-2.0
// The timecode of a range of frames: its first and last frame's labels and its duration.
#include "ZAVResult.h"
#include "ZAVSequence.h"

#include <cstring>

namespace UTIL {

namespace {

/// The frames in 120 hours at `rate` in the counting that ConvertFramesToTC uses.
std::int64_t endOfCounting(std::uint32_t rate, bool dropFrame) {
    if (dropFrame && (rate == 30 || rate == 60)) {
        return GetMaxDuration(rate);
    }
    return static_cast<std::int64_t>(432000) * rate;
}

} // namespace

std::int32_t ConvertFrameRangeToTC(std::int64_t first, std::int64_t last, std::uint32_t rate, bool dropFrame,
                                   ZAVRangeTimecode* pTimecode) {
    if (pTimecode == nullptr || first > last) {
        return E_INVALIDARG;
    }
    ZAVRangeTimecode result{};
    std::int32_t code = ConvertFramesToTCString(first, rate, dropFrame, result.first, sizeof result.first);
    if (code == S_OK) {
        code = ConvertFramesToTCString(last, rate, dropFrame, result.last, sizeof result.last);
    }
    if (code != S_OK) {
        return code;
    }
    // Both frames lie within 120 hours, so the duration is at most all of them.
    result.durationFrames = last - first + 1;
    if (result.durationFrames == endOfCounting(rate, dropFrame)) {
        // 120 hours is the frame past the last, which has no label: frame 0's label with hours 120, so that
        // the frames keep the rate's digits ("120:00:00:000" at 120).
        char zero[kTCStringSize];
        code = ConvertFramesToTCString(0, rate, dropFrame, zero, sizeof zero);
        if (code != S_OK) {
            return code;
        }
        std::memcpy(result.duration, "120", 3);
        std::memcpy(result.duration + 3, zero + 2, std::strlen(zero + 2) + 1);
    } else {
        code = ConvertFramesToTCString(result.durationFrames, rate, dropFrame, result.duration,
                                       sizeof result.duration);
        if (code != S_OK) {
            return code;
        }
    }
    *pTimecode = result;
    return S_OK;
}

} // namespace UTIL
