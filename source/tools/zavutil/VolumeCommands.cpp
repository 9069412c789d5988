// SPDX-License-Identifier: Apache-2.0
// zavutil's volume commands: volume information, directory listings, and the demonstration on a sample tree.
#include "Commands.h"
#include "Library.h"
#include "LongListing.h"
#include "Platform.h"
#include "SequenceCommands.h"
#include "System.h"
#include "ZAVUtf8.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace zavutil {

namespace {

namespace fs = std::filesystem;

const char* kindName(UTIL::_ZAVVolumeType type) {
    switch (type) {
    case UTIL::kVolumeTypeFixed:
        return "fixed";
    case UTIL::kVolumeTypeRemovable:
        return "removable";
    case UTIL::kVolumeTypeRemote:
        return "remote";
    case UTIL::kVolumeTypeCDROM:
        return "cdrom";
    default:
        return "unknown";
    }
}

std::string serialText(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFFu));
    return text;
}

/// A modification date as local ISO 8601 (2026-12-22T15:04:40); empty when it could not be read.
std::string dateText(std::uint32_t date) {
    // 0 is how the volume reports a date it cannot read; all bits set, an instant before 1970 or after 2106.
    if (date == 0 || date == 0xFFFFFFFFu) {
        return {};
    }
    std::tm local{};
    char text[32] = "";
    if (!localCalendar(date, local) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) {
        return {};
    }
    return text;
}

/// "path" or, when the library reads it in another form, "path (Z:\path)".
std::string pathSubject(const std::string& given, const std::string& read) {
    return given == read ? given : given + " (" + read + ")";
}

/// The Win32 errors with which a search ends without a failure.
constexpr std::uint32_t kErrorFileNotFound = 2; ///< ERROR_FILE_NOT_FOUND: nothing matched
constexpr std::uint32_t kErrorNoMoreFiles = 18; ///< ERROR_NO_MORE_FILES: the end of the entries
constexpr std::uint32_t kErrorDirectory = 267;  ///< ERROR_DIRECTORY: a file where a directory should be

/// The Win32 errors that say more of a path than that it does not exist.
constexpr std::uint32_t kErrorPathNotFound = 3;           ///< ERROR_PATH_NOT_FOUND
constexpr std::uint32_t kErrorInvalidName = 123;          ///< ERROR_INVALID_NAME
constexpr std::uint32_t kErrorFilenameExcedRange = 206;   ///< ERROR_FILENAME_EXCED_RANGE
constexpr std::uint32_t kErrorCantResolveFilename = 1921; ///< ERROR_CANT_RESOLVE_FILENAME

/// The Win32 error of a search for every entry of `dir` below the volume's current directory ("" for that
/// directory itself): why the system cannot reach a directory that the directory test does not find. 0
/// when the search gives an entry.
std::uint32_t searchError(const UTIL::ZAVVolume& volume, const std::string& dir) {
    UTIL::ZAVString pattern = hostString(dir.empty() ? "*" : dir + "\\*");
    std::uint32_t cookie = 0;
    IQRXString* first = volume.GetFirstFile(pattern.InArg(), cookie);
    if (first != nullptr) {
        first->Release();
        return 0;
    }
    return volume.GetLastSearchError();
}

/// The failure for `dir` below the volume's current directory (`subject` as the user gave it), which the
/// directory test does not find: the system's own reason where it says more than ZAV_E_DIRNOTFOUND (the
/// path too long, with its length; links that loop; access denied), else ZAV_E_DIRNOTFOUND, with how to
/// map the drive when the path is on a letter without a directory.
Failure missingDirectory(const UTIL::ZAVVolume& volume, const std::string& dir, const std::string& subject) {
    const std::uint32_t error = searchError(volume, dir);
    const std::string path = takeText(volume.GetFullPath()) + dir;
    switch (error) {
    case kErrorFilenameExcedRange:
        return Failure{win32Code(error), subject,
                       "the path is too long: " + std::to_string(textUnits(path).size()) + " characters"};
    case kErrorCantResolveFilename:
        return Failure{win32Code(error), subject, ""};
    default:
        break;
    }
    // A search through a file ends with ERROR_DIRECTORY, ERROR_PATH_NOT_FOUND or (under wine)
    // ERROR_INVALID_NAME: the library's answer says it better.
    if (error != 0 && error != kErrorPathNotFound && error != kErrorFileNotFound && error != kErrorNoMoreFiles &&
        error != kErrorDirectory && error != kErrorInvalidName) {
        return Failure{win32Code(error), subject, ""}; // access denied, no medium, ...
    }
    const std::string hint = unmappedDriveHint(path);
    return Failure{ZAV_E_DIRNOTFOUND, subject, hint.empty() ? "" : "a directory does not exist: " + hint};
}

