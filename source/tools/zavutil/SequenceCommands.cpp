// SPDX-License-Identifier: Apache-2.0
// zavutil's image sequences: a directory's frames listed as groups, one line (or JSON object) per group.
#include "SequenceCommands.h"

#include "Commands.h"
#include "Library.h"
#include "Numbers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zavutil {

namespace {

std::string textOf(const UTIL::ZAVName16& name) {
    std::vector<unsigned short> units(name.begin(), name.end());
    units.push_back(0);
    return unitsText(units.data());
}

/// The printf form of a sequence: prefix, %0Nd or %d, suffix; a "%" of the name doubled so that printf
/// writes it as it is.
std::string patternOf(const UTIL::ZAVSequenceGroup& group) {
    const auto literal = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '%') {
                out += '%';
            }
        }
        return out;
    };
    const std::string number = group.padding == 0 ? "%d" : "%0" + std::to_string(group.padding) + "d";
    return literal(textOf(group.prefix)) + number + literal(textOf(group.suffix));
}

std::string rangeOf(const std::vector<std::int64_t>& frames) {
    std::string text;
    CheckResult(UTIL::FormatFrameRange(frames, text));
    return text;
}

/// How the groups are printed.
struct Shown {
    bool json = false;
    bool escape = false;
    bool recursive = false;
    bool timecode = false;
    std::uint32_t rate = 0;
    bool drop = false;
    /// `text` as printed in plain output: escaped on a terminal.
    std::string text(const std::string& plain) const { return escape ? terminalName(plain) : plain; }
};

/// Prints the groups of one directory: `dir` is its path relative to the listed directory ("" for that
/// one), put before each name in plain output and given as "dir" in JSON when `recursive`.
void printGroups(const std::vector<UTIL::ZAVSequenceGroup>& groups, const std::string& dir, const Shown& shown,
                 bool& firstItem) {
    const std::string before = shown.recursive && !dir.empty() ? dir + "\\" : "";
    for (const UTIL::ZAVSequenceGroup& group : groups) {
        std::string item;
        if (shown.json) {
            item = firstItem ? "{" : ",{";
            if (shown.recursive) {
                item += "\"dir\":" + jsonString(dir) + ",";
            }
        }
        firstItem = false;
        if (!group.isSequence) {
            item += shown.json ? "\"name\":" + jsonString(textOf(group.name)) + "}"
                               : shown.text(before + textOf(group.name)) + "\n";
            printText(item);
            continue;
        }
        const std::string frames = rangeOf(group.frames);
        UTIL::ZAVRangeTimecode tc{};
        const bool haveTimecode =
            shown.timecode && UTIL::ConvertFrameRangeToTC(group.frames.front(), group.frames.back(), shown.rate,
                                                           shown.drop, &tc) == S_OK;
        if (shown.json) {
            std::uint64_t missing = 0;
            std::string missingText;
            CheckResult(UTIL::FormatMissingFrames(group.frames, missingText, &missing));
            item += "\"prefix\":" + jsonString(textOf(group.prefix));
            item += ",\"suffix\":" + jsonString(textOf(group.suffix));
            item += ",\"padding\":" + std::to_string(group.padding);
            item += ",\"frames\":" + jsonString(frames);
            item += ",\"first\":" + std::to_string(group.frames.front());
            item += ",\"last\":" + std::to_string(group.frames.back());
            item += ",\"count\":" + std::to_string(group.frames.size());
            item += ",\"missing\":" + std::to_string(missing);
            item += ",\"pattern\":" + jsonString(patternOf(group));
            if (shown.timecode) {
                item += ",\"first_tc\":" + (haveTimecode ? jsonString(tc.first) : std::string("null"));
                item += ",\"last_tc\":" + (haveTimecode ? jsonString(tc.last) : std::string("null"));
            }
            item += "}";
        } else {
            item = std::to_string(group.frames.size()) + " " + shown.text(before + patternOf(group)) + " [" +
                   frames + "]";
            if (shown.timecode) {
                item += haveTimecode ? std::string(" ") + tc.first + " " + tc.last : std::string(" - -");
            }
            item += "\n";
        }
        printText(item);
    }
}

