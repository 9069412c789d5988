// SPDX-License-Identifier: Apache-2.0
// Path logic of the volume that needs no operating system: root resolution, rooted test, drive part,
// directory name splitting, file times as instants, and the call-site names of log messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace UTIL {
namespace volume {

/// UTF-16 text in the library's 16-bit units.
using Text16 = std::basic_string<unsigned short>;

/// The one separator of every path the volume builds.
inline constexpr unsigned short kSeparator = u'\\';

/// A copy of the zero-terminated UTF-16 text `text` (empty for null).
Text16 text16(const unsigned short* text);
/// The units of a UTF-16 literal (u"...").
Text16 text16(const char16_t* text);

/// Whether `root` holds a relative marker: ".\" anywhere (which "..\" holds too).
bool holdsRelativeMarker(const Text16& root);

/// Resolves a root text that holds a relative marker against `currentDir` (a rooted path in the form that
/// the system reports: no trailing backslash except at the top of a drive). The text is normalised
/// lexically: it is split at each backslash, a relative text (neither a drive form nor a leading backslash)
/// is appended to the current directory's components, adjacent backslashes collapse, "." components are
/// dropped and each ".." removes the component before it. So a leading ".\" stands for the current directory
/// itself, and markers anywhere give a meaningful path: with the current directory C:\work\app, ..\..\media
/// gives C:\media, ..\ gives C:\work\ (a trailing backslash stays) and C:\media\..\clips gives C:\clips. A
/// current directory at the top of a drive (C:\) allows one parent marker that climbs nothing: C:\ with
/// ..\media gives C:\media, as cutting back to the previous backslash does.
///
/// Returns 0 with the result in `out`, or ZAV_E_INVALIDPATH when a ".." has no component left to remove
/// (more parent markers than levels above), for a drive-relative form such as C:..\x, for a UNC text without
/// a server and share name, or when a relative text meets a current directory that is not rooted. Every
/// result resolves to itself, as a volume that sets its root again from what it holds needs: \.\:.\ gives
/// \:.\, a path from the top of the current drive whose first name starts with a colon, read so again. The
/// top of the path (C: or \\server\share) is never removed.
std::int32_t resolveRootText(const Text16& root, const Text16& currentDir, Text16& out);

/// Whether `text` is rooted: its second unit is a colon (the first is not tested), or its first unit is a
/// backslash. An empty text is not rooted.
bool isRootedText(const unsigned short* text);

/// The root directory name of the volume that holds `root`: its drive part (the first two units when the
/// second is a colon) followed by a backslash, as C:\ for C:\media; an empty text for a root without one.
Text16 rootDirectoryName(const unsigned short* root);

/// The names that a multi-level directory name pushes: it is split at each separator unit, a component is
/// ended (and kept, even empty) by each separator, and a last non-empty component is kept. Leading
/// separators are dropped first, so \clips\reel1 gives clips and reel1 (never one joined name); a\\b gives
/// a, an empty name and b.
std::vector<Text16> splitDirectoryName(const Text16& name, unsigned short separator);

/// The instant of a FILETIME (100-nanosecond intervals since 1601-01-01 UTC) in whole seconds since
/// 1970-01-01 00:00:00 UTC, the fraction dropped; all bits set for an instant before 1970 or beyond what
/// 32 bits hold (2106).
std::uint32_t unixTimeFromFileTime(std::uint64_t fileTime);

/// The file name part of a source path as __FILE__ gives it (after the last slash or backslash).
const char* sourceFileName(const char* path);

} // namespace volume
} // namespace UTIL
