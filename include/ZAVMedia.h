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

/// Fills `*pMobID` from its text form: 64 hexadecimal digits in either case, without separators, the
/// fields in their order (label, length, instance, material), most significant digit first; characters
/// after the 64th are ignored. Returns 0; E_INVALIDARG for a null `pMobID`, a null `text`, or a text whose
/// first 64 characters are not all hexadecimal digits (a shorter text included), leaving `*pMobID`
/// untouched. Never reads past the text's terminating zero. Needs no started library.
ZAV_API std::int32_t GetMobIDFromString(const char* text, aafMobID_t* pMobID);

/// Makes `path` into a "file:///" URL in a new string object placed in `*ppURL` (one reference for the
/// caller): backslashes become slashes, the 21 characters space < > # % { } | ^ ~ [ ] ` ; / ? : @ = & become
/// "%XX" (upper-case hexadecimal) and every other 16-bit unit is copied unchanged. The result holds
/// kUnicodeTypeWCHAR text; the caller's path is not changed. Returns 0, or E_INVALIDARG for a null `path`,
/// a null `ppURL` or an empty text. Every other failure is thrown as the std::int32_t code (ZAV_E_NOSTRING
/// when the library is not started, a host's failure code); `*ppURL` is then left as it was.
ZAV_API std::int32_t MakeURLPathFromFilePath(IQRXString* path, IQRXString** ppURL);

/// Places the file name of `path`, without drive ("C:"), directory (up to the last backslash or slash) and
/// extension (from the last period after the directory), in a new string object in `*ppName` (one reference
/// for the caller, kUnicodeTypeWCHAR text, possibly empty). A name of any length comes back whole. The
/// caller's path is not changed. Returns 0, or E_INVALIDARG for a null `path` or `ppName`. Every other
/// failure is thrown as the std::int32_t code (ZAV_E_NOSTRING when the library is not started, a host's
/// failure code); `*ppName` is then left as it was.
ZAV_API std::int32_t ZAVSplitPath(IQRXString* path, IQRXString** ppName);

} // namespace UTIL
