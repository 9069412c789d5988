// Frame counts back to timecode: the fields and the label text, drop frame at 30 and 60.
#include "ZAVMedia.h"
#include "ZAVResult.h"

#include <cstring>

namespace UTIL {

namespace {

/// The highest rate whose 120 hours (432000 seconds) fit a 32-bit frame count.
constexpr std::uint32_t kHighestRate = 9942;
constexpr std::uint64_t kSecondsIn120Hours = 432000;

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
    const std::uint32_t blocks = count / kTenMinutes;
    std::uint32_t rest = count % kTenMinutes;
    std::uint32_t minute = 0; // within the block of ten; minute 0 keeps every frame
    if (rest >= kFullMinute) {
        rest -= kFullMinute;
        minute = 1 + rest / kDroppingMinute;
        rest = rest % kDroppingMinute + kDrop; // the labels of a dropping minute start at kDrop
    }
    const std::uint32_t minutes = blocks * 10 + minute;
    return Timecode{minutes / 60, minutes % 60, rest / Rate, rest % Rate};
}

Timecode plainTimecode(std::uint32_t count, std::uint32_t rate) {
    const std::uint32_t seconds = count / rate;
    return Timecode{seconds / 3600, seconds / 60 % 60, seconds % 60, count - seconds * rate};
}

/// Whether `frameCount` is a frame of the 120 hours at `rate` and sets `*pTimecode` to its timecode.
bool timecodeOf(std::int64_t frameCount, std::uint32_t rate, bool dropFrame, Timecode* pTimecode) {
    if (rate == 0 || rate > kHighestRate || frameCount < 0) {
        return false;
    }
    const bool drop = dropFrame && (rate == 30 || rate == 60);
    const std::uint64_t end = drop ? GetMaxDuration(rate) : kSecondsIn120Hours * rate;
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

/// Writes `value` in decimal with at least `width` digits (zeros in front) and gives the end.
char* writeDecimal(char* out, std::uint32_t value, unsigned width) {
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < width) {
        digits[count++] = '0';
    }
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

/// Writes a field below 100 as two digits.
char* writeTwoDigits(char* out, std::uint32_t value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

/// The digits of the highest frame number at `rate`, at least two.
unsigned frameDigits(std::uint32_t rate) {
    return rate <= 100 ? 2 : rate <= 1000 ? 3 : 4;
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
    Timecode timecode{};
    if (text == nullptr || !timecodeOf(frameCount, rate, dropFrame, &timecode)) {
        return E_INVALIDARG;
    }
    char label[kTCStringSize];
    char* end =
        timecode.hours < 100 ? writeTwoDigits(label, timecode.hours) : writeDecimal(label, timecode.hours, 3);
    *end++ = ':';
    end = writeTwoDigits(end, timecode.minutes);
    *end++ = ':';
    end = writeTwoDigits(end, timecode.seconds);
    *end++ = dropFrame && (rate == 30 || rate == 60) ? ';' : ':';
    end = rate <= 100 ? writeTwoDigits(end, timecode.frames)
                      : writeDecimal(end, timecode.frames, frameDigits(rate));
    *end++ = '\0';
    const auto length = static_cast<std::size_t>(end - label);
    if (size < length) {
        return E_INVALIDARG;
    }
    std::memcpy(text, label, length);
    return S_OK;
}

} // namespace UTIL
