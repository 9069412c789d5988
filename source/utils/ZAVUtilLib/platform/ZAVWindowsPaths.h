// SPDX-License-Identifier: Apache-2.0
// ZAVWindowsPaths: the library's own rules of Windows paths beside the drive mapping that it shares with the
// host and the tool (source/common/ZAVDriveMapping.h): the one-pass form of plain drive paths, and search
// patterns split into directory and mask.
#pragma once

#include "platform/ZAVFileSystem.h"

#include "ZAVDriveMapping.h"

#include <cstddef>
#include <string>

namespace UTIL::fs {

/// The POSIX path of `path` in one pass, for a drive path in its plain form: C:\ then components each
/// ended by one separator (either kind) or the end, none empty, "." or "..", none ending in a period or a
/// space, none holding a unit that Windows refuses or that has no byte form. For such a path the result is
/// the text that resolveWindowsPath and posixPathFor give, without the current directory; `lastStart` and
/// `lastSize` place the last component's bytes in `posix` (size 0 for the drive's root). False, with
/// `posix` unspecified, for any other path or an unmapped drive: the general route then decides.
bool directPosixPathFor(const unsigned short* path, const zav::DriveMap& map, std::string& posix,
                        std::size_t& lastStart, std::size_t& lastSize);

/// Splits a FindFirstFile pattern at its last separator: `directory` keeps that separator (C:\dir\), or is
/// the drive part (C:), or is "." for a pattern without either; `mask` is the rest, possibly empty.
void splitPattern(const Text16& pattern, Text16& directory, Text16& mask);

} // namespace UTIL::fs
