// SPDX-License-Identifier: Apache-2.0
// The reference host: the component factory that a host application hands to ZAVInitialize.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"

#include <cstdint>

/// Result codes of the reference host's own failures (all negative).
inline constexpr std::int32_t QRX_E_NOTIMPL = static_cast<std::int32_t>(0x80004001u); ///< a reserved slot
inline constexpr std::int32_t QRX_E_NOINTERFACE =
    static_cast<std::int32_t>(0x80004002u);                                           ///< unknown identifier
inline constexpr std::int32_t QRX_E_POINTER = static_cast<std::int32_t>(0x80004003u); ///< a null out-argument
inline constexpr std::int32_t QRX_E_INVALIDARG = static_cast<std::int32_t>(0x80070057u); ///< a bad argument
inline constexpr std::int32_t QRX_E_OUTOFMEMORY =
    static_cast<std::int32_t>(0x8007000Eu);                                        ///< allocation failed
inline constexpr std::int32_t QRX_E_FAIL = static_cast<std::int32_t>(0x80004005u); ///< any other failure
inline constexpr std::int32_t QRX_E_CLASSNOTREG = static_cast<std::int32_t>(0x80040154u); ///< unknown class
/// A log line cannot be written: the disk (or the user's quota) is full.
inline constexpr std::int32_t QRX_E_DISKFULL = static_cast<std::int32_t>(0x80070070u);
/// A log line cannot be written: the file has reached the size limit of the process or the file system.
inline constexpr std::int32_t QRX_E_FILETOOLARGE = static_cast<std::int32_t>(0x800700DFu);

/// Creates a new component factory with one reference in `*ppFactory`.
/// GetDefinition(kStringDefinitionID, kDefinitionIID) gives the string component's definition, whose
/// kClassIDAttributeID attribute (16 bytes, type kClassIDAttributeTypeID) names the string class;
/// GetClassObject(that class, kClassFactoryIID) gives the string class object;
/// CreateComponent(kLoggerClassID, null, kLoggerIID) gives a new log sink.
/// Unknown identifiers give QRX_E_CLASSNOTREG or QRX_E_NOINTERFACE and leave the out-argument null.
extern "C++" QRX_HOST_API std::int32_t QRXCreateComponentFactory(IQRXComponentFactory** ppFactory);

/// How the log sinks of a factory treat SetLogFile.
inline constexpr std::uint32_t kQRXLogFileRequired = 0; ///< a file that cannot be opened fails SetLogFile
/// A file that cannot be opened leaves the sink without one (its lines are dropped) and SetLogFile gives 0;
/// QRXLogFileFailure() still says why. For a program whose log may fail without stopping its work.
inline constexpr std::uint32_t kQRXLogFileOptional = 1;
inline constexpr std::uint32_t kQRXLogFileOff = 2; ///< SetLogFile opens nothing and gives 0: no log at all
/// As QRXCreateComponentFactory, with sinks that treat SetLogFile as `logMode` says (one of the three
/// kQRXLogFile values; another gives QRX_E_INVALIDARG). QRXCreateComponentFactory is kQRXLogFileRequired.
extern "C++" QRX_HOST_API std::int32_t QRXCreateComponentFactoryWithLogMode(std::uint32_t logMode,
                                                                          IQRXComponentFactory** ppFactory);

/// The number of host objects (factories, definitions, class objects, strings, sinks) alive in the process.
extern "C++" QRX_HOST_API std::uint32_t QRXHostLiveObjectCount();

