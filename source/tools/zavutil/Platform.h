// SPDX-License-Identifier: Apache-2.0
// What differs between the two builds for zavutil: its arguments and the form of paths.
#pragma once

#include <string>
#include <vector>

namespace zavutil {

/// The command line's arguments in UTF-8, program name first (the Windows build reads the wide command
/// line, so that every character of a path arrives).
std::vector<std::string> utf8Arguments(int argc, char** argv);

/// `path` in the form the library reads, the Windows form. The native build maps an absolute POSIX path
/// (/srv/media) through the drive mapping (ZAV_DRIVE_X=DIR maps drive X: to DIR; Z: is / unless ZAV_DRIVE_Z
/// is set; the longest mapping that holds the path wins) and leaves every other text unchanged, as does
/// the Windows build. A path that no mapping holds is left unchanged too (the library then refuses it).
std::string toLibraryPath(const std::string& path);

/// `root` in the form the library reads as a volume root: as toLibraryPath, but a relative path as a shell
/// user types it (".", "./", "../x", "clips") is first taken from the current directory, since the library
/// takes a relative root only in the Windows form (".\\").
std::string toLibraryRoot(const std::string& root);

/// What a user can do about the library path `path` not being found when the drive it names has no
/// directory: on the native build "drive Q: has no directory; ZAV_DRIVE_Q=DIR maps it to DIR" for a path
/// on an unmapped letter, otherwise (and always on Windows) empty.
std::string unmappedDriveHint(const std::string& path);

/// `dir`, a directory below a volume's root, in the form the library reads. Natively a text without a
/// backslash is a relative native path whose components name entries by their bytes, each turned into the
/// Windows form that a listing gives it (as toLibraryPath does); any other text, and every text in the
/// Windows build, is left as it is.
std::string toLibraryDir(const std::string& dir);

/// The paragraph of --help that says in which form paths are given.
std::string pathFormHelp();

} // namespace zavutil
