// zavutil's image sequences: a directory's frames listed as groups, one line (or JSON object) per group.
#include "SequenceCommands.h"

#include "Commands.h"
#include "Library.h"
#include "Numbers.h"

#include <cstdint>
#include <vector>

namespace zavutil {

namespace {

/// The Win32 errors with which a search ends without a failure: none, nothing matched, no more entries.
bool searchEnded(std::uint32_t error) {
    return error == 0 || error == 2 || error == 18;
}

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

/// The groups of the listing of the volume's current directory, "." and ".." left out.
std::vector<UTIL::ZAVSequenceGroup> groupsOf(const UTIL::ZAVVolume& volume, const std::string& pattern,
                                             const std::string& subject) {
    UTIL::ZAVSequenceGrouper grouper;
    UTIL::ZAVString patternText = hostString(pattern);
    std::uint32_t cookie = 0;
    for (IQRXString* next = volume.GetFirstFile(patternText.InArg(), cookie); next != nullptr;
         next = volume.GetNextFile(cookie)) {
        UTIL::ZAVString name(next, 1);
        name.ConvertTo(kUnicodeTypeUTF16);
        const unsigned short* units = name.GetUTF16String();
        std::size_t length = 0;
        while (units[length] != 0) {
            ++length;
        }
        const bool dots = (length == 1 || length == 2) && units[0] == '.' && units[length - 1] == '.';
        if (!dots) {
            grouper.Add(units, length);
        }
    }
    const std::uint32_t error = volume.GetLastSearchError();
    if (!searchEnded(error)) {
        throw Failure{win32Code(error), subject, ""};
    }
    return grouper.Finish();
}

} // namespace

void addSequenceOptions(CLI::App* ls, SequenceOptions& options, std::initializer_list<CLI::Option*> excluded) {
    CLI::Option* sequences = ls->add_flag("-S,--sequences", options.sequences,
                                          "Group frames into sequences: one line per sequence (count, printf "
                                          "pattern, [frame range]) or single file");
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

void listSequences(const UTIL::ZAVVolume& volume, const std::string& pattern, const SequenceOptions& options,
                   bool json, bool escape, const Json& head, const std::string& subject) {
    const bool timecode = !options.rate.empty();
    const std::uint32_t rate = timecode ? parseRate(options.rate) : 0;
    std::vector<UTIL::ZAVSequenceGroup> groups;
    try {
        groups = groupsOf(volume, pattern, subject);
    } catch (std::int32_t code) {
        throw Failure{code, subject, ""};
    }
    const auto shown = [escape](const std::string& text) { return escape ? terminalName(text) : text; };
    std::string out;
    for (const UTIL::ZAVSequenceGroup& group : groups) {
        if (!group.isSequence) {
            if (json) {
                out += (out.empty() ? "{\"name\":" : ",{\"name\":") + jsonString(textOf(group.name)) + "}";
            } else {
                out += shown(textOf(group.name)) + "\n";
            }
            continue;
        }
        const std::string frames = rangeOf(group.frames);
        UTIL::ZAVRangeTimecode tc{};
        const bool haveTimecode = timecode && UTIL::ConvertFrameRangeToTC(group.frames.front(), group.frames.back(),
                                                                           rate, options.drop, &tc) == S_OK;
        if (json) {
            std::uint64_t missing = 0;
            std::string missingText;
            CheckResult(UTIL::FormatMissingFrames(group.frames, missingText, &missing));
            std::string item = out.empty() ? "{" : ",{";
            item += "\"prefix\":" + jsonString(textOf(group.prefix));
            item += ",\"suffix\":" + jsonString(textOf(group.suffix));
            item += ",\"padding\":" + std::to_string(group.padding);
            item += ",\"frames\":" + jsonString(frames);
            item += ",\"first\":" + std::to_string(group.frames.front());
            item += ",\"last\":" + std::to_string(group.frames.back());
            item += ",\"count\":" + std::to_string(group.frames.size());
            item += ",\"missing\":" + std::to_string(missing);
            item += ",\"pattern\":" + jsonString(patternOf(group));
            if (timecode) {
                item += ",\"first_tc\":" + (haveTimecode ? jsonString(tc.first) : std::string("null"));
                item += ",\"last_tc\":" + (haveTimecode ? jsonString(tc.last) : std::string("null"));
            }
            out += item + "}";
        } else {
            std::string line = std::to_string(group.frames.size()) + " " + shown(patternOf(group)) + " [" + frames + "]";
            if (timecode) {
                line += haveTimecode ? std::string(" ") + tc.first + " " + tc.last : std::string(" - -");
            }
            out += line + "\n";
        }
    }
    if (json) {
        std::string text = jsonText(head);
        text.pop_back(); // the entries array goes inside the object
        printLine(text + ",\"entries\":[" + out + "]}");
    } else {
        printText(out);
    }
}

} // namespace zavutil
