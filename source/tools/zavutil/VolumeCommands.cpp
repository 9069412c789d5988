// SPDX-License-Identifier: Apache-2.0
// zavutil's volume commands: volume (a volume's root, label, serial number and kind) and ls (listings).
#include "Commands.h"
#include "Library.h"
#include "LongListing.h"
#include "Platform.h"
#include "SequenceCommands.h"
#include "System.h"
#include "VolumeAccess.h"
#include "ZAVWin32Errors.h"

#include <memory>

namespace zavutil {

namespace {

/// A name as the terminal shows it (terminalText), for the detailed listing's escaping.
std::string escapedName(const std::string& name) {
    return terminalText(name);
}

void addVolume(CLI::App& app, Action& action) {
    struct Options {
        std::string root;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command =
        app.add_subcommand("volume", "Print the root, label, serial number and kind of a volume");
    command->add_option("root", options->root, "The volume's root directory")->required();
    addJsonFlag(command, options->json, "Print one JSON object");
    setFooter(command,
              "Printed one per line: the root as the library holds it, the label (empty when there is "
              "none), the serial number as XXXX-XXXX, and the kind (fixed, removable, remote, cdrom, "
              "unknown).\n" +
                  pathFormHelp());
    command->callback([&action, options] {
        if (options->root.empty()) {
            throw UsageError("a path is empty");
        }
        action = [options](LibrarySession&) {
            auto volume = openVolume(options->root);
            const std::string root = takeText(volume->GetRoot());
            const std::string label = takeText(volume->GetVolumeLabel());
            const std::string serial = serialText(volume->GetVolumeSerialNumber());
            const char* kind = kindName(volume->GetVolumeType());
            if (options->json) {
                printLine(
                    jsonText(Json{{"root", root}, {"label", label}, {"serial", serial}, {"kind", kind}}));
            } else {
                printValue(root);
                printValue(label);
                printLine(serial);
                printLine(kind);
            }
            return 0;
        };
    });
}

void addLs(CLI::App& app, Action& action) {
    struct Options {
        std::string root;
        std::string dir;
        std::string pattern = "*";
        bool dates = false;
        bool count = false;
        bool null = false;
        bool json = false;
        bool longForm = false;
        bool recursive = false;
        bool utc = false;
        std::uint32_t threads = 0;
        SequenceOptions sequences;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("ls", "List the entries of a directory of a volume");
    command->add_option("root", options->root, "The volume's root directory")->required();
    command->add_option(
        "dir", options->dir,
        "A directory below the root (several levels allowed), or an absolute path below it in either form");
    command
        ->add_option("-p,--pattern", options->pattern, "Names to list, with * and ? as Windows matches them")
        ->capture_default_str();
    CLI::Option* dates = command->add_flag("--dates", options->dates,
                                           "Print each entry's modification date (local time, ISO 8601) and "
                                           "a tab before its name");
    CLI::Option* count =
        command->add_flag("--count", options->count, "Print only the number of entries")->excludes(dates);
    CLI::Option* json = addJsonFlag(
        command, options->json, "Print one JSON object whose entries array is written as the entries come");
    CLI::Option* null =
        command->add_flag("-0,--null", options->null, "End each entry with a NUL byte instead of a line end")
            ->excludes(json)
            ->excludes(count);
    CLI::Option* longForm =
        command
            ->add_flag("-l,--long", options->longForm,
                       "Print each entry's mode (d a r h s l: directory, archive, read-only, hidden, system, "
                       "link), size and last-write time (ISO 8601 with its UTC offset) before its name; with "
                       "--json, its size, modified, modified_ns and attributes")
            ->excludes(dates);
    CLI::Option* recursive = command->add_flag("-R,--recursive", options->recursive,
                      "List the whole tree below the directory: each directory's entries, then its "
                      "subdirectories' in order, as paths relative to it (dir\\name); links to directories "
                      "are listed, not entered")
        ->excludes(dates);
    command->add_flag("--utc", options->utc, "Print times in UTC (Z) rather than local time")->needs(longForm);
    command
        ->add_option("--threads", options->threads,
                     "With -R: how many directories are read at once, 1 to 8 (default: the processors, at most "
                     "8); the output is the same whatever the number")
        ->check(CLI::Range(1u, 8u))
        ->needs(recursive);
    addSequenceOptions(command, options->sequences, {dates, count, null, longForm});
    setFooter(command,
              "Entries come in the order the system lists them, one per line, as they are read; . and "
              ".. are left out. With -l or -R the whole listing is read first; a directory below that "
              "cannot be read is named on standard error and the rest is printed (exit status 1). On a "
              "terminal, control characters and backslashes in names are shown as backslash escapes (\\t, "
              "\\001; backslashes doubled then), as every value the tool prints to a terminal; written to a "
              "file or pipe, names are as they are.\n" +
                  pathFormHelp());
    command->callback([&action, options] {
        // An empty DIR is the root itself, as callers pass it; an empty ROOT names nothing.
        if (options->root.empty()) {
            throw UsageError("a path is empty");
        }
        checkSequenceOptions(options->sequences);
        action = [options](LibrarySession&) {
            auto volume = openVolume(options->root);
            if (!options->dir.empty()) {
                changeDir(*volume, options->dir);
            }
            if (options->pattern.empty()) {
                // The system's answer to a search path that ends at its directory's separator.
                throw Failure{win32Code(zav::kErrorPathNotFound), "pattern ''",
                              "an empty pattern names no entry"};
            }
            const std::string root = takeText(volume->GetRoot());
            const std::string subject =
                options->dir.empty() ? pathSubject(options->root, root) : options->dir;
            const bool escape = !options->json && !options->null && stdoutIsTerminal();
            const char end = options->null ? '\0' : '\n';
            const Json head{{"root", root}, {"dir", options->dir}, {"pattern", options->pattern}};
            if (options->sequences.sequences) {
                return listSequences(*volume, options->pattern, options->sequences, options->recursive,
                                     options->threads, options->json, escape, head, subject);
            }
            if (options->longForm || options->recursive) {
                LongListingOptions detailed;
                detailed.pattern = options->pattern;
                detailed.longForm = options->longForm;
                detailed.recursive = options->recursive;
                detailed.utc = options->utc;
                detailed.threads = options->threads;
                detailed.count = options->count;
                detailed.json = options->json;
                detailed.null = options->null;
                detailed.escape = escape;
                detailed.escapeName = &escapedName;
                return printLongListing(*volume, detailed, jsonText(head), subject);
            }
            std::uint64_t entries = 0;
            // The JSON object opens with its first entry or at the end, so that a search the system refuses
            // before any entry prints no partial document.
            const auto openDocument = [&] {
                std::string text = jsonText(head);
                text.pop_back(); // the entries array goes inside the object
                printText(text + ",\"entries\":[");
            };
            try {
                listEntries(*volume, options->pattern, options->dates, subject, [&](const Entry& entry) {
                    if (options->count) {
                        ++entries;
                        return;
                    }
                    if (options->json) {
                        if (entries == 0) {
                            openDocument();
                        }
                        // Written member by member: an object per entry would cost half the listing's time.
                        std::string item = entries == 0 ? "{\"name\":" : ",{\"name\":";
                        item += jsonString(entry.name);
                        if (options->dates) {
                            item += ",\"modified\":";
                            item += entry.modified.empty() ? "null" : jsonString(entry.modified);
                        }
                        item += '}';
                        printText(item);
                    } else {
                        std::string line = escape ? terminalText(entry.name) : entry.name;
                        if (options->dates) {
                            line = (entry.modified.empty() ? "-" : entry.modified) + "\t" + line;
                        }
                        line += end;
                        printText(line);
                    }
                    ++entries;
                });
            } catch (std::int32_t code) {
                throw Failure{code, subject, ""};
            } catch (const Failure&) {
                if (options->json && entries > 0) {
                    printLine("]}"); // the document stays whole; the failure follows on standard error
                }
                throw;
            }
            if (options->count) {
                Json result = head;
                result["count"] = entries;
                printLine(options->json ? jsonText(result) : std::to_string(entries));
            } else if (options->json) {
                if (entries == 0) {
                    openDocument();
                }
                printLine("]}");
            }
            return 0;
        };
    });
}

} // namespace

std::string terminalName(const std::string& name) {
    return terminalText(name);
}

void addVolumeCommands(CLI::App& app, Action& action) {
    addVolume(app, action);
    addLs(app, action);
}

} // namespace zavutil
