// SPDX-License-Identifier: Apache-2.0
// Frame counts back to timecode: the fields and the label text, drop frame at 30 and 60.
#include "ZAVMedia.h"
#include "ZAVResult.h"

#include <cstring>

namespace UTIL {

namespace {

/// The highest rate whose 120 hours (432000 seconds) fit a 32-bit frame count.
constexpr std::uint32_t kHighestRate = 9942;
constexpr std::uint64_t kSecondsIn120Hours = 432000;
/// The room for the shortest label with two-digit frames and its zero ("00:00:00:00"); one more byte for
/// three-digit hours.
constexpr std::size_t kShortLabelSize = 12;

struct Timecode {
    std::uint32_t hours;
    std::uint32_t minutes;
    std::uint32_t seconds;
    std::uint32_t frames;
};

/// SMPTE ST 12-1 drop frame at a nominal `Rate` of 30 or 60: Rate / 15 frame numbers are left out at the
/// start of every minute except minutes 0, 10, 20, 30, 40 and 50. A template so that every divisor is a
/// constant.
template <std::uint32_t Rate>
Timecode dropFrameTimecode(std::uint32_t count) {
    constexpr std::uint32_t kDrop = Rate / 15;
    constexpr std::uint32_t kFullMinute = 60 * Rate;
    constexpr std::uint32_t kDroppingMinute = kFullMinute - kDrop;
    constexpr std::uint32_t kTenMinutes = 10 * kFullMinute - 9 * kDrop;
    // Six blocks of ten minutes to the hour: the block gives the hours and the tens of the minutes.
    const std::uint32_t blocks = count / kTenMinutes;
    const std::uint32_t rest = count - blocks * kTenMinutes;
    // Minute m > 0 of a block starts at m x kDroppingMinute + kDrop with the label frame kDrop, so one
    // division of the rest past kDrop gives the minute and one product the frame within it, minute 0
    // included (its first kDrop frames are taken as kDrop for the division only).
    const std::uint32_t minute = ((rest < kDrop ? kDrop : rest) - kDrop) / kDroppingMinute;
    const std::uint32_t within = rest - minute * kDroppingMinute;
    const std::uint32_t hours = blocks / 6;
    return Timecode{hours, (blocks - hours * 6) * 10 + minute, within / Rate, within % Rate};
}

Timecode plainTimecode(std::uint32_t count, std::uint32_t rate) {
    const std::uint32_t seconds = count / rate;
    return Timecode{seconds / 3600, seconds / 60 % 60, seconds % 60, count - seconds * rate};
}

/// Whether drop frame applies: asked for, at one of the two rates that drop.
bool dropsFrames(std::uint32_t rate, bool dropFrame) {
    return dropFrame && (rate == 30 || rate == 60);
}

/// Whether `frameCount` is a frame of the 120 hours at `rate` and sets `*pTimecode` to its timecode.
bool timecodeOf(std::int64_t frameCount, std::uint32_t rate, bool dropFrame, Timecode* pTimecode) {
    if (rate == 0 || rate > kHighestRate || frameCount < 0) {
        return false;
    }
    const bool drop = dropsFrames(rate, dropFrame);
    // The frames of 120 hours; 6480 of its minutes (120 x 54) drop rate / 15 frame numbers each.
    const std::uint64_t end = kSecondsIn120Hours * rate - (drop ? 6480u * (rate / 15) : 0u);
    if (static_cast<std::uint64_t>(frameCount) >= end) {
        return false;
    }
    const auto count = static_cast<std::uint32_t>(frameCount);
    if (!drop) {
        *pTimecode = plainTimecode(count, rate);
    } else if (rate == 30) {
        *pTimecode = dropFrameTimecode<30>(count);
    } else {
        *pTimecode = dropFrameTimecode<60>(count);
    }
    return true;
}

/// The last two digits of 0 to 119, two characters each: a field is written without a division, hours
/// from 100 on included.
struct TwoDigits {
    char pairs[240];
    constexpr TwoDigits() : pairs() {
        for (int i = 0; i < 120; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10 % 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr TwoDigits kTwoDigits;

/// Writes a field below 100 as two digits and gives the end.
char* writeTwoDigits(char* out, std::uint32_t value) {
    std::memcpy(out, kTwoDigits.pairs + 2 * value, 2);
    return out + 2;
}

/// Writes the frames of a rate above 100 with as many digits as its highest frame number has.
char* writeWideFrames(char* out, std::uint32_t frames, std::uint32_t rate) {
    if (rate > 1000) {
        out = writeTwoDigits(out, frames / 100);
    } else {
        *out++ = static_cast<char>('0' + frames / 100);
    }
    return writeTwoDigits(out, frames % 100);
}

/// 1 for hours from 100 to 119, 0 below: by arithmetic, as a test of the hours becomes a branch that spread
/// counts mispredict.
std::size_t hundredsOf(std::uint32_t hours) {
    return (std::size_t{hours} + 28) >> 7;
}

/// Writes the label of `timecode` with two-digit frames and `separator` before them at `out` (room for the
/// label and its zero) and gives its length with the zero. Writes no byte past the zero.
inline std::size_t writeShortLabel(char* out, const Timecode& timecode, char separator) {
    // Hours stay below 120: a hundreds digit is always 1, and is written over when there is none.
    const std::size_t hundreds = hundredsOf(timecode.hours);
    out[0] = '1';
    char* const at = out + hundreds;
    // Byte stores and table loads rather than arithmetic on the digits: the arithmetic units are what a
    // label keeps busy.
    std::memcpy(at, kTwoDigits.pairs + 2 * std::size_t{timecode.hours}, 2);
    at[2] = ':';
    std::memcpy(at + 3, kTwoDigits.pairs + 2 * std::size_t{timecode.minutes}, 2);
    at[5] = ':';
    std::memcpy(at + 6, kTwoDigits.pairs + 2 * std::size_t{timecode.seconds}, 2);
    at[8] = separator;
    std::memcpy(at + 9, kTwoDigits.pairs + 2 * std::size_t{timecode.frames}, 2);
    at[11] = '\0';
    return kShortLabelSize + hundreds;
}

/// Writes the label of `timecode` at `out` (room for kTCStringSize) and gives its length with the zero.
std::size_t writeLabel(char* out, const Timecode& timecode, std::uint32_t rate, bool drop) {
    if (rate <= 100) {
        return writeShortLabel(out, timecode, drop ? ';' : ':');
    }
    out[0] = '1';
    char* end = writeTwoDigits(out + (timecode.hours >= 100 ? 1 : 0), timecode.hours % 100);
    *end++ = ':';
    end = writeTwoDigits(end, timecode.minutes);
    *end++ = ':';
    end = writeTwoDigits(end, timecode.seconds);
    *end++ = ':';
    end = writeWideFrames(end, timecode.frames, rate);
    *end++ = '\0';
    return static_cast<std::size_t>(end - out);
}

/// The label of a drop-frame count at `Rate` 30 or 60 written at `text`, which has room for `size` bytes and
/// at least kShortLabelSize: the range test and every divisor constant.
template <std::uint32_t Rate>
std::int32_t writeDropFrameLabel(std::int64_t frameCount, char* text, std::size_t size) {
    constexpr std::uint64_t kEnd = kSecondsIn120Hours * Rate - 6480u * (Rate / 15);
    // A negative count converts to one far past the end.
    if (static_cast<std::uint64_t>(frameCount) >= kEnd) {
        return E_INVALIDARG;
    }
    const Timecode timecode = dropFrameTimecode<Rate>(static_cast<std::uint32_t>(frameCount));
    if (size < kShortLabelSize + hundredsOf(timecode.hours)) {
        return E_INVALIDARG;
    }
    writeShortLabel(text, timecode, ';');
    return S_OK;
}

/// The label of any count at any rate into `size` bytes at `text`. Kept out of ConvertFramesToTCString so
/// that its drop-frame path does not set up this one's frame.
[[gnu::noinline]] std::int32_t writeAnyLabel(std::int64_t frameCount, std::uint32_t rate, bool dropFrame,
                                             char* text, std::size_t size) {
    Timecode timecode{};
    if (!timecodeOf(frameCount, rate, dropFrame, &timecode)) {
        return E_INVALIDARG;
    }
    // Written in place when the buffer has room for any label; a smaller one takes it only when it fits.
    char label[kTCStringSize];
    char* const out = size >= kTCStringSize ? text : label;
    const std::size_t length = writeLabel(out, timecode, rate, dropsFrames(rate, dropFrame));
    if (out == label) {
        if (size < length) {
            return E_INVALIDARG;
        }
        std::memcpy(text, label, length);
    }
    return S_OK;
}

} // namespace

std::int32_t ConvertFramesToTC(std::int64_t frameCount, std::uint32_t rate, bool dropFrame,
                               std::uint32_t* pHours, std::uint32_t* pMinutes, std::uint32_t* pSeconds,
                               std::uint32_t* pFrames) {
    Timecode timecode{};
    if (pHours == nullptr || pMinutes == nullptr || pSeconds == nullptr || pFrames == nullptr ||
        !timecodeOf(frameCount, rate, dropFrame, &timecode)) {
        return E_INVALIDARG;
    }
    *pHours = timecode.hours;
    *pMinutes = timecode.minutes;
    *pSeconds = timecode.seconds;
    *pFrames = timecode.frames;
    return S_OK;
}

std::int32_t ConvertFramesToTCString(std::int64_t frameCount, std::uint32_t rate, bool dropFrame, char* text,
                                     std::size_t size) {
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    if (dropFrame && size >= kShortLabelSize) {
        if (rate == 30) {
            return writeDropFrameLabel<30>(frameCount, text, size);
        }
        if (rate == 60) {
            return writeDropFrameLabel<60>(frameCount, text, size);
        }
    }
    return writeAnyLabel(frameCount, rate, dropFrame, text, size);
}

} // namespace UTIL