/// A volume on `root` (given by the user, in either form) whose root directory exists.
std::unique_ptr<UTIL::ZAVVolume> openVolume(const std::string& root) {
    const std::string libraryRoot = toLibraryRoot(root);
    try {
        UTIL::ZAVString text = hostString(libraryRoot);
        auto volume = std::make_unique<UTIL::ZAVVolume>(text.InArg());
        // The empty name tests the current directory itself, here the root.
        UTIL::ZAVString here = hostString("");
        if (volume->DirExists(here.InArg()) == 0) {
            throw missingDirectory(*volume, "", pathSubject(root, libraryRoot));
        }
        return volume;
    } catch (std::int32_t code) {
        std::string detail;
        if (code == ZAV_E_INVALIDPATH) {
            const std::string hint = unmappedDriveHint(libraryRoot);
            detail = hint.empty() ? "" : "the path cannot be resolved: " + hint;
        }
        throw Failure{code, pathSubject(root, libraryRoot), detail};
    }
}

/// `dir` as a name below the root of `volume`: its slashes made backslashes and, when it is an absolute path
/// (a native one is read as the root is, through the drive mapping), the part below the root; a relative
/// native path names its entries by their bytes. Throws UsageError for an absolute path that is not the
/// root or below it.
std::string belowRoot(const UTIL::ZAVVolume& volume, const std::string& dir) {
    const std::string mapped = toLibraryPath(dir);
    std::string name = mapped != dir ? mapped : toLibraryDir(dir);
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    const bool absolute =
        name.size() >= 3 && name[1] == ':' && name[2] == '\\' && std::isalpha(static_cast<unsigned char>(name[0]));
    if (!absolute) {
        return name;
    }
    std::string root = takeText(volume.GetRoot());
    while (!root.empty() && root.back() == '\\') {
        root.pop_back();
    }
    // Drive letters and names are compared in any case, as Windows finds them.
    const auto sameText = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    std::string trimmed = name;
    while (trimmed.size() > 3 && trimmed.back() == '\\') {
        trimmed.pop_back();
    }
    if (sameText(trimmed, root) || (trimmed.size() == 3 && sameText(trimmed.substr(0, 2), root))) {
        return "";
    }
    if (trimmed.size() > root.size() && trimmed[root.size()] == '\\' && sameText(trimmed.substr(0, root.size()), root)) {
        return trimmed.substr(root.size() + 1);
    }
    throw UsageError("the directory " + pathSubject(dir, name) + " is not below the root " + root);
}

/// Moves `volume` down into `dir` (one or more levels, either separator, or an absolute path below the
/// root).
void changeDir(UTIL::ZAVVolume& volume, const std::string& dir) {
    const std::string name = belowRoot(volume, dir);
    if (name.empty()) {
        return; // the root itself
    }
    try {
        UTIL::ZAVString text = hostString(name);
        const std::int32_t code = volume.ChangeDir(text.InArg());
        if (code == ZAV_E_DIRNOTFOUND) {
            throw missingDirectory(volume, name, dir);
        }
        if (code < 0) {
            throw Failure{code, dir, ""};
        }
    } catch (std::int32_t code) {
        throw Failure{code, dir, ""};
    }
}

/// One entry of a listing.
struct Entry {
    std::string name;
    std::string modified; ///< local ISO 8601, or empty
};

bool searchEnded(std::uint32_t error) {
    return error == 0 || error == kErrorFileNotFound || error == kErrorNoMoreFiles;
}

/// Lists the entries of the volume's current directory that match `pattern`, one at a time, without "."
/// and ".."; `visit` gets each entry as it comes, so nothing is held but the entry at hand. A search that
/// the system refuses (a directory that may not be read) is thrown as Failure on `subject`.
template <class Visit>
void listEntries(const UTIL::ZAVVolume& volume, const std::string& pattern, bool withDates,
                 const std::string& subject, Visit&& visit) {
    UTIL::ZAVString patternText = hostString(pattern);
    std::uint32_t cookie = 0;
    IQRXString* next = volume.GetFirstFile(patternText.InArg(), cookie);
    const bool listed = next != nullptr;
    while (next != nullptr) {
        UTIL::ZAVString name(next, 1);
        Entry entry;
        const bool dots = name == reinterpret_cast<const unsigned char*>(".") ||
                          name == reinterpret_cast<const unsigned char*>("..");
        if (!dots) {
            if (withDates) {
                entry.modified = dateText(volume.GetModificationDate(name.InArg()));
            }
            entry.name = textOf(name);
            visit(entry);
        }
        next = volume.GetNextFile(cookie);
    }
    const std::uint32_t error = volume.GetLastSearchError();
    if (searchEnded(error)) {
        return;
    }
    // The directory was found before the search: a malformed or long name is the pattern's.
    throw listed ? Failure{win32Code(error), subject, ""} : searchFailure(error, pattern, subject);
}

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
                throw Failure{win32Code(kErrorPathNotFound), "pattern ''", "an empty pattern names no entry"};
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

