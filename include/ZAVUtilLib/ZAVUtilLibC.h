/* SPDX-License-Identifier: Apache-2.0 */
/* ZAVUtilLibC: the library's C interface, for every compiler and every language's foreign-function interface.
 *
 * Plain C99 (it compiles as C and as C++), implemented on the C++ library inside the same shared library.
 *
 * Rules that hold for every function below:
 * - Each returns the library's result code (int32_t): zero or positive is success, negative is failure;
 *   zav_result_name names it. No C++ exception crosses this interface: a failure that is not a result code
 *   gives ZAV_RESULT_UNEXPECTED.
 * - Handles (zav_volume, zav_logger, zav_listing) are opaque and closed by their own function. A null handle,
 *   or one that was closed, is refused with ZAV_RESULT_INVALIDARG and never dereferenced. One handle may be
 *   used from several threads; its calls then take turns.
 * - Text in is NUL-terminated UTF-8 (it holds no NUL). A byte that is not part of well-formed UTF-8 stands
 *   for itself, so a native name that is not UTF-8 goes in and comes out byte for byte.
 * - Text out is written into the caller's buffer (`size` bytes at `out`) as NUL-terminated UTF-8. When the
 *   function has a `needed` argument (it may be NULL), the bytes the result takes with its NUL are stored
 *   there on success and when the buffer is too small; a buffer that is too small gives
 *   ZAV_RESULT_BUFFERTOOSMALL and leaves `out` untouched. Other out arguments are written only on success.
 * - Memory that the library hands out (a zav_listing) is freed by the library's own function, never by the
 *   caller's runtime.
 * - Paths are in the Windows form (C:\media, \\server\share); on Windows a slash separates as a backslash
 *   does. On Linux a path that starts with "/" is a native path: it is turned into the Windows form through
 *   the drive mapping, as the zavutil tool does.
 * - Functions that make text or open volumes need a started library (zav_start); without one they give
 *   ZAV_RESULT_NOSTRING. The pure conversions (timecode, durations, time stamps to and from seconds and text
 *   written, MobIDs) work at any time.
 */
#ifndef ZAVUTILLIBC_H
#define ZAVUTILLIBC_H

#include <stddef.h>
#include <stdint.h>

/* One calling convention for every function, stated here: __cdecl on 32-bit Windows (the default of C
 * compilers there), the platform's one convention elsewhere. */
#if defined(_WIN32)
#define ZAV_CALL __cdecl
#if defined(ZAVUTILLIB_STATIC)
#define ZAV_C_API
#elif defined(ZAVUTILLIB_BUILDING)
#define ZAV_C_API __declspec(dllexport)
#else
#define ZAV_C_API __declspec(dllimport)
#endif
#else
#define ZAV_CALL
#define ZAV_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ------------------------------------------------------------------------------------- */

#define ZAV_RESULT_OK ((int32_t)0)
#define ZAV_RESULT_OUTOFMEMORY ((int32_t)0x80000002u)    /* an allocation of the library failed */
#define ZAV_RESULT_INVALIDARG ((int32_t)0x80000003u)     /* a null, empty, closed or out-of-range argument */
#define ZAV_RESULT_POINTER ((int32_t)0x80000005u)        /* a host call gave no object, or no full path */
#define ZAV_RESULT_UNEXPECTED ((int32_t)0x8000FFFFu)     /* a failure other than a result code */
#define ZAV_RESULT_NOSTRING ((int32_t)0xA0000068u)       /* no string object, or the library not started */
#define ZAV_RESULT_INVALIDPATH ((int32_t)0x8AEA0001u)    /* a root cannot be resolved or is not rooted */
#define ZAV_RESULT_DIRNOTFOUND ((int32_t)0x8AEA0002u)    /* a directory does not exist */
#define ZAV_RESULT_BUFFERTOOSMALL ((int32_t)0x8AEA0003u) /* the caller's buffer cannot hold the result */

/** The name of `code` ("ZAV_E_DIRNOTFOUND", "E_INVALIDARG", "S_OK"), a static string; NULL for a code that
 * the library does not name (a host's own failure). */
ZAV_C_API const char* ZAV_CALL zav_result_name(int32_t code);

