// SPDX-License-Identifier: Apache-2.0
// The C interface: timecode and durations, AAF time stamps and MobIDs, file URLs and file names.
#include "capi/ZAVCBoundary.h"

#include "ZAVMedia.h"
#include "ZAVString.h"

#include <cstring>
#include <limits>

using namespace UTIL::capi;

namespace {

/// The highest rate whose 120 hours fit a 32-bit count.
constexpr std::uint32_t kMaxRate = 9942;

/// Reads `digits` decimal digits (at least `least`, at most `most`) at `text[at]`; false when there are none.
bool readField(const char* text, std::size_t& at, std::size_t least, std::size_t most, std::uint32_t& value) {
    // On success `at` stands on the first character after the digits, so the caller tests the
    // separator there. On failure it may have moved, and callers give up on the whole label.
    std::size_t count = 0;
    value = 0;
    while (text[at] >= '0' && text[at] <= '9') {
        // The digit is counted before it is added, so the largest `most` in use, 4, keeps the
        // value at 9999 or below and the multiplication cannot overflow. With a limit of 2, "123"
        // fails at the 3 instead of stopping there.
        if (++count > most) {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
        ++at;
    }
    return count >= least;
}

// The caller's struct_size must cover the whole structure as this library knows it. A larger one
// from a newer header is accepted, and what lies beyond the known fields is not touched.
bool validStampSize(const zav_timestamp* stamp) {
    return stamp != nullptr && stamp->struct_size >= sizeof(zav_timestamp);
}

bool validMobIDSize(const zav_mobid* mobid) {
    return mobid != nullptr && mobid->struct_size >= sizeof(zav_mobid);
}

// struct_size is left alone, because it belongs to the caller and describes the caller's memory.
void fromStamp(const UTIL::aafTimeStamp_t& from, zav_timestamp& to) {
    to.year = from.date.year;
    to.month = from.date.month;
    to.day = from.date.day;
    to.hour = from.time.hour;
    to.minute = from.time.minute;
    to.second = from.time.second;
    to.fraction = from.time.fraction;
}

/// `from` as the library's stamp; false for a field that the stamp's narrower field cannot hold (it would
/// wrap into another, possibly valid, value).
bool toStamp(const zav_timestamp& from, UTIL::aafTimeStamp_t& to) {
    // Every field is tested before the first write, so a refusal leaves `to` as it was. Without
    // the test a month of 257 would be cut to 1 and pass as January.
    const std::uint32_t bytes[] = {from.month, from.day, from.hour, from.minute, from.second, from.fraction};
    for (const std::uint32_t value : bytes) {
        if (value > 0xFF) {
            return false;
        }
    }
    // The year has its own test because its target is a signed 16-bit field, which holds -32768 to
    // 32767.
    if (from.year < std::numeric_limits<std::int16_t>::min() || from.year > std::numeric_limits<std::int16_t>::max()) {
        return false;
    }
    to.date.year = static_cast<std::int16_t>(from.year);
    to.date.month = static_cast<std::uint8_t>(from.month);
    to.date.day = static_cast<std::uint8_t>(from.day);
    to.time.hour = static_cast<std::uint8_t>(from.hour);
    to.time.minute = static_cast<std::uint8_t>(from.minute);
    to.time.second = static_cast<std::uint8_t>(from.second);
    to.time.fraction = static_cast<std::uint8_t>(from.fraction);
    return true;
}

void fromMobID(const UTIL::aafMobID_t& from, zav_mobid& to) {
    // The byte count comes from the destination array, so the source array must be at least as
    // long. The same holds for data4 below and for both copies in toMobID.
    std::memcpy(to.smpte_label, from.SMPTELabel, sizeof to.smpte_label);
    to.length = from.length;
    to.instance_high = from.instanceHigh;
    to.instance_mid = from.instanceMid;
    to.instance_low = from.instanceLow;
    to.data1 = from.material.Data1;
    to.data2 = from.material.Data2;
    to.data3 = from.material.Data3;
    std::memcpy(to.data4, from.material.Data4, sizeof to.data4);
}

// The reverse of fromMobID: a field added to one must be added to the other, or a MobID would not
// survive the way to text and back.
void toMobID(const zav_mobid& from, UTIL::aafMobID_t& to) {
    std::memcpy(to.SMPTELabel, from.smpte_label, sizeof to.SMPTELabel);
    to.length = from.length;
    to.instanceHigh = from.instance_high;
    to.instanceMid = from.instance_mid;
    to.instanceLow = from.instance_low;
    to.material.Data1 = from.data1;
    to.material.Data2 = from.data2;
    to.material.Data3 = from.data3;
    std::memcpy(to.material.Data4, from.data4, sizeof to.material.Data4);
}

/// A conversion of the library that makes a new string from a path or URL string.
using StringConversion = std::int32_t (*)(IQRXString*, IQRXString**);

/// The units that `convert` makes of `units`.
std::int32_t convertUnits(StringConversion convert, const Text16& units, Text16& result) {
    // Tested before the string below is made, since the library's strings depend on the factory
    // that libraryStarted looks for.
    if (!libraryStarted()) {
        return ZAV_E_NOSTRING;
    }
    // `in` has to outlive the call to `convert`, which gets only what InArg lends from it.
    const UTIL::ZAVString in(units.c_str());
    IQRXString* made = nullptr;
    const std::int32_t code = convert(in.InArg(), &made);
    if (code < 0) {
        return code;
    }
    // takeUnits adopts the reference in `made`, so it must not be released again here.
    result = takeUnits(made);
    return code;
}

std::int32_t convertText(StringConversion convert, const Text16& units, bool asName, char* out, std::size_t size,
                         std::size_t* needed) {
    Text16 result;
    const std::int32_t code = convertUnits(convert, units, result);
    // asName concerns the result, not the input: true where the result is a path or a file name,
    // so that mapped characters return to their form on disk, and false where it is a URL.
    return code < 0 ? code : writeText(textOf(result.c_str(), asName), out, size, needed);
}

std::int32_t convertText16(StringConversion convert, const Text16& units, std::uint16_t* out, std::size_t size,
                           std::size_t* needed) {
    Text16 result;
    const std::int32_t code = convertUnits(convert, units, result);
    // The units go out directly, without a pass through UTF-8, so a lone surrogate is kept. `size`
    // and `needed` count 16-bit units here, with the NUL included.
    return code < 0 ? code : writeUnits(result.c_str(), result.size(), out, size, needed);
}

Text16 units16Of(const std::uint16_t* text) {
    // Copies up to the NUL, so `text` must not be null; the exported functions test that first.
    return Text16(reinterpret_cast<const unsigned short*>(text));
}

/// A UTF-16 path read as pathUnitsOf reads the same path in UTF-8: on Windows its slashes made backslashes;
/// on Linux one that starts with "/" as a native path. Other units stay as they are (on Windows a name may
/// hold a lone surrogate, which UTF-8 cannot carry).
Text16 pathUnits16Of(const std::uint16_t* path) {
    Text16 units = units16Of(path);
#if defined(_WIN32)
    for (unsigned short& unit : units) {
        if (unit == '/') {
            unit = '\\';
        }
    }
    return units;
#else
    // Reading units[0] is valid for an empty string too, where it gives the terminating zero. A
    // native path goes through UTF-8 because the drive lookup in pathUnitsOf works on bytes.
    return units[0] == '/' ? pathUnitsOf(textOf(units.c_str(), false).c_str()) : units;
#endif
}

} // namespace

extern "C" {

int32_t ZAV_CALL zav_timecode_to_frames(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                                        uint32_t rate, int drop, uint32_t* count) {
    return UTIL::ConvertTCToFrames(hours, minutes, seconds, frames, rate, drop != 0, count);
}

int32_t ZAV_CALL zav_frames_from_label(const char* label_utf8, uint32_t rate, int drop, uint32_t* count) {
    // `drop` has three values here: 0 and 1 state the counting, and -1 leaves it to the separator
    // before the frames.
    if (label_utf8 == nullptr || count == nullptr || drop < -1 || drop > 1) {
        return E_INVALIDARG;
    }
    std::uint32_t fields[4] = {};
    std::size_t at = 0;
    // Each label_utf8[at++] both tests the colon and steps over it. Should the text end early, the
    // NUL fails the comparison and the chain stops before anything behind it is read. Hours take
    // one to three digits, minutes and seconds exactly two.
    if (!readField(label_utf8, at, 1, 3, fields[0]) || label_utf8[at++] != ':' ||
        !readField(label_utf8, at, 2, 2, fields[1]) || label_utf8[at++] != ':' ||
        !readField(label_utf8, at, 2, 2, fields[2])) {
        return E_INVALIDARG;
    }
    // `at` may now stand behind the NUL if the label ended after the seconds. The separator is
    // therefore tested first in the condition below, which then refuses without reading on.
    const char separator = label_utf8[at++];
    if ((separator != ':' && separator != ';') || !readField(label_utf8, at, 2, 4, fields[3]) ||
        label_utf8[at] != '\0') {
        return E_INVALIDARG;
    }
    // With -1, "01:00:00;02" is read as drop frame and "01:00:00:02" as non-drop. With 0 or 1
    // either separator is accepted and has no effect on the count.
    const bool dropFrame = drop == -1 ? separator == ';' : drop == 1;
    std::uint32_t frames = 0;
    // The result code is not read, because the comparison below decides. "00:00:75:00" is refused
    // there, since the way back does not give 75 seconds.
    UTIL::ConvertTCToFrames(fields[0], fields[1], fields[2], fields[3], rate, dropFrame, &frames);
    // A label is taken when it is the one that its count gives back: this refuses fields out of range and the
    // frame numbers that drop frame leaves out, with the same rules as the way back.
    std::uint32_t back[4] = {};
    // The fields are compared as one block, so `back` and `fields` must keep the same element type
    // and order: hours, minutes, seconds, frames.
    if (UTIL::ConvertFramesToTC(frames, rate, dropFrame, &back[0], &back[1], &back[2], &back[3]) < 0 ||
        std::memcmp(back, fields, sizeof back) != 0) {
        return E_INVALIDARG;
    }
    *count = frames;
    return 0;
}

int32_t ZAV_CALL zav_frames_to_timecode(uint32_t count, uint32_t rate, int drop, char* label, size_t size) {
    // The label is made in a local buffer first, so the caller's buffer stays untouched when the
    // conversion fails or the text does not fit.
    char text[UTIL::kTCStringSize];
    const std::int32_t code = UTIL::ConvertFramesToTCString(count, rate, drop != 0, text, sizeof text);
    if (code < 0) {
        return code;
    }
    // Tested after the conversion, so a count or rate that the library refuses is reported with
    // the library's own code even when `label` is null.
    if (label == nullptr) {
        return E_INVALIDARG;
    }
    return writeText(text, label, size, nullptr);
}

int32_t ZAV_CALL zav_frames_to_timecode_fields(uint32_t count, uint32_t rate, int drop, uint32_t* hours,
                                               uint32_t* minutes, uint32_t* seconds, uint32_t* frames) {
    return UTIL::ConvertFramesToTC(count, rate, drop != 0, hours, minutes, seconds, frames);
}

int32_t ZAV_CALL zav_max_duration(uint32_t rate, int drop, uint32_t* count) {
    // The upper limit keeps the product below within 32 bits: 432000 * 9942 = 4294944000 fits
    // under 4294967295, while a rate of 9943 would pass it.
    if (count == nullptr || rate == 0 || rate > kMaxRate) {
        return E_INVALIDARG;
    }
    // Drop frame changes the result only at these two rates; at others the flag is ignored. 120
    // hours are 432000 seconds, so a rate of 25 gives 10800000 frames.
    const bool dropRate = rate == 30 || rate == 60;
    *count = drop != 0 && dropRate ? UTIL::GetMaxDuration(rate) : 432000u * rate;
    return 0;
}

int32_t ZAV_CALL zav_timestamp_from_text(const char* text_utf8, zav_timestamp* stamp) {
    if (text_utf8 == nullptr || !validStampSize(stamp)) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        if (!libraryStarted()) {
            return ZAV_E_NOSTRING;
        }
        const UTIL::ZAVString text(reinterpret_cast<const unsigned char*>(text_utf8));
        UTIL::aafTimeStamp_t read{};
        const std::int32_t code = UTIL::ConvertTimeString(text.InArg(), &read);
        // The caller's stamp is written only on success, so it keeps its former content after a
        // text that cannot be read.
        if (code >= 0) {
            fromStamp(read, *stamp);
        }
        return code;
    });
}