/// Groups each directory's block of entries of `listing` on its own (a walk gives each directory's entries
/// together) and prints the groups.
void printBlocks(const UTIL::ZAVListing& listing, const Shown& shown, bool& firstItem) {
    const UTIL::ZAVEntry* entries = listing.GetEntries();
    const unsigned short* text = listing.GetText();
    std::size_t blockStart = 0;
    while (blockStart < listing.GetCount()) {
        const UTIL::ZAVEntry& first = entries[blockStart];
        const std::size_t dirLength = first.pathLength - first.nameLength;
        const unsigned short* dir = text + first.pathOffset;
        UTIL::ZAVSequenceGrouper grouper;
        std::size_t next = blockStart;
        for (; next < listing.GetCount(); ++next) {
            const UTIL::ZAVEntry& entry = entries[next];
            const unsigned short* path = text + entry.pathOffset;
            if (entry.pathLength - entry.nameLength != dirLength ||
                !std::equal(dir, dir + dirLength, path)) {
                break;
            }
            const unsigned short* name = path + dirLength;
            if (entry.kind == UTIL::kEntryKindDirectory) {
                grouper.AddSingle(name, entry.nameLength);
            } else {
                grouper.Add(name, entry.nameLength);
            }
        }
        // The directory's path without the backslash before the names.
        const UTIL::ZAVName16 dirUnits(dir, dir + (dirLength > 0 ? dirLength - 1 : 0));
        printGroups(grouper.Finish(), textOf(dirUnits), shown, firstItem);
        blockStart = next;
    }
}

} // namespace

void addSequenceOptions(CLI::App* ls, SequenceOptions& options, std::initializer_list<CLI::Option*> excluded) {
    CLI::Option* sequences = ls->add_flag("-S,--sequences", options.sequences,
                                          "Group frames into sequences: one line per sequence (count, printf "
                                          "pattern, [frame range]) or single file or directory; with -R per "
                                          "directory");
    for (CLI::Option* other : excluded) {
        sequences->excludes(other);
    }
    CLI::Option* rate =
        ls->add_option("-r,--rate", options.rate, std::string(kRateHelp) + "; with --sequences, the timecode of "
                                                                             "each sequence's first and last frame")
            ->needs(sequences);
    ls->add_flag("--drop", options.drop, "With --rate, count the timecode in drop-frame (at 30 and 60)")->needs(rate);
}

void checkSequenceOptions(const SequenceOptions& options) {
    if (!options.rate.empty()) {
        parseRate(options.rate);
    }
}

int listSequences(const UTIL::ZAVVolume& volume, const std::string& pattern, const SequenceOptions& options,
                  bool recursive, std::uint32_t threads, bool json, bool escape, const Json& head,
                  const std::string& subject) {
    Shown shown;
    shown.json = json;
    shown.escape = escape;
    shown.recursive = recursive;
    shown.timecode = !options.rate.empty();
    shown.rate = shown.timecode ? parseRate(options.rate) : 0;
    shown.drop = options.drop;

    // Names and kinds alone: the grouping needs nothing else.
    UTIL::ZAVListOptions listOptions;
    listOptions.details = false;
    listOptions.threads = threads;
    UTIL::ZAVListing listing;
    try {
        UTIL::ZAVString patternText = hostString(pattern);
        if (recursive) {
            volume.WalkEntries(patternText.InArg(), listOptions, listing);
        } else {
            volume.ListEntries(patternText.InArg(), listOptions, listing);
        }
    } catch (std::int32_t code) {
        throw Failure{code, subject, ""};
    }
    for (std::size_t i = 0; i < listing.GetErrorCount(); ++i) {
        const UTIL::ZAVListingError& error = *listing.GetError(i);
        if (error.pathLength == 0) {
            throw searchFailure(error.error, pattern, subject); // the listed directory itself
        }
    }

    if (json) {
        std::string text = jsonText(head);
        text.pop_back(); // the entries array goes inside the object
        printText(text + ",\"entries\":[");
    }
    bool firstItem = true;
    try {
        printBlocks(listing, shown, firstItem);
    } catch (std::int32_t code) {
        if (json) {
            printLine("]}"); // the document stays whole; the failure follows on standard error
        }
        throw Failure{code, subject, ""};
    }
    if (json) {
        printLine("]}");
    }
    for (std::size_t i = 0; i < listing.GetErrorCount(); ++i) {
        const UTIL::ZAVListingError& error = *listing.GetError(i);
        const unsigned short* text = listing.GetText();
        const UTIL::ZAVName16 path(text + error.pathOffset, text + error.pathOffset + error.pathLength);
        reportFailure("ls", Failure{win32Code(error.error), textOf(path), ""});
    }
    return listing.GetErrorCount() == 0 ? 0 : 1;
}

} // namespace zavutil
