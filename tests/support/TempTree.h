// SPDX-License-Identifier: Apache-2.0
// TempTree: a real directory tree made for one test under the test temporary directory, and the process
// settings a file-system test changes (environment, current directory), each put back when it ends.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zavtest {

/// A fresh directory below ZAV_TEST_TMP (set by ctest) or the system's temporary directory, removed with
/// everything in it when the tree is destroyed. Relative names use '/' and are UTF-8.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    /// The tree's directory as the C++ library names it.
    const std::filesystem::path& root() const { return _root; }
    /// The native path of `relative` below the root.
    std::filesystem::path path(const std::string& relative) const;
    /// Makes the directory `relative` (and its parents); returns its path.
    std::filesystem::path makeDirectory(const std::string& relative) const;
    /// Makes the file `relative` with `content`; returns its path.
    std::filesystem::path makeFile(const std::string& relative, const std::string& content = "") const;
    /// Makes a file whose name is already a native path (for names UTF-8 cannot spell); false when the
    /// system refuses it.
    static bool makeFileAt(const std::filesystem::path& file, const std::string& content = "");
    /// Sets the last-write (and access) time of `file` to `unixSeconds`.
    static void setLastWriteTime(const std::filesystem::path& file, std::int64_t unixSeconds);

    /// The Windows form of `relative` below the root, as the file-system layer takes it: the real path on
    /// Windows (under wine, a directory of drive Z:, which wine maps to /), on POSIX the path on drive Z:,
    /// which the layer maps to / unless ZAV_DRIVE_Z says otherwise.
    UTIL::fs::Text16 windowsPath(const std::string& relative = "") const;

private:
    std::filesystem::path _root;
};

/// Sets (or, with null, removes) an environment variable for the life of the object, then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string _name;
    std::optional<std::string> _previous;
};

/// Makes `directory` the process current directory for the life of the object, then restores it.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& directory);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path _previous;
};

/// The bytes of the file `relative` below tests/data of the source tree; throws when it cannot be read.
std::string readTestData(const std::string& relative);

/// UTF-16 of UTF-8 text (tests spell names and paths in UTF-8).
UTIL::fs::Text16 utf16(const std::string& utf8);
/// UTF-8 of UTF-16 text (for messages; lone surrogates as U+FFFD).
std::string utf8(const UTIL::fs::Text16& utf16Text);

} // namespace zavtest
