// SPDX-License-Identifier: Apache-2.0
// zavutil's subcommands: each registers itself on the command line and leaves the action to run.
#pragma once

#include "Output.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace zavutil {

class LibrarySession;

/// The work that the parsed command line asks for, run on the started library. Returns the exit status:
/// 0, or 1 when a failure was reported for one of several inputs. A Failure thrown ends the run with 1, a
/// UsageError with 2. A command's callback checks its arguments (UsageError) before it sets the action, so
/// that a wrong command line is told as such before the library starts.
using Action = std::function<int(LibrarySession&)>;

/// Sets the text that --help prints after the options (CLI11 ends it without a line feed).
inline void setFooter(CLI::App* command, const std::string& text) {
    command->footer(text + "\n");
}

/// Adds -j/--json to `command`.
inline CLI::Option* addJsonFlag(CLI::App* command, bool& json, const std::string& description) {
    return command->add_flag("-j,--json", json, description);
}

/// `name` as a terminal shows it unambiguously, as `ls` writes names to a terminal: control characters,
/// bytes that are not UTF-8 and the backslash as backslash escapes.
std::string terminalName(const std::string& name);

/// Prints `failure` of `command` on standard error.
void reportFailure(const std::string& command, const Failure& failure);

/// tc, maxdur.
void addTimecodeCommands(CLI::App& app, Action& action);
/// url, name, path.
void addPathCommands(CLI::App& app, Action& action);
/// mobid, stamp.
void addAafCommands(CLI::App& app, Action& action);
/// volume, ls.
void addVolumeCommands(CLI::App& app, Action& action);
/// demo.
void addDemoCommand(CLI::App& app, Action& action);
/// log.
void addLogCommand(CLI::App& app, Action& action);

} // namespace zavutil