// ---- String objects ---------------------------------------------------------------------------------------
//
// The string class object (GetClassObject of the string class, interface kClassFactoryIID) makes string
// objects: CreateInstance(itself, null, kStringIID or kUnknownIID, &p) gives a new, empty UTF-8 object with
// one reference; an outer object gives QRX_E_NOINTERFACE. Every operation of IQRXString behaves as follows.
//
// Text and counts. An object holds one text in one encoding (kUnicodeTypeUTF8, UTF16, UTF32, or WCHAR, which
// is 16-bit UTF-16 on every build and differs from kUnicodeTypeUTF16 only in the type it reports). Raw text
// arguments are read in the encoding the operation names, at most `count` units, and end at the first zero
// unit within the count: a count may include the terminating zero or not. A null pointer is accepted with
// count 0 (the empty text) and gives QRX_E_POINTER otherwise. An encoding argument outside 1 to 4 gives
// QRX_E_INVALIDARG. GetByteCount, GetCodePointCount and GetNumCharacters all give the same count: on a UTF-8
// object the bytes with the terminating zero, on a UTF-16, WCHAR or UTF-32 object the units before it.
//
// Ill-formed input. Nothing is read past a count. 16-bit text (UTF-16 or WCHAR) that goes into a UTF-16 or
// WCHAR object is kept unit for unit, unpaired surrogates included, as Windows keeps them in file names;
// they become U+FFFD only when the text is converted to UTF-8 or UTF-32. Every other ill-formed piece of
// input is replaced by U+FFFD as it comes in (assignment, appending, single characters, and the other text
// of a comparison or search):
//   - UTF-8: one U+FFFD for each maximal ill-formed subsequence, that is a lead byte together with the
//     continuation bytes that validly follow it, or a single byte that cannot start a sequence. So a
//     truncated sequence gives one U+FFFD, while overlong forms (C0 AF, E0 80 AF), encoded surrogates
//     (ED A0 80) and values above 0x10FFFF (F4 90 80 80) give one U+FFFD per byte;
//   - UTF-16 and WCHAR into UTF-8 or UTF-32: one U+FFFD for each unpaired surrogate;
//   - UTF-32: one U+FFFD for each surrogate value and each value above 0x10FFFF.
// Well-formed text converts between the encodings and back unchanged.
//
// Getters. GetUTF8String, GetUTF16String, GetUTF32String and GetWCHARString give the zero-terminated text in
// that encoding, owned by the object and valid until its text or encoding next changes.
//
// Case. ToUpper and ToLower apply the full Unicode case mappings of the root locale (no language-specific
// rules): ß becomes SS, a capital sigma at the end of a word becomes ς. The text keeps its encoding.
//
// Comparison. The result is -1, 0 or 1. Mode kQRXCompareOrdinal (1) orders by code point, so the same texts
// order the same in every encoding (U+10000 sorts after U+FFFD also in UTF-16). Mode kQRXCompareIgnoreCase
// (0) compares the full case foldings of both texts by code point (Straße equals STRASSE). Other modes give
// QRX_E_INVALIDARG.
//
// Search. Positions and starts are code units of the object's encoding. FindString... finds the first match
// that begins at or after `start` (0 to the length; a larger start finds nothing, a negative one gives
// QRX_E_INVALIDARG). FindStringReverse... finds the last match that begins at or before `start`; a negative
// start, or one beyond the last possible match, searches the whole text. An empty text to find matches at
// `start` (forward), or at the smaller of `start` and the length (backward; the length for a negative start).
// Without a match *pPosition is left as it was (callers preset it to -1). Texts to find are converted into
// the object's encoding first, so a match always covers whole characters.
//
// Single characters. The index is the code unit position of a character's first unit in the object's
// encoding; an index outside the text or inside a character gives QRX_E_INVALIDARG. GetCharacterUTF8 and
// GetCharacterUTF16 write the character's units into `buffer`, whose room in units is *pCount on entry, and
// set *pCount to the number of units written (a zero unit follows when there is room); too little room (or a
// null buffer) sets *pCount to the units needed and gives QRX_E_BUFFERTOOSMALL. The setters replace the whole
// character at the index with exactly one character (SetCharacterUTF8/UTF16: the units of one character
// within `count`; more than one character, or none, gives QRX_E_INVALIDARG; U+0000 gives QRX_E_INVALIDARG);
// the text may grow or shrink in units.
//
// External buffers. SetExternalBuffer(type, buffer, size) lends the object a buffer of `size` bytes; from
// then on the object writes its text, in encoding `type` with the terminating zero, into the buffer after
// every change (the object keeps its own encoding and storage). A change whose text does not fit leaves the
// text as it was and gives QRX_E_BUFFERTOOSMALL; so does setting a buffer too small for the present text. A
// null buffer gives QRX_E_POINTER. RemoveExternalBuffer(&p) stops the writing and gives the buffer back in p
// (null when none was set); the buffer always stays the caller's.
//
// Failures. A null out-argument or object argument gives QRX_E_POINTER; memory exhaustion QRX_E_OUTOFMEMORY;
// a failure of the platform's case mapping QRX_E_FAIL; the reserved slots QRX_E_NOTIMPL. A failed operation
// leaves the text as it was. Each string object counts in QRXHostLiveObjectCount until its last Release.