/// The sample tree of the demonstration: made in a new directory of the user's own in the temporary
/// directory, every directory and file new (a name that exists fails the run), removed with the object
/// whatever ends the run.
class SampleTree {
public:
    SampleTree() : _base(makeTemporaryDirectory("zavutil-demo-")) {
        try {
            const std::string media = _base + kSeparator + "media";
            _made.push_back(media);
            makeNewDirectory(media);
            for (const char* directory : {"clips", "clips/reel1", "clips/reel2", "audio"}) {
                _made.push_back(media + kSeparator + native(directory));
                makeNewDirectory(_made.back());
            }
            const char* files[] = {"clips/reel1/clip 01.mxf", "clips/reel1/clip 02.mxf",
                                   "clips/reel1/take.1.wav",  "clips/reel1/notes #1.txt",
                                   "clips/reel2/clip 03.mxf", "audio/mix.wav"};
            for (const char* file : files) {
                _made.push_back(media + kSeparator + native(file));
                makeNewFile(_made.back(), std::string("sample media of ") + file + "\n");
            }
        } catch (...) {
            remove();
            throw;
        }
    }
    ~SampleTree() { remove(); }
    SampleTree(const SampleTree&) = delete;
    SampleTree& operator=(const SampleTree&) = delete;

    /// The root of the sample media, in the platform's own form.
    std::string media() const { return _base + kSeparator + "media"; }

    /// Removes the tree; throws Failure when it cannot (once: the destructor then does nothing).
    void removeOrFail() {
        const std::string base = _base;
        const std::error_code error = remove();
        if (error) {
            throw Failure{0, base, "the sample tree cannot be removed: " + error.message()};
        }
    }

private:
#if defined(_WIN32)
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif
    static std::string native(std::string path) {
        for (char& c : path) {
            c = c == '/' ? kSeparator : c;
        }
        return path;
    }
    /// What the tree holds is removed by name, last made first, which needs no descriptor (a run short of
    /// them still leaves nothing behind); anything else in it then goes with the whole directory.
    std::error_code remove() noexcept {
        std::error_code error;
        if (_base.empty()) {
            return error;
        }
        for (auto made = _made.rbegin(); made != _made.rend(); ++made) {
            fs::remove(fs::u8path(*made), error);
        }
        error.clear();
        if (!fs::remove(fs::u8path(_base), error) && error) {
            error.clear();
            fs::remove_all(fs::u8path(_base), error);
        }
        _base.clear();
        _made.clear();
        return error;
    }

    std::string _base;
    std::vector<std::string> _made; ///< the paths made, in order
};

/// Prints "label  value" with the labels in one column.
void printField(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(16, ' ');
    printLine(line + shownOnTerminal(value));
}

int runDemo(LibrarySession& session) {
    SampleTree tree;
    printField("sample tree", tree.media());

    auto volume = openVolume(tree.media());
    try {
        printField("volume root", takeText(volume->GetRoot()));
        const std::string label = takeText(volume->GetVolumeLabel());
        printField("label", label.empty() ? "(none)" : label);
        printField("serial number", serialText(volume->GetVolumeSerialNumber()));
        printField("kind", kindName(volume->GetVolumeType()));

        changeDir(*volume, "clips");
        changeDir(*volume, "reel1");
        const std::string directory = takeText(volume->GetFullPath());
        printField("directory", directory);

        int entries = 0;
        listEntries(*volume, "*", true, directory, [&](const Entry& entry) {
            ++entries;
            const std::string path = directory + entry.name;
            UTIL::ZAVString pathText = hostString(path);
            IQRXString* url = nullptr;
            IQRXString* name = nullptr;
            CheckResult(UTIL::MakeURLPathFromFilePath(pathText.InArg(), &url));
            const std::string urlText = takeText(url);
            CheckResult(UTIL::ZAVSplitPath(pathText.InArg(), &name));
            const std::string nameText = takeText(name);
            printLine((entry.modified.empty() ? "-" : entry.modified) + "  " + shownOnTerminal(entry.name));
            printField("    url", urlText);
            printField("    file name", nameText);
        });

        std::uint32_t frames = 0;
        CheckResult(UTIL::ConvertTCToFrames(1, 0, 0, 0, 30, true, &frames));
        printField("timecode",
                   "01:00:00;00 at 30 frames per second, drop-frame: frame " + std::to_string(frames));

        UTIL::ZAVString module = hostString("zavutil");
        UTIL::ZAVLogger logger(module.InArg());
        logger.Write(kDebugLevelInfo, reinterpret_cast<const unsigned char*>("demo listed %d entries of %s"),
                     entries, directory.c_str());
    } catch (std::int32_t code) {
        throw Failure{code, tree.media(), ""};
    }
    printField("log file", session.logFile().empty() ? "(none)" : session.logFile());
    volume.reset();
    tree.removeOrFail();
    return 0;
}

void addDemo(CLI::App& app, Action& action) {
    CLI::App* command = app.add_subcommand(
        "demo", "Run the library's typical request on a sample tree of media files made for the purpose");
    setFooter(command,
              "Makes the tree in a new temporary directory, opens a volume on it, descends into "
              "clips\\reel1, lists the entries with their dates, the URL and file name of each, converts "
              "a timecode, writes a line to the log and prints where the log file is; then removes the "
              "tree.");
    command->callback([&action] { action = runDemo; });
}

} // namespace

std::string terminalName(const std::string& name) {
    return terminalText(name);
}

void addVolumeCommands(CLI::App& app, Action& action) {
    addVolume(app, action);
    addLs(app, action);
    addDemo(app, action);
}

} // namespace zavutil