/** The library's version as text ("0.1.0"), a static string. */
ZAV_C_API const char* ZAV_CALL zav_version(void);

/* ---- Start-up and shutdown ---------------------------------------------------------------------------- */

/** Starts the library on the reference host (QRXHost, loaded from the library's own directory), or counts
 * one more client when it is started already. `log_dir_utf8` is the log directory (NULL: the library's
 * default, the TEMP environment variable, else the current directory). Each successful start is matched by
 * one zav_stop. Returns 0; ZAV_RESULT_POINTER when the reference host cannot be loaded; a failure of the
 * start-up itself (the library stays not started). */
ZAV_C_API int32_t ZAV_CALL zav_start(const char* log_dir_utf8);

/** Starts the library on a host's own component factory (an IQRXComponentFactory*, only borrowed for the
 * call), as zav_start does otherwise. A null factory gives ZAV_RESULT_INVALIDARG. */
ZAV_C_API int32_t ZAV_CALL zav_start_with_factory(void* component_factory, const char* log_dir_utf8);

/** Counts one client less; the last one stops the library. Close every handle first: a handle still open
 * keeps its host objects until it is closed. Does nothing when the library is not started. */
ZAV_C_API void ZAV_CALL zav_stop(void);

/* ---- Logging ------------------------------------------------------------------------------------------ */

typedef struct zav_logger zav_logger;

/** Opens a logger writing under the module name `module_utf8` (not empty) into `*logger`. */
ZAV_C_API int32_t ZAV_CALL zav_logger_open(const char* module_utf8, zav_logger** logger);

/** Closes a logger; NULL or a closed logger does nothing. */
ZAV_C_API void ZAV_CALL zav_logger_close(zav_logger* logger);

/** Writes `text_utf8` as one message at `level` (written when `level` is at or below the log level). The
 * text is written as it stands: a "%" in it is no conversion. */
ZAV_C_API int32_t ZAV_CALL zav_logger_write(zav_logger* logger, uint32_t level, const char* text_utf8);

/** The log level of the process (a message is written when its level is at or below it). */
ZAV_C_API int32_t ZAV_CALL zav_log_level(uint32_t* level);

/** Sets the log level of the process. */
ZAV_C_API int32_t ZAV_CALL zav_set_log_level(uint32_t level);

/** The path of the process's log file: the name the library gave it, which on Linux is the native path
 * where the reference host writes it. */
ZAV_C_API int32_t ZAV_CALL zav_log_file_path(char* out, size_t size, size_t* needed);

/* ---- Timecode and durations --------------------------------------------------------------------------- */

/** Room for the longest timecode label with its NUL ("119:59:59;9941"). */
#define ZAV_TIMECODE_SIZE 15

/** The frames from 00:00:00:00 to the timecode at `rate`, in `*count`; with `drop` nonzero, rates 30 and 60
 * count in drop frame (SMPTE ST 12-1), every other rate every frame. Fields are not range-tested and the
 * count wraps modulo 2^32, as the C++ ConvertTCToFrames. */
ZAV_C_API int32_t ZAV_CALL zav_timecode_to_frames(uint32_t hours, uint32_t minutes, uint32_t seconds,
                                                  uint32_t frames, uint32_t rate, int drop, uint32_t* count);

/** The frames of the label `label_utf8` ("HH:MM:SS:FF", "HH:MM:SS;FF") at `rate`. `drop` is 1 or 0, or -1
 * for drop frame when the label has ";" before the frames. ZAV_RESULT_INVALIDARG for a label that
 * zav_frames_to_timecode cannot give at that rate (malformed text, minutes or seconds above 59, frames at or
 * above the rate, hours from 120, a frame number that drop frame leaves out) or a rate outside 1 to 9942. */
ZAV_C_API int32_t ZAV_CALL zav_frames_from_label(const char* label_utf8, uint32_t rate, int drop, uint32_t* count);

/** The label of frame `count` at `rate` ("HH:MM:SS:FF"; ";" before the frames in drop frame at 30 and 60)
 * into `label` of `size` bytes (ZAV_TIMECODE_SIZE always suffices). ZAV_RESULT_INVALIDARG for a rate outside
 * 1 to 9942 or a count at or past the end of 120 hours; ZAV_RESULT_BUFFERTOOSMALL for too small a buffer. */