int32_t ZAV_CALL zav_timestamp_from_seconds(int64_t seconds, zav_timestamp* stamp) {
    // The library's conversion takes 32-bit seconds. Without this test 2147483648 would wrap to a
    // negative number and give a date far in the past.
    if (!validStampSize(stamp) || seconds < std::numeric_limits<std::int32_t>::min() ||
        seconds > std::numeric_limits<std::int32_t>::max()) {
        return E_INVALIDARG;
    }
    UTIL::aafTimeStamp_t made{};
    const std::int32_t code = UTIL::ConvertTime(static_cast<std::int32_t>(seconds), &made);
    if (code >= 0) {
        fromStamp(made, *stamp);
    }
    return code;
}

int32_t ZAV_CALL zav_timestamp_to_text(const zav_timestamp* stamp, char* text, size_t size) {
    UTIL::aafTimeStamp_t from{};
    // The order matters: toStamp reads every field, so the size must have been accepted before it
    // runs.
    if (!validStampSize(stamp) || !toStamp(*stamp, from)) {
        return E_INVALIDARG;
    }
    char made[UTIL::kTimeStampStringSize];
    const std::int32_t code = UTIL::ConvertTimeStampToString(&from, made, sizeof made);
    if (code < 0) {
        return code;
    }
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    return writeText(made, text, size, nullptr);
}

