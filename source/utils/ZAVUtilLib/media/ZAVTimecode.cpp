// SPDX-License-Identifier: Apache-2.0
// Timecode to frame count and the maximum duration at a frame rate, in 32-bit arithmetic that wraps.
#include "ZAVMedia.h"
#include "ZAVResult.h"

namespace UTIL {

namespace {

// SMPTE ST 12-1 drop-frame counting: at a nominal 30 (and 60) frames per second, frame numbers 0 and 1 (0 to
// 3) are left out at the start of every minute except minutes 0, 10, 20, 30, 40 and 50.
constexpr std::uint32_t kDropAt30 = 2;
constexpr std::uint32_t kDropAt60 = 4;

/// The frame numbers left out at the start of a dropping minute; only the exact rates 30 and 60 drop.
std::uint32_t dropCount(std::uint32_t rate) {
    if (rate == 30) {
        return kDropAt30;
    }
    if (rate == 60) {
        return kDropAt60;
    }
    return 0;
}

} // namespace

std::int32_t ConvertTCToFrames(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                               std::uint32_t frames, std::uint32_t rate, bool dropFrame,
                               std::uint32_t* pFrames) {
    if (pFrames == nullptr) {
        return E_INVALIDARG;
    }
    *pFrames = 0;
    const std::uint32_t drop = dropFrame ? dropCount(rate) : 0;
    // A minute whose number is not a multiple of ten, and a block of ten minutes whose first keeps all.
    const std::uint32_t framesPerMinute = 60u * rate - drop;
    const std::uint32_t framesPerTenMinutes = 600u * rate - 9u * drop;
    const std::uint32_t tens = minutes / 10u;
    const std::uint32_t units = minutes % 10u;
    *pFrames = hours * 6u * framesPerTenMinutes + tens * framesPerTenMinutes + units * framesPerMinute +
               seconds * rate + frames;
    return S_OK;
}

std::uint32_t GetMaxDuration(std::uint32_t rate) {
    // 432000 seconds in 120 hours; 6480 of its minutes (120 x 54) are not multiples of ten and drop.
    return 432000u * rate - 6480u * dropCount(rate);
}

} // namespace UTIL