ZAV_C_API int32_t ZAV_CALL zav_frames_to_timecode(uint32_t count, uint32_t rate, int drop, char* label,
                                                  size_t size);

/** The fields of frame `count`'s timecode, as zav_frames_to_timecode gives them. */
ZAV_C_API int32_t ZAV_CALL zav_frames_to_timecode_fields(uint32_t count, uint32_t rate, int drop,
                                                         uint32_t* hours, uint32_t* minutes, uint32_t* seconds,
                                                         uint32_t* frames);

/** The frames in 120 hours at `rate` (1 to 9942): counted in drop frame when `drop` is nonzero at 30 and 60,
 * every frame otherwise. */
ZAV_C_API int32_t ZAV_CALL zav_max_duration(uint32_t rate, int drop, uint32_t* count);

/* ---- AAF time stamps ---------------------------------------------------------------------------------- */

/** An AAF time stamp. `struct_size` is sizeof(zav_timestamp), set by the caller before any call. */
typedef struct zav_timestamp {
    uint32_t struct_size;
    int32_t year;
    uint32_t month;    /* 1 to 12 */
    uint32_t day;      /* 1 to 31 */
    uint32_t hour;     /* 0 to 23 */
    uint32_t minute;   /* 0 to 59 */
    uint32_t second;   /* 0 to 59 */
    uint32_t fraction; /* stored, never written as text */
} zav_timestamp;

/** Room for a time stamp's text with its NUL ("2004-05-06 07:08:09"). */
#define ZAV_TIMESTAMP_SIZE 20

/** Reads "YYYY-MM-DD HH:MM:SS" (fields at fixed byte positions, each the decimal value of its characters;
 * separators and what follows the seconds are not examined) into `*stamp`, as the C++ ConvertTimeString:
 * ZAV_RESULT_UNEXPECTED when the text ends before a field. Needs a started library. */
ZAV_C_API int32_t ZAV_CALL zav_timestamp_from_text(const char* text_utf8, zav_timestamp* stamp);

/** The UTC date of `seconds` since 1970 (a signed 32-bit value: 1901-12-13 to 2038-01-19), time of day 0.
 * ZAV_RESULT_INVALIDARG outside that range. */
ZAV_C_API int32_t ZAV_CALL zav_timestamp_from_seconds(int64_t seconds, zav_timestamp* stamp);

/** `*stamp` as "YYYY-MM-DD HH:MM:SS". ZAV_RESULT_INVALIDARG for a stamp that is no real time. */
ZAV_C_API int32_t ZAV_CALL zav_timestamp_to_text(const zav_timestamp* stamp, char* text, size_t size);

/** The seconds since 1970 of `*stamp` read as UTC, within the signed 32-bit range. */
ZAV_C_API int32_t ZAV_CALL zav_timestamp_to_seconds(const zav_timestamp* stamp, int64_t* seconds);

/* ---- MobIDs ------------------------------------------------------------------------------------------- */

/** An AAF MobID, its fields in their order. `struct_size` is sizeof(zav_mobid), set by the caller. */
typedef struct zav_mobid {
    uint32_t struct_size;
    uint8_t smpte_label[12];
    uint8_t length;
    uint8_t instance_high;
    uint8_t instance_mid;
    uint8_t instance_low;
    uint32_t data1; /* the material identifier: data1 to data4 */
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} zav_mobid;

/** Room for a MobID's text with its NUL (64 digits). */
#define ZAV_MOBID_SIZE 65

/** Reads 64 hexadecimal digits (either case, no separators) into `*mobid`, as the C++ GetMobIDFromString:
 * characters after the 64th are not examined. */
ZAV_C_API int32_t ZAV_CALL zav_mobid_from_text(const char* text, zav_mobid* mobid);

/** `*mobid` as 64 upper-case hexadecimal digits. */
ZAV_C_API int32_t ZAV_CALL zav_mobid_to_text(const zav_mobid* mobid, char* text, size_t size);

/* ---- Paths and URLs ----------------------------------------------------------------------------------- */

