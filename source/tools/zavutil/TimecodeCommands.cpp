// SPDX-License-Identifier: Apache-2.0
// zavutil's timecode commands: tc (a timecode's frame count and back) and maxdur (the maximum duration).
#include "Commands.h"
#include "Library.h"
#include "Numbers.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace zavutil {

namespace {

/// Timecodes are counted up to the maximum duration, 120 hours.
constexpr std::uint32_t kMaxHours = 120;

struct Timecode {
    std::uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool dropFrame = false; ///< written with a semicolon before the frames
};

/// Reads up to `maxDigits` decimal digits at `pos` (at least one).
std::optional<std::uint32_t> readNumber(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
        value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

/// HH:MM:SS:FF, or HH:MM:SS;FF for drop-frame (SMPTE 12M writes a semicolon before the frames).
std::optional<Timecode> parseTimecode(std::string_view text) {
    Timecode tc;
    std::size_t pos = 0;
    std::uint32_t* fields[] = {&tc.hours, &tc.minutes, &tc.seconds, &tc.frames};
    const std::size_t widths[] = {3, 2, 2, 4};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size()) {
                return std::nullopt;
            }
            const char separator = text[pos++];
            if (separator == ';' && i == 3) {
                tc.dropFrame = true;
            } else if (separator != ':') {
                return std::nullopt;
            }
        }
        const auto value = readNumber(text, pos, widths[i]);
        if (!value) {
            return std::nullopt;
        }
        *fields[i] = *value;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return tc;
}

/// The frame numbers that drop-frame counting leaves out at the start of a minute at `rate` (0: none).
std::uint32_t droppedFrames(std::uint32_t rate) {
    return rate == 30 ? 2 : rate == 60 ? 4 : 0;
}

/// Refuses drop-frame counting at a rate that has none (UsageError naming the rates that have it).
void checkDropRate(bool drop, std::uint32_t rate, const std::string& why) {
    if (drop && droppedFrames(rate) == 0) {
        throw UsageError(why +
                         " drop-frame, which exists at the timebases 30 and 60 only (29.97 and 59.94, "
                         "30000/1001 and 60000/1001), not at rate " +
                         std::to_string(rate));
    }
}

/// The frames in 120 hours at `rate`, counted in drop-frame or not.
std::uint32_t maxDuration(std::uint32_t rate, bool drop) {
    return drop ? UTIL::GetMaxDuration(rate) : kMaxHours * 3600u * rate;
}

std::string timecodeText(const Timecode& tc) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", tc.hours, tc.minutes, tc.seconds,
                  tc.dropFrame ? ';' : ':', tc.frames);
    return text;
}

/// Checks the frame count `text` at `rate` (UsageError with the range when it is no count below the maximum
/// duration) and sets the action that prints its timecode.
void addFramesAction(Action& action, const std::string& text, std::uint32_t rate, bool drop, bool json) {
    checkDropRate(drop, rate, "--drop asks for");
    const std::uint32_t maximum = maxDuration(rate, drop);
    const std::string what = "--frames at rate " + std::to_string(rate) + (drop ? " in drop-frame" : "");
    const std::int64_t frames = parseDecimal(text, 0, std::int64_t{maximum} - 1, what);
    action = [text, frames, rate, drop, json](LibrarySession&) {
        char label[UTIL::kTCStringSize];
        const std::int32_t code = UTIL::ConvertFramesToTCString(frames, rate, drop, label, sizeof label);
        if (code < 0) {
            throw Failure{code, text, ""};
        }
        const std::string timecode = label;
        if (json) {
            printLine(
                jsonText(Json{{"frames", frames}, {"rate", rate}, {"drop", drop}, {"timecode", timecode}}));
        } else {
            printLine(timecode);
        }
        return 0;
    };
}

/// Adds --drop and --no-drop to `command`, one excluding the other.
void addDropFlags(CLI::App* command, bool& drop, bool& noDrop) {
    CLI::Option* on =
        command->add_flag("--drop", drop, "Count in drop-frame (2 frame numbers at 30, 4 at 60)");
    command->add_flag("--no-drop", noDrop, "Count every frame (the default)")->excludes(on);
}

const char* const kDropHelp =
    "Drop-frame counting leaves frame numbers out at the start of every minute except each tenth, at the "
    "timebases 30 and 60 only (29.97 and 59.94); at other rates every frame counts, and drop-frame (--drop "
    "or a semicolon) is a wrong command line.";

