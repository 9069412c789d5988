// SPDX-License-Identifier: Apache-2.0
// zavutil's image sequences: the options of `ls --sequences` and the grouped listing it prints.
#pragma once

#include "Output.h"

#include "ZAVUtilLib.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zavutil {

/// What `ls --sequences` was asked for.
struct SequenceOptions {
    bool sequences = false;
    std::string rate; ///< empty: no timecode
    bool drop = false;
};

/// Adds -S/--sequences, -r/--rate and --drop to `ls`; -S excludes each option in `excluded`.
void addSequenceOptions(CLI::App* ls, SequenceOptions& options, std::initializer_list<CLI::Option*> excluded);

/// Checks the options (UsageError for a rate that cannot be read) before the library starts.
void checkSequenceOptions(const SequenceOptions& options);

/// Prints the entries of the volume's current directory that match `pattern` as groups (directories as
/// single entries): one line per group (plain), or the JSON object `head` with the groups as its "entries".
/// With `recursive`, each directory of the tree is grouped on its own (`threads` read at once), each group
/// named by its path relative to the listed directory (plain) or with its "dir" (JSON). `escape` shows names
/// on a terminal with backslash escapes. Returns 0, or 1 when a directory below could not be read (each
/// named on standard error, the rest printed). A listed directory that the system refuses is thrown as
/// Failure on `subject`.
int listSequences(const UTIL::ZAVVolume& volume, const std::string& pattern, const SequenceOptions& options,
                  bool recursive, std::uint32_t threads, bool json, bool escape, const Json& head,
                  const std::string& subject);

} // namespace zavutil