/** The "file:///" URL of `path_utf8` (backslashes made slashes, reserved and control characters escaped). */
ZAV_C_API int32_t ZAV_CALL zav_url_from_path(const char* path_utf8, char* url, size_t size, size_t* needed);

/** The path of the "file:///" URL `url_utf8` (zav_url_from_path undone); ZAV_RESULT_INVALIDARG for text that
 * is no such URL or has malformed escapes. */
ZAV_C_API int32_t ZAV_CALL zav_path_from_url(const char* url_utf8, char* path, size_t size, size_t* needed);

/** The file name of `path_utf8` without drive, directory and extension (possibly empty). */
ZAV_C_API int32_t ZAV_CALL zav_file_name_from_path(const char* path_utf8, char* name, size_t size,
                                                   size_t* needed);

/** The three above in UTF-16 (NUL-terminated 16-bit units; `size` and `needed` count units).
 * zav_url_from_path_utf16 and zav_file_name_from_path_utf16 read their path as the UTF-8 forms do (on
 * Windows a slash as a backslash, on Linux "/..." as a native path); a unit that UTF-8 cannot carry, such
 * as a lone surrogate of a Windows name, stays as it is. */
ZAV_C_API int32_t ZAV_CALL zav_url_from_path_utf16(const uint16_t* path, uint16_t* url, size_t size,
                                                   size_t* needed);
ZAV_C_API int32_t ZAV_CALL zav_path_from_url_utf16(const uint16_t* url, uint16_t* path, size_t size,
                                                   size_t* needed);
ZAV_C_API int32_t ZAV_CALL zav_file_name_from_path_utf16(const uint16_t* path, uint16_t* name, size_t size,
                                                         size_t* needed);

/* ---- Volumes ------------------------------------------------------------------------------------------ */

typedef struct zav_volume zav_volume;

/** Volume kinds. */
#define ZAV_VOLUME_UNKNOWN (-1)
#define ZAV_VOLUME_FIXED 0
#define ZAV_VOLUME_REMOVABLE 1
#define ZAV_VOLUME_REMOTE 2
#define ZAV_VOLUME_CDROM 3

/** Opens a volume on `root_utf8` (resolved against the current directory; ".\" or "./" is the current directory)
 * into `*volume`. ZAV_RESULT_INVALIDPATH for a root that cannot be resolved or is not rooted;
 * ZAV_RESULT_INVALIDARG for an empty root. */
ZAV_C_API int32_t ZAV_CALL zav_volume_open(const char* root_utf8, zav_volume** volume);

/** zav_volume_open with the root in UTF-16. */
ZAV_C_API int32_t ZAV_CALL zav_volume_open_utf16(const uint16_t* root, zav_volume** volume);

/** Closes a volume and frees what it holds; NULL or a closed volume does nothing. */
ZAV_C_API void ZAV_CALL zav_volume_close(zav_volume* volume);

/** The volume's root as resolved. */
ZAV_C_API int32_t ZAV_CALL zav_volume_root(zav_volume* volume, char* out, size_t size, size_t* needed);

/** The label of the volume that holds the root (empty when it has none). */
ZAV_C_API int32_t ZAV_CALL zav_volume_label(zav_volume* volume, char* out, size_t size, size_t* needed);

/** The volume's serial number (0 when it cannot be read). */
ZAV_C_API int32_t ZAV_CALL zav_volume_serial(zav_volume* volume, uint32_t* serial);

/** The volume's kind (ZAV_VOLUME_...). */
ZAV_C_API int32_t ZAV_CALL zav_volume_kind(zav_volume* volume, int32_t* kind);

/** Goes down into `dir_utf8` (one or more levels joined by backslashes) below the current directory;
 * "..": one level up, never above the root; NULL: back to the root. ZAV_RESULT_DIRNOTFOUND when it is no
 * directory (the current directory stays). */
ZAV_C_API int32_t ZAV_CALL zav_volume_change_dir(zav_volume* volume, const char* dir_utf8);

/** Goes one level up (the root stays the root). */
ZAV_C_API int32_t ZAV_CALL zav_volume_pop_dir(zav_volume* volume);

/** The full path of the current directory, ending with a backslash. */
ZAV_C_API int32_t ZAV_CALL zav_volume_full_path(zav_volume* volume, char* out, size_t size, size_t* needed);