/// A buffer handed to a string object is too small for what it must hold.
inline constexpr std::int32_t QRX_E_BUFFERTOOSMALL = static_cast<std::int32_t>(0x8007007Au);
/// Comparison modes of IQRXString::Compare and its raw-text forms.
inline constexpr std::int32_t kQRXCompareIgnoreCase = 0; ///< full case folding, then code point order
inline constexpr std::int32_t kQRXCompareOrdinal = 1;    ///< code point order
// ---- end of string objects --------------------------------------------------------------------------------

// ---- Log sink ---------------------------------------------------------------------------------------------
//
// CreateComponent(kLoggerClassID, null, kLoggerIID) gives a new log sink (IQRXLogger). It is safe to use
// from any number of threads at once.
//
// SetLogFile(path): the sink keeps its own UTF-8 copy of the path's text (read in the encoding the string
//   object holds) and opens the file for appending, creating it; the file used before is closed once the
//   new one is open. A path in the Windows form is opened where it points on every build: backslashes
//   separate, and natively a leading drive "X:" is the directory named by the environment variable
//   ZAV_DRIVE_X (X upper case, an absolute POSIX directory; an empty or relative value leaves the drive
//   unmapped), with Z: meaning "/" while ZAV_DRIVE_Z is unset; a relative name is taken from the process
//   current directory. Natively only a regular file is ever opened (a FIFO, a device or a directory is
//   refused before it is opened), and no other user can choose the file: the directory's whole path is
//   looked at, and where the directory belongs to a user other than root and the process's user, or may be
//   written by group or others (as /tmp), or a directory on the way to it could be swapped by another user
//   (its parent is another user's, or others may write to it without the sticky bit, or with it when the
//   entry is another user's), it is shared, and the file goes into the process user's own directory in
//   it, ZAVLogger-UID (made with mode 0700 when missing; refused when it is a link, another user's, or open
//   to others), opened there without following a link, and only when it is a file of that user with one
//   link. Names in another case are found (as the library finds
//   them) only where the directory is not shared; a link is followed only from a directory that is not
//   shared to a file whose directory is not shared either. Results: 0; QRX_E_POINTER for a null path;
//   QRX_E_INVALIDARG for an empty path or (natively) an unmapped drive; QRX_E_FAIL when the file cannot be
//   opened (the previous file, if any, stays in use) or after Shutdown. QRXLogFileFailure() then says why;
//   QRXLogFileOpened() names the file after a success. A sink of a factory made with kQRXLogFileOptional
//   or kQRXLogFileOff gives 0 instead when the file cannot be opened, or opens none.
// SetLogLevel(level) sets the one level (16 when the sink is made); GetLogLevel() returns it. A message is
//   written when its level is at or below the sink's level; at sink level 0 nothing is written.
// Log, LogV, LogVUTF16, LogVUTF32 write one message as one line, in UTF-8:
//     "2026-12-22 15:04:05.123 [16] ZAVUtilLib: ZAVUtilLib initialized"
//   local time with milliseconds, the level in brackets, the module name ("(null)" for a null one), ": ",
//   the formatted message without its trailing line ends, and a line feed. Control characters in the
//   module name and the message (C0, DEL, C1, U+2028, U+2029) are written as escapes (\n, \r, \t, \xHH,
//   \u0085, \u2028), so that one call is always one line. Without a file, after Shutdown, or when filtered
//   out, a message is dropped (result 1); a line in the file gives 0. A line that cannot be written gives
//   QRX_E_DISKFULL (the disk or quota is full), QRX_E_FILETOOLARGE (the file size limit) or QRX_E_FAIL,
//   and QRXLogWriteFailure() says why.
// What holds for the lines in the file:
//   - A call returns only once the write that holds its line has completed: the line is handed to the
//     operating system, and a crash of the process right after the call does not lose it. While one write
//     is in progress, the lines of other threads wait and then go out together in the next write, in the
//     order their calls took the file.
//   - Every write is one append-only system call of whole lines, under a lock on the file that every sink
//     of this host takes, so lines of several threads, sinks or processes never interleave.
//   - A write that the system cuts short (a full disk, a file size limit) leaves its last line without a
//     line end, and a process killed inside a write can leave its one cut line. Before each write a sink
//     compares the file's end with where its own last write ended; when another writer has been there, the
//     last byte tells whether a line was cut, and only then a line end goes before the next line. So every
//     line of this host starts on a line of its own, and no empty line is ever added. The calls whose
//     lines did not reach the file whole fail; the lines before them in the same write are written.
//   - Natively nothing is written beyond the process's file size limit (RLIMIT_FSIZE): the write that would
//     cross it is cut at the limit and the rest fails with QRX_E_FILETOOLARGE, so SIGXFSZ is never raised.
//     No signal disposition of the process is changed.
//   - The log's descriptor is never 0, 1 or 2: a program started with a standard descriptor closed keeps
//     its own output out of the log.
//   - A line accepted before SetLogFile switches the file or Shutdown stops the sink is still written,
//     to the file it took; no line is written twice. A line logged after SetLogFile returns goes to the
//     new file without waiting for the old file's lines, however long they stall.
// Formats, in the encoding of the call (ill-formed units print U+FFFD):
//   %d %i (int), %u %o %x %X (unsigned int), %c (an int holding a code point; not one prints U+FFFD),
//   %p ("0x" and lower-case hexadecimal), %% ("%"), with the flags - + space # 0, a width and a precision
//   (digits or *), and the length modifiers hh, h, l (long), ll, z for the integer conversions.
//   %s and %S: in a UTF-8 format %s is UTF-8 text and %S UTF-16 text; in a UTF-16 format %s is UTF-16 and
//   %S UTF-8; in a UTF-32 format %s is UTF-32 and %S UTF-8. %hs is always UTF-8 and %ls always UTF-16.
//   A null text prints "(null)". Width and precision of text count characters (code points).
//   %n is refused: its pointer argument is skipped, never written through, and "%n" appears in the line.
//   An unknown conversion appears as it stands and takes no argument.
// Shutdown() closes the file once the lines accepted before it are written; later messages are dropped
//   and SetLogFile fails.

/// Why the calling thread's last SetLogFile failed, naming the file ("/srv/logs/ZAVLogger12_22_26.log: is
/// not a regular file"); "" after a success or before any call. Owned by the host, valid until the thread's
/// next SetLogFile.
extern "C++" QRX_HOST_API const char* QRXLogFileFailure();
/// The file that the calling thread's last SetLogFile opened, as the system names it (natively the native
/// path, in the private directory when the log went there); "" after a failure, when no file was opened,
/// or before any call. Owned by the host, valid until the thread's next SetLogFile.
extern "C++" QRX_HOST_API const char* QRXLogFileOpened();
/// Why the first log line of the process that could not be written failed, naming the file and the
/// system's reason ("/var/log/z/ZAVLogger01_03_27.log: a line cannot be written: File too large"); "" while
/// every line was written. Owned by the host, valid for the life of the process.
extern "C++" QRX_HOST_API const char* QRXLogWriteFailure();
// ---- end of log sink --------------------------------------------------------------------------------------
