// zavutil's image sequences: the options of `ls --sequences` and the grouped listing it prints.
#pragma once

#include "Output.h"

#include "ZAVUtilLib.h"

#include <CLI/CLI.hpp>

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

/// Prints the entries of the volume's current directory that match `pattern` as groups: one line per group
/// (plain), or the JSON object `head` with the groups as its "entries". `escape` shows names on a terminal
/// with backslash escapes. A search that the system refuses is thrown as Failure on `subject`.
void listSequences(const UTIL::ZAVVolume& volume, const std::string& pattern, const SequenceOptions& options,
                   bool json, bool escape, const Json& head, const std::string& subject);

} // namespace zavutil