/** `*exists` is 1 when `name_utf8` below the current directory is a directory ("" tests the current one),
 * else 0. */
ZAV_C_API int32_t ZAV_CALL zav_volume_dir_exists(zav_volume* volume, const char* name_utf8, int* exists);

/* ---- Listings ----------------------------------------------------------------------------------------- */

typedef struct zav_listing zav_listing;

/** Entry kinds. */
#define ZAV_ENTRY_FILE 0
#define ZAV_ENTRY_DIRECTORY 1

/** Flags of zav_volume_list. */
#define ZAV_LIST_DOTS 0x1u    /* include "." and ".." (left out otherwise) */
#define ZAV_LIST_DETAILS 0x2u /* attributes, size and times (otherwise only name and kind) */

/** One entry of a listing. `struct_size` is sizeof(zav_entry) of the caller's header, set by the caller in
 * the first entry of an array it passes; the library fills that much of each entry. Times are Windows file
 * times: 100-nanosecond ticks since 1601-01-01 00:00:00 UTC (0 when not read), which cover every date that
 * Windows has. */
typedef struct zav_entry {
    uint32_t struct_size;
    uint32_t kind;       /* ZAV_ENTRY_FILE or ZAV_ENTRY_DIRECTORY */
    uint32_t attributes; /* Windows FILE_ATTRIBUTE_ bits (with ZAV_LIST_DETAILS) */
    uint32_t name_size;  /* bytes of `name` without its NUL */
    uint64_t size;       /* bytes (with ZAV_LIST_DETAILS) */
    int64_t created;     /* file times (with ZAV_LIST_DETAILS) */
    int64_t accessed;
    int64_t modified;
    const char* name; /* the bare name, NUL-terminated UTF-8, owned by the listing */
    const char* path; /* the path relative to the walked directory, names joined by backslashes (the bare
                         name in a listing), NUL-terminated UTF-8, owned by the listing */
    uint32_t path_size; /* bytes of `path` without its NUL */
    uint32_t depth;     /* 0 for an entry of the listed directory, 1 one level below, ... */
} zav_entry;

/** The entries of the current directory that match `pattern_utf8` (the system's wildcards; NULL: "*"), in
 * the order Windows gives them, in one new listing in `*listing`. An empty result is a listing of no
 * entries. A refusal of the system is its Win32 error number as a result code, 0x80070000 | error (as
 * HRESULT_FROM_WIN32 makes it: 0x80070005 for a directory that may not be read, 0x80070003 for a current
 * directory that is gone); zav_result_name gives NULL for those. */
ZAV_C_API int32_t ZAV_CALL zav_volume_list(zav_volume* volume, const char* pattern_utf8, uint32_t flags,
                                           zav_listing** listing);

/** The number of entries of a listing. */
ZAV_C_API int32_t ZAV_CALL zav_listing_count(const zav_listing* listing, size_t* count);

/** Copies entries `first` onward, as many as `capacity` and the listing hold, into `entries` (an array whose
 * first element's struct_size gives each element's size); `*written` is how many. The names stay owned by
 * the listing. */
ZAV_C_API int32_t ZAV_CALL zav_listing_entries(const zav_listing* listing, size_t first, zav_entry* entries,
                                               size_t capacity, size_t* written);

/** The entries of the whole tree below the current directory whose names match `pattern_utf8` (NULL: "*";
 * every directory is entered whatever its name), in one new listing in `*listing`: a directory's entries
 * before those of its subdirectories, each directory's in the order Windows gives them, each with its path
 * relative to the current directory. Links to directories are listed, not entered. `flags`: ZAV_LIST_DETAILS;
 * `max_depth`: the levels entered below the directory, -1 for no limit, 0 for its own entries alone;
 * `threads`: directories listed at once, 0 for the processors (at most 8); the order is the same whatever
 * their number. A directory that cannot be read is left out and named by zav_listing_unread, and the walk goes
 * on. */
ZAV_C_API int32_t ZAV_CALL zav_volume_walk(zav_volume* volume, const char* pattern_utf8, uint32_t flags,
                                           int32_t max_depth, uint32_t threads, zav_listing** listing);