int32_t ZAV_CALL zav_timestamp_to_seconds(const zav_timestamp* stamp, int64_t* seconds) {
    UTIL::aafTimeStamp_t from{};
    // `from` is filled as a side effect of this condition, so it may be used only after the test
    // has passed.
    if (!validStampSize(stamp) || !toStamp(*stamp, from) || seconds == nullptr) {
        return E_INVALIDARG;
    }
    // The library writes 32 bits, so a local takes them and the assignment below widens the value,
    // sign included, to the caller's 64 bits.
    std::int32_t time = 0;
    const std::int32_t code = UTIL::ConvertTimeStampToTime(&from, &time);
    if (code >= 0) {
        *seconds = time;
    }
    return code;
}

int32_t ZAV_CALL zav_mobid_from_text(const char* text, zav_mobid* mobid) {
    if (!validMobIDSize(mobid)) {
        return E_INVALIDARG;
    }
    UTIL::aafMobID_t read{};
    const std::int32_t code = UTIL::GetMobIDFromString(text, &read);
    // As with stamps, the caller's structure changes only when the text was read, and its
    // struct_size is kept.
    if (code >= 0) {
        fromMobID(read, *mobid);
    }
    return code;
}

int32_t ZAV_CALL zav_mobid_to_text(const zav_mobid* mobid, char* text, size_t size) {
    if (!validMobIDSize(mobid) || text == nullptr) {
        return E_INVALIDARG;
    }
    UTIL::aafMobID_t from{};
    toMobID(*mobid, from);
    char made[UTIL::kMobIDStringSize];
    const std::int32_t code = UTIL::GetStringFromMobID(&from, made, sizeof made);
    return code < 0 ? code : writeText(made, text, size, nullptr);
}