void addTc(CLI::App& app, Action& action) {
    struct Options {
        std::string timecode;
        std::string frames;
        std::string rate;
        bool drop = false;
        bool noDrop = false;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(
        "tc", "Print the frame count of a timecode, or with --frames the timecode of a count");
    CLI::Option* label =
        command->add_option("timecode", options->timecode, "HH:MM:SS:FF, or HH:MM:SS;FF for drop-frame");
    CLI::Option* count = command->add_option(
        "--frames", options->frames,
        "A frame count, from 0 to one below the maximum duration (maxdur) at the rate and counting: print "
        "its timecode instead");
    label->excludes(count);
    command->add_option("-r,--rate", options->rate, kRateHelp)->required();
    addDropFlags(command, options->drop, options->noDrop);
    addJsonFlag(command, options->json, "Print one JSON object");
    setFooter(command, std::string(kDropHelp) +
                           " A semicolon before the frames means drop-frame, as --drop does; the labels that "
                           "drop-frame counting leaves out are refused. Quote a semicolon for the shell: "
                           "zavutil tc '01:00:00;00' --rate 29.97. With --frames, the timecode is counted "
                           "in drop-frame when --drop is given (at 30 and 60 it is then written with the "
                           "semicolon), every frame counted otherwise; tc of the printed timecode, with the "
                           "same --rate and --drop, gives the count back.");
    // The arguments are checked as the command line is read, before the library starts.
    command->callback([&action, options, label, count] {
        if (label->count() == 0 && count->count() == 0) {
            throw CLI::ValidationError("a timecode or --frames is required");
        }
        const std::uint32_t rate = parseRate(options->rate);
        if (count->count() > 0) {
            addFramesAction(action, options->frames, rate, options->drop, options->json);
            return;
        }
        const auto tc = parseTimecode(options->timecode);
        if (!tc) {
            throw UsageError("not a timecode HH:MM:SS:FF or HH:MM:SS;FF: '" + options->timecode + "'");
        }
        if (tc->dropFrame && options->noDrop) {
            throw UsageError("the semicolon of " + options->timecode + " means drop-frame, --no-drop not");
        }
        if (tc->hours >= kMaxHours || tc->minutes >= 60 || tc->seconds >= 60 || tc->frames >= rate) {
            throw UsageError("timecode out of range (hours below 120, minutes and seconds below 60, "
                             "frames below the rate " +
                             std::to_string(rate) + "): " + options->timecode);
        }
        const bool drop = options->drop || tc->dropFrame;
        checkDropRate(drop, rate,
                      options->drop ? std::string("--drop asks for")
                                    : "the semicolon of " + options->timecode + " means");
        const std::uint32_t skipped = drop ? droppedFrames(rate) : 0;
        if (tc->seconds == 0 && tc->minutes % 10 != 0 && tc->frames < skipped) {
            Timecode before{tc->hours, tc->minutes - 1, 59, rate - 1, true};
            Timecode after{tc->hours, tc->minutes, 0, skipped, true};
            throw UsageError("drop-frame counting at " + std::to_string(rate) + " has no label " +
                             options->timecode + " (frames 00 to 0" + std::to_string(skipped - 1) +
                             " of minutes not divisible by ten are left out); the nearest labels are " +
                             timecodeText(before) + " and " + timecodeText(after));
        }
        std::uint32_t frames = 0;
        const std::int32_t code =
            UTIL::ConvertTCToFrames(tc->hours, tc->minutes, tc->seconds, tc->frames, rate, drop, &frames);
        if (code < 0) {
            throw Failure{code, options->timecode, ""};
        }
        const std::uint32_t maximum = maxDuration(rate, drop);
        if (frames >= maximum) {
            throw UsageError("timecode " + options->timecode + " is past the maximum duration (" +
                             std::to_string(maximum) + " frames at " + std::to_string(rate) + ")");
        }
        action = [options, rate, drop, frames](LibrarySession&) {
            if (options->json) {
                printLine(jsonText(Json{
                    {"timecode", options->timecode}, {"rate", rate}, {"drop", drop}, {"frames", frames}}));
            } else {
                printLine(std::to_string(frames));
            }
            return 0;
        };
    });
}

void addMaxdur(CLI::App& app, Action& action) {
    struct Options {
        std::string rate;
        bool drop = false;
        bool noDrop = false;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("maxdur", "Print the maximum duration (120 hours) in frames");
    command->add_option("-r,--rate", options->rate, kRateHelp)->required();
    addDropFlags(command, options->drop, options->noDrop);
    addJsonFlag(command, options->json, "Print one JSON object");
    setFooter(command, std::string(kDropHelp) + " A timecode of tc counts below this maximum.");
    command->callback([&action, options] {
        const std::uint32_t rate = parseRate(options->rate);
        checkDropRate(options->drop, rate, "--drop asks for");
        action = [options, rate](LibrarySession&) {
            const std::uint32_t frames = maxDuration(rate, options->drop);
            if (options->json) {
                printLine(jsonText(Json{{"rate", rate}, {"drop", options->drop}, {"frames", frames}}));
            } else {
                printLine(std::to_string(frames));
            }
            return 0;
        };
    });
}

} // namespace

void addTimecodeCommands(CLI::App& app, Action& action) {
    addTc(app, action);
    addMaxdur(app, action);
}

} // namespace zavutil