/** The number of directories that a walk could not read (0 for a listing). */
ZAV_C_API int32_t ZAV_CALL zav_listing_unread_count(const zav_listing* listing, size_t* count);

/** The directory `index` (below zav_listing_unread_count) that a walk could not read: its path relative to the
 * walked directory ("" for that directory itself; NUL-terminated UTF-8, owned by the listing) and the
 * system's Win32 error number. */
ZAV_C_API int32_t ZAV_CALL zav_listing_unread(const zav_listing* listing, size_t index, const char** path,
                                              uint32_t* error);

/** Frees a listing and its names; NULL or a freed listing does nothing. */
ZAV_C_API void ZAV_CALL zav_listing_free(zav_listing* listing);

/* ---- Image sequences ---------------------------------------------------------------------------------- */

typedef struct zav_sequences zav_sequences;

/** One group of a grouped listing: a sequence of frames or a single file. `struct_size` is
 * sizeof(zav_sequence) of the caller's header, set by the caller in the first element of an array it passes;
 * the library fills that much of each element. The texts are NUL-terminated UTF-8 owned by the groups. */
typedef struct zav_sequence {
    uint32_t struct_size;
    uint32_t is_sequence; /* 1: a sequence of frames; 0: a single file (`name` alone, the rest 0 or "") */
    uint32_t padding;     /* the width of the frame numbers, a minus sign included; 0 when unpadded */
    uint32_t reserved;    /* 0 */
    int64_t first;        /* the first and the last frame */
    int64_t last;
    uint64_t count;       /* the frames, each once */
    uint64_t missing;     /* the frames absent between the first and the last */
    const char* name;     /* the group's first name in the listing's order */
    const char* prefix;   /* the name before the frame number, as the first name spells it */
    const char* suffix;   /* the name after it */
    const char* frames;   /* the frame range text ("1-13x4,14-17") */
    const char* pattern;  /* the printf form: prefix, %0Nd or %d, suffix, a "%" of the name doubled */
} zav_sequence;

/** Groups `count` names of one listing (NUL-terminated UTF-8 as zav_listing_entries gives them, in the
 * listing's order) into sequences and single files, in one new object in `*sequences`. A name's frame number
 * is its last run of decimal digits that a period follows or that ends the name, a "-" before it a sign after
 * a period, "_" or at the start; names whose prefixes and suffixes are equal in any case (as Windows compares
 * names) are one sequence when their numbers have the same padding (a leading zero pads a number to its
 * width; a number without one joins the padded sequence whose width it fills, else the unpadded one). The
 * groups come in the order of their first names. A null `names` is refused unless `count` is 0. */
ZAV_C_API int32_t ZAV_CALL zav_sequences_group(const char* const* names_utf8, size_t count,
                                               zav_sequences** sequences);

/** The number of groups. */
ZAV_C_API int32_t ZAV_CALL zav_sequences_count(const zav_sequences* sequences, size_t* count);

/** Copies groups `first` onward, as many as `capacity` and the object hold, into `groups` (an array whose
 * first element's struct_size gives each element's size); `*written` is how many. */
ZAV_C_API int32_t ZAV_CALL zav_sequences_entries(const zav_sequences* sequences, size_t first,
                                                 zav_sequence* groups, size_t capacity, size_t* written);

/** The frames of group `index`, ascending, into `frames` (`capacity` of them); `*count` is how many the
 * group has, stored also when `capacity` is too small (ZAV_RESULT_BUFFERTOOSMALL, `frames` untouched). A
 * single file has none. */
ZAV_C_API int32_t ZAV_CALL zav_sequences_frames(const zav_sequences* sequences, size_t index, int64_t* frames,
                                                size_t capacity, size_t* count);

/** Frees the groups and their texts; NULL or a freed object does nothing. */
ZAV_C_API void ZAV_CALL zav_sequences_free(zav_sequences* sequences);

/** The most frames that zav_frames_from_range_text makes of a text. */
#define ZAV_RANGE_MAX_FRAMES 16777216u

/** The range text of `count` strictly ascending frames: "7", "1-10", "1-13x4,14-17" (a run of three or more
 * with a step), "-10--5"; "" for none. ZAV_RESULT_INVALIDARG for frames that are not strictly ascending. */