int32_t ZAV_CALL zav_url_from_path(const char* path_utf8, char* url, size_t size, size_t* needed) {
    // An empty path is refused here, unlike in zav_file_name_from_path, which hands it on to the
    // library.
    if (path_utf8 == nullptr || path_utf8[0] == '\0') {
        return E_INVALIDARG;
    }
    return boundary([&] {
        return convertText(&UTIL::MakeURLPathFromFilePath, pathUnitsOf(path_utf8), false, url, size, needed);
    });
}

int32_t ZAV_CALL zav_path_from_url(const char* url_utf8, char* path, size_t size, size_t* needed) {
    if (url_utf8 == nullptr) {
        return E_INVALIDARG;
    }
    return boundary(
        [&] { return convertText(&UTIL::MakeFilePathFromURLPath, unitsOf(url_utf8), true, path, size, needed); });
}

int32_t ZAV_CALL zav_file_name_from_path(const char* path_utf8, char* name, size_t size, size_t* needed) {
    if (path_utf8 == nullptr) {
        return E_INVALIDARG;
    }
    return boundary(
        [&] { return convertText(&UTIL::ZAVSplitPath, pathUnitsOf(path_utf8), true, name, size, needed); });
}

int32_t ZAV_CALL zav_url_from_path_utf16(const uint16_t* path, uint16_t* url, size_t size, size_t* needed) {
    if (path == nullptr || path[0] == 0) {
        return E_INVALIDARG;
    }
    return boundary(
        [&] { return convertText16(&UTIL::MakeURLPathFromFilePath, pathUnits16Of(path), url, size, needed); });
}

int32_t ZAV_CALL zav_path_from_url_utf16(const uint16_t* url, uint16_t* path, size_t size, size_t* needed) {
    if (url == nullptr) {
        return E_INVALIDARG;
    }
    return boundary(
        [&] { return convertText16(&UTIL::MakeFilePathFromURLPath, units16Of(url), path, size, needed); });
}

int32_t ZAV_CALL zav_file_name_from_path_utf16(const uint16_t* path, uint16_t* name, size_t size,
                                               size_t* needed) {
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    return boundary([&] { return convertText16(&UTIL::ZAVSplitPath, pathUnits16Of(path), name, size, needed); });
}

} // extern "C"
