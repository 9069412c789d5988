// SPDX-License-Identifier: Apache-2.0
// Media and path conversions: timecode, durations, AAF time stamps and MobIDs, file URLs and file names.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"

#include <cstddef>
#include <cstdint>

namespace UTIL {

/// Calendar date of an AAF time stamp.
struct aafDateStruct_t {
    std::int16_t year;  ///< calendar year, for example 2004
    std::uint8_t month; ///< 1 to 12
    std::uint8_t day;   ///< 1 to 31
};

/// Time of day of an AAF time stamp.
struct aafTimeStruct_t {
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t fraction;
};

/// The AAF time stamp: a date and a time of day, eight bytes with no gaps.
struct aafTimeStamp_t {
    aafDateStruct_t date;
    aafTimeStruct_t time;
};

/// The AAF 16-byte identifier; Data1 to Data3 are integers in the machine's own byte order.
struct aafUID_t {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

/// The AAF 32-byte identifier of a mob.
struct aafMobID_t {
    std::uint8_t SMPTELabel[12];
    std::uint8_t length;
    std::uint8_t instanceHigh;
    std::uint8_t instanceMid;
    std::uint8_t instanceLow;
    aafUID_t material;
};

static_assert(sizeof(aafDateStruct_t) == 4 && offsetof(aafDateStruct_t, month) == 2 &&
                  offsetof(aafDateStruct_t, day) == 3,
              "the date of a time stamp is year, month, day without gaps");
static_assert(sizeof(aafTimeStruct_t) == 4 && offsetof(aafTimeStruct_t, minute) == 1 &&
                  offsetof(aafTimeStruct_t, second) == 2 && offsetof(aafTimeStruct_t, fraction) == 3,
              "the time of a time stamp is four bytes");
static_assert(sizeof(aafTimeStamp_t) == 8 && offsetof(aafTimeStamp_t, time) == 4,
              "a time stamp is eight bytes without gaps");
static_assert(sizeof(aafUID_t) == 16 && offsetof(aafUID_t, Data2) == 4 && offsetof(aafUID_t, Data3) == 6 &&
                  offsetof(aafUID_t, Data4) == 8,
              "an AAF identifier is 16 bytes without gaps");
static_assert(sizeof(aafMobID_t) == 32 && offsetof(aafMobID_t, length) == 12 &&
                  offsetof(aafMobID_t, instanceHigh) == 13 && offsetof(aafMobID_t, instanceMid) == 14 &&
                  offsetof(aafMobID_t, instanceLow) == 15 && offsetof(aafMobID_t, material) == 16,
              "a MobID is 32 bytes without gaps");

/// Counts the frames from timecode 00:00:00:00 to `hours`:`minutes`:`seconds`:`frames` at `rate` frames per
/// second into `*pFrames`. With `dropFrame`, rates 30 and 60 leave out 2 and 4 frame numbers at the start of
/// every minute not divisible by ten (SMPTE 12M); every other rate counts every frame. Nothing is
/// range-tested: out-of-range fields go through the same formula and the count wraps modulo 2^32.
/// Returns 0, or E_INVALIDARG for a null `pFrames`. Needs no started library.
ZAV_API std::int32_t ConvertTCToFrames(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                                       std::uint32_t frames, std::uint32_t rate, bool dropFrame,
                                       std::uint32_t* pFrames);

/// The frames in 120 hours at `rate`, counted in drop-frame at 30 and 60; wraps modulo 2^32 (exact up to
/// rate 9942). Needs no started library.
ZAV_API std::uint32_t GetMaxDuration(std::uint32_t rate);

/// Room for the longest timecode label with its terminating zero ("119:59:59;9941" and the zero).
inline constexpr std::size_t kTCStringSize = 15;

/// The timecode of frame `frameCount` at `rate` frames per second: the fields that ConvertTCToFrames turns
/// back into `frameCount`, in `*pHours`, `*pMinutes`, `*pSeconds` and `*pFrames`. With `dropFrame`, rates 30
/// and 60 count in drop frame as ConvertTCToFrames does (a minute not divisible by ten starts at frame 2 or
/// 4); every other rate, and any rate without `dropFrame`, counts every frame. Every timecode given has
/// hours below 120, minutes and seconds below 60, frames below the rate and is not a frame number that drop
/// frame leaves out. Returns 0; E_INVALIDARG (nothing written) for a null pointer, a rate outside 1 to 9942
/// (the rates whose 120 hours fit a 32-bit count), a negative count, or a count at or past the end of 120
/// hours in that counting: GetMaxDuration(rate), or 432000 x rate without drop frame at 30 and 60. Needs no
/// started library.
ZAV_API std::int32_t ConvertFramesToTC(std::int64_t frameCount, std::uint32_t rate, bool dropFrame,
                                       std::uint32_t* pHours, std::uint32_t* pMinutes, std::uint32_t* pSeconds,
                                       std::uint32_t* pFrames);

/// The label of frame `frameCount` (the timecode of ConvertFramesToTC) as zero-terminated text in `text`:
/// "HH:MM:SS:FF", with ";" before the frames when drop frame applies (`dropFrame` at rate 30 or 60).
/// Hours have two digits (three from 100 on); frames as many digits as the rate's highest frame number
/// has, at least two ("00:00:00:000" at rate 120). `size` is the room at `text`; kTCStringSize always
/// suffices. Returns 0; E_INVALIDARG (nothing written) for what ConvertFramesToTC refuses, a null `text`
/// or a `size` too small for the label and its zero. Needs no started library.
ZAV_API std::int32_t ConvertFramesToTCString(std::int64_t frameCount, std::uint32_t rate, bool dropFrame,
                                             char* text, std::size_t size);

/// Stores the UTC calendar date of `time` (seconds since 1970-01-01 00:00:00 UTC, negative before it, back
/// to 1901-12-13) in `*pStamp`; hour, minute, second and fraction are 0. Thread-safe, needs no started
/// library. Returns 0, or E_INVALIDARG for a null `pStamp` (nothing written).
ZAV_API std::int32_t ConvertTime(std::int32_t time, aafTimeStamp_t* pStamp);

/// Reads a date and time with fixed field positions ("2004-05-06 07:08:09": year at byte 0, month 5, day 8,
/// hour 11, minute 14, second 17 of the UTF-8 form) into `*pStamp`, each field as the decimal value of its
/// characters, stored as it is read; the fraction becomes 0. Separators and text from byte 19 on are not
/// examined. The caller's text object is not changed. Returns 0; E_INVALIDARG for a null `pStamp` (nothing
/// written); ZAV_E_NOSTRING for a null text or, when the text must be converted, a library not started; a
/// host's failure code; E_UNEXPECTED when the text ends before a field (the fields before it stay stored)
/// or on any other exception. Throws nothing.
ZAV_API std::int32_t ConvertTimeString(IQRXString* text, aafTimeStamp_t* pStamp);

/// Room for a time stamp's text with its terminating zero ("2004-05-06 07:08:09" and the zero).
inline constexpr std::size_t kTimeStampStringSize = 20;

/// Writes `*pStamp` as the zero-terminated text that ConvertTimeString reads, "YYYY-MM-DD HH:MM:SS" (the
/// year in four digits), into `text`, which holds `size` bytes (kTimeStampStringSize suffices). The
/// fraction is not written: ConvertTimeString of the text gives the stamp with fraction 0. Returns 0;
/// E_INVALIDARG (nothing written) for a null pointer, a `size` below kTimeStampStringSize, or a stamp that
/// is no real time: a year outside 0 to 9999, a month outside 1 to 12, a day that its month has not
/// (proleptic Gregorian calendar, 29 February in leap years only), an hour above 23, a minute or second
/// above 59. Needs no started library.
ZAV_API std::int32_t ConvertTimeStampToString(const aafTimeStamp_t* pStamp, char* text, std::size_t size);

/// Stores the seconds since 1970-01-01 00:00:00 UTC of `*pStamp`, read as UTC date and time, in `*pTime`;
/// the fraction is not counted. This undoes ConvertTime only up to the time of day, which ConvertTime
/// drops: the stamp of `t` gives back the start of `t`'s UTC day. Returns 0; E_INVALIDARG (nothing
/// written) for a null pointer, a stamp that ConvertTimeStampToString refuses, or an instant outside the
/// signed 32-bit range (before 1901-12-13 20:45:52 or after 2038-01-19 03:14:07; the date that ConvertTime
/// gives for the first hours of the range has no 32-bit value at its midnight). Needs no started library.
ZAV_API std::int32_t ConvertTimeStampToTime(const aafTimeStamp_t* pStamp, std::int32_t* pTime);

/// Fills `*pMobID` from its text form: 64 hexadecimal digits in either case, without separators, the
/// fields in their order (label, length, instance, material), most significant digit first; characters
/// after the 64th are ignored. Returns 0; E_INVALIDARG for a null `pMobID`, a null `text`, or a text whose
/// first 64 characters are not all hexadecimal digits (a shorter text included), leaving `*pMobID`
/// untouched. Never reads past the text's terminating zero. Needs no started library.
ZAV_API std::int32_t GetMobIDFromString(const char* text, aafMobID_t* pMobID);

/// Room for a MobID's text with its terminating zero (64 digits and the zero).
inline constexpr std::size_t kMobIDStringSize = 65;

/// Writes `*pMobID` as the zero-terminated text that GetMobIDFromString reads: 64 upper-case hexadecimal
/// digits, the fields in their order, most significant digit first (the material's integers as numbers,
/// whatever the machine's byte order). GetMobIDFromString of the text gives the MobID back; a text read by
/// it comes back in upper case. `size` is the room at `text` (kMobIDStringSize suffices). Returns 0, or
/// E_INVALIDARG (nothing written) for a null pointer or a `size` below kMobIDStringSize. Needs no started
/// library.
ZAV_API std::int32_t GetStringFromMobID(const aafMobID_t* pMobID, char* text, std::size_t size);

/// Makes `path` into a "file:///" URL in a new string object placed in `*ppURL` (one reference for the
/// caller): backslashes become slashes, the 21 characters space < > # % { } | ^ ~ [ ] ` ; / ? : @ = & and the
/// control characters 0x01 to 0x1F and 0x7F become "%XX" (upper-case hexadecimal) and every other 16-bit
/// unit is copied unchanged. The result holds
/// kUnicodeTypeWCHAR text; the caller's path is not changed. Returns 0, or E_INVALIDARG for a null `path`,
/// a null `ppURL` or an empty text. Every other failure is thrown as the std::int32_t code (ZAV_E_NOSTRING
/// when the library is not started, a host's failure code); `*ppURL` is then left as it was.
ZAV_API std::int32_t MakeURLPathFromFilePath(IQRXString* path, IQRXString** ppURL);

/// Makes the "file:///" URL `url` back into a path in a new string object placed in `*ppPath` (one
/// reference for the caller), undoing MakeURLPathFromFilePath: the text after "file:///" has its slashes
/// made backslashes and each "%XX" escape (hexadecimal in either case) decoded, so "%3A" is the drive's
/// colon again and "%2F" a slash of the path; escapes of bytes above 0x7F are read as UTF-8; every other
/// 16-bit unit is copied unchanged. A path that MakeURLPathFromFilePath accepts comes back exactly, but for
/// units U+DC80..U+DCFF side by side whose bytes spell UTF-8 (they come back as that character). The
/// result holds kUnicodeTypeWCHAR text; the caller's URL is not changed. Returns 0, or E_INVALIDARG for a
/// null `url`, a null `ppPath`, or a text that is not such a URL: one that does not start with "file:///"
/// (the scheme in either case), has nothing after it, or has a "%" without two hexadecimal digits, an
/// escaped zero or escapes that are not well-formed UTF-8. Every other failure is thrown as the
/// std::int32_t code (ZAV_E_NOSTRING when the library is not started, a host's failure code); `*ppPath`
/// is then left as it was.
ZAV_API std::int32_t MakeFilePathFromURLPath(IQRXString* url, IQRXString** ppPath);

/// Places the file name of `path`, without drive ("C:"), directory (up to the last backslash or slash) and
/// extension (from the last period after the directory), in a new string object in `*ppName` (one reference
/// for the caller, kUnicodeTypeWCHAR text, possibly empty). A name of any length comes back whole. The
/// caller's path is not changed. Returns 0, or E_INVALIDARG for a null `path` or `ppName`. Every other
/// failure is thrown as the std::int32_t code (ZAV_E_NOSTRING when the library is not started, a host's
/// failure code); `*ppName` is then left as it was.
ZAV_API std::int32_t ZAVSplitPath(IQRXString* path, IQRXString** ppName);

} // namespace UTIL