ZAV_C_API int32_t ZAV_CALL zav_range_text_from_frames(const int64_t* frames, size_t count, char* out, size_t size,
                                                      size_t* needed);

/** The frames of range text, ascending and each once, into `frames` (`capacity` of them); `*count` is how
 * many, stored also when `capacity` is too small (ZAV_RESULT_BUFFERTOOSMALL, `frames` untouched). Reads what
 * zav_range_text_from_frames writes, and parts that overlap or run downwards ("10-1x3"). ZAV_RESULT_INVALIDARG
 * for text that is no such range or makes more than ZAV_RANGE_MAX_FRAMES frames. */
ZAV_C_API int32_t ZAV_CALL zav_frames_from_range_text(const char* text, int64_t* frames, size_t capacity,
                                                      size_t* count);

/** The range text of the frames missing between the first and the last of `count` strictly ascending
 * frames ("1003"; a gap of any size is one part), and their number in `*missing` (may be NULL). */
ZAV_C_API int32_t ZAV_CALL zav_missing_text_from_frames(const int64_t* frames, size_t count, char* out,
                                                        size_t size, size_t* needed, uint64_t* missing);

/** The timecode of a range of frames. `struct_size` is sizeof(zav_range_timecode), set by the caller. */
typedef struct zav_range_timecode {
    uint32_t struct_size;
    uint32_t reserved;        /* 0 */
    int64_t duration_frames;  /* last - first + 1 */
    char first[16];           /* the label of the first frame (frame N is N frames from 00:00:00:00) */
    char last[16];            /* the label of the last frame */
    char duration[16];        /* the label of the duration ("120:00:00:00" for all of 120 hours) */
} zav_range_timecode;

/** The timecode of frames `first` to `last` at `rate` (drop frame at 30 and 60 when `drop` is nonzero).
 * ZAV_RESULT_INVALIDARG for `first` above `last`, a frame that has no timecode (negative, or at or past the
 * end of 120 hours) or a rate outside 1 to 9942. */
ZAV_C_API int32_t ZAV_CALL zav_range_timecode_of_frames(int64_t first, int64_t last, uint32_t rate, int drop,
                                                        zav_range_timecode* timecode);

/* ---- Listings in bulk -------------------------------------------------------------------------------- */

/** The fixed part of one entry of a listing: a zav_entry without its name, path and depth. `struct_size` is
 * sizeof(zav_entry_record) of the caller's header, set by the caller in the first record of an array it
 * passes; the library fills that much of each record. */
typedef struct zav_entry_record {
    uint32_t struct_size;
    uint32_t kind;       /* ZAV_ENTRY_FILE or ZAV_ENTRY_DIRECTORY */
    uint32_t attributes; /* Windows FILE_ATTRIBUTE_ bits (with ZAV_LIST_DETAILS) */
    uint32_t name_size;  /* bytes of the name without its NUL */
    uint64_t size;       /* bytes (with ZAV_LIST_DETAILS) */
    int64_t created;     /* file times, as zav_entry has them (with ZAV_LIST_DETAILS) */
    int64_t accessed;
    int64_t modified;
} zav_entry_record;

/** Copies every name of a listing (a walk's too: the bare names; zav_listing_entries gives their paths), in
 * its order, each followed by its NUL, into `out` (`size` bytes), and the bytes that takes into `*needed`
 * (when given): 0 for a listing of no entries. ZAV_RESULT_BUFFERTOOSMALL when they do not fit (`out`
 * untouched); ZAV_RESULT_INVALIDARG for a null `out` with a nonzero size. */
ZAV_C_API int32_t ZAV_CALL zav_listing_names(const zav_listing* listing, char* out, size_t size, size_t* needed);

/** Copies the records of entries `first` onward, as many as `capacity` and the listing hold, into
 * `records` (an array whose first element's struct_size gives each element's size); `*written` is how
 * many. */
ZAV_C_API int32_t ZAV_CALL zav_listing_records(const zav_listing* listing, size_t first, zav_entry_record* records,
                                               size_t capacity, size_t* written);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZAVUTILLIBC_H */
