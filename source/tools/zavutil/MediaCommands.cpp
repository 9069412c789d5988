// zavutil's conversion commands: timecodes, durations, URLs, file names, MobIDs, time stamps.
#include "Commands.h"
#include "Library.h"
#include "Platform.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zavutil {

namespace {

/// The highest rate whose 120 hours fit in the 32 bits of a frame count.
constexpr std::uint32_t kMaxRate = 9942;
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

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        out += hex;
    }
    return out;
}

std::string hexNumber(std::uint32_t value, int digits) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%0*X", digits, value);
    return hex;
}

std::string stampText(const UTIL::aafTimeStamp_t& stamp) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", stamp.date.year, stamp.date.month,
                  stamp.date.day, stamp.time.hour, stamp.time.minute, stamp.time.second);
    return text;
}

void printStamp(const UTIL::aafTimeStamp_t& stamp, bool json, JsonObject object) {
    if (!json) {
        printLine(stampText(stamp));
        return;
    }
    object.add("stamp", stampText(stamp))
        .add("year", std::int64_t{stamp.date.year})
        .add("month", std::int64_t{stamp.date.month})
        .add("day", std::int64_t{stamp.date.day})
        .add("hour", std::int64_t{stamp.time.hour})
        .add("minute", std::int64_t{stamp.time.minute})
        .add("second", std::int64_t{stamp.time.second})
        .add("fraction", std::int64_t{stamp.time.fraction});
    printLine(object.str());
}

/// Runs `convert` (URL or file name) on each path: one line per path, a failure reported and the others
/// still done.
int convertPaths(const std::string& command, const std::vector<std::string>& paths, bool json,
                 const char* key, std::int32_t (*convert)(IQRXString*, IQRXString**)) {
    int status = 0;
    for (const std::string& path : paths) {
        try {
            UTIL::ZAVString text = hostString(toLibraryPath(path));
            IQRXString* result = nullptr;
            const std::int32_t code = convert(text.InArg(), &result);
            if (code < 0) {
                throw Failure{code, path, path.empty() ? "the path is empty" : ""};
            }
            const std::string value = takeText(result);
            printLine(json ? JsonObject().add("path", path).add(key, value).str() : value);
        } catch (std::int32_t code) {
            reportFailure(command, Failure{code, path, ""});
            status = 1;
        } catch (const Failure& failure) {
            reportFailure(command, failure);
            status = 1;
        }
    }
    return status;
}

void addTc(CLI::App& app, Action& action) {
    struct Options {
        std::string timecode;
        std::uint32_t rate = 0;
        bool drop = false;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("tc", "Print the frame count of a timecode");
    command->add_option("timecode", options->timecode, "HH:MM:SS:FF, or HH:MM:SS;FF for drop-frame")
        ->required();
    command->add_option("--rate", options->rate, "Frames per second, 1 to 9942")
        ->required()
        ->check(CLI::Range(std::uint32_t{1}, kMaxRate));
    command->add_flag("--drop", options->drop, "Count in drop-frame (2 frame numbers at 30, 4 at 60)");
    command->add_flag("--json", options->json, "Print one JSON object");
    setFooter(command,
              "Drop-frame counting leaves frame numbers out at the start of every minute except each "
              "tenth, at rates 30 and 60 only; at other rates every frame counts. Quote a semicolon for the "
              "shell: zavutil tc '01:00:00;00' --rate 30.");
    command->callback([&action, options] {
        action = [options](LibrarySession&) {
            const auto tc = parseTimecode(options->timecode);
            if (!tc) {
                throw UsageError("tc: not a timecode HH:MM:SS:FF or HH:MM:SS;FF: " + options->timecode);
            }
            if (tc->hours >= kMaxHours || tc->minutes >= 60 || tc->seconds >= 60 ||
                tc->frames >= options->rate) {
                throw UsageError("tc: timecode out of range (hours below 120, minutes and seconds below 60, "
                                 "frames below the rate): " +
                                 options->timecode);
            }
            const bool drop = options->drop || tc->dropFrame;
            std::uint32_t frames = 0;
            const std::int32_t code = UTIL::ConvertTCToFrames(tc->hours, tc->minutes, tc->seconds, tc->frames,
                                                              options->rate, drop, &frames);
            if (code < 0) {
                throw Failure{code, options->timecode, ""};
            }
            if (options->json) {
                printLine(JsonObject()
                              .add("timecode", options->timecode)
                              .add("rate", std::int64_t{options->rate})
                              .add("drop", drop)
                              .add("frames", std::int64_t{frames})
                              .str());
            } else {
                printLine(std::to_string(frames));
            }
            return 0;
        };
    });
}

void addMaxdur(CLI::App& app, Action& action) {
    struct Options {
        std::uint32_t rate = 0;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("maxdur", "Print the maximum duration (120 hours) in frames");
    command->add_option("--rate", options->rate, "Frames per second, 1 to 9942")
        ->required()
        ->check(CLI::Range(std::uint32_t{1}, kMaxRate));
    command->add_flag("--json", options->json, "Print one JSON object");
    setFooter(command, "Counted in drop-frame at rates 30 and 60.");
    command->callback([&action, options] {
        action = [options](LibrarySession&) {
            const std::uint32_t frames = UTIL::GetMaxDuration(options->rate);
            if (options->json) {
                printLine(JsonObject()
                              .add("rate", std::int64_t{options->rate})
                              .add("frames", std::int64_t{frames})
                              .str());
            } else {
                printLine(std::to_string(frames));
            }
            return 0;
        };
    });
}

void addPathCommand(CLI::App& app, Action& action, const std::string& name, const std::string& description,
                    const char* key, std::int32_t (*convert)(IQRXString*, IQRXString**)) {
    struct Options {
        std::vector<std::string> paths;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("path", options->paths, "File paths")->required();
    command->add_flag("--json", options->json, "Print one JSON object per path");
    setFooter(command, pathFormHelp());
    command->callback([&action, options, name, key, convert] {
        action = [options, name, key, convert](LibrarySession&) {
            return convertPaths(name, options->paths, options->json, key, convert);
        };
    });
}

void addMobid(CLI::App& app, Action& action) {
    struct Options {
        std::string hex;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command =
        app.add_subcommand("mobid", "Print the fields of a MobID given as 64 hexadecimal digits");
    command->add_option("hex", options->hex, "64 hexadecimal digits, either case")->required();
    command->add_flag("--json", options->json, "Print one JSON object");
    setFooter(command, "Fields, one per line: SMPTELabel (12 bytes), length, instanceHigh, instanceMid, "
                       "instanceLow, material.Data1 to material.Data4, in hexadecimal.");
    command->callback([&action, options] {
        action = [options](LibrarySession&) {
            UTIL::aafMobID_t id{};
            const std::int32_t code = UTIL::GetMobIDFromString(options->hex.c_str(), &id);
            if (code < 0) {
                throw Failure{code, options->hex, "expected 64 hexadecimal digits"};
            }
            const std::string label = hexBytes(id.SMPTELabel, sizeof id.SMPTELabel);
            const std::string length = hexBytes(&id.length, 1);
            const std::string high = hexBytes(&id.instanceHigh, 1);
            const std::string mid = hexBytes(&id.instanceMid, 1);
            const std::string low = hexBytes(&id.instanceLow, 1);
            const std::string data1 = hexNumber(id.material.Data1, 8);
            const std::string data2 = hexNumber(id.material.Data2, 4);
            const std::string data3 = hexNumber(id.material.Data3, 4);
            const std::string data4 = hexBytes(id.material.Data4, sizeof id.material.Data4);
            if (options->json) {
                const std::string material = JsonObject()
                                                 .add("Data1", data1)
                                                 .add("Data2", data2)
                                                 .add("Data3", data3)
                                                 .add("Data4", data4)
                                                 .str();
                printLine(JsonObject()
                              .add("mobid", options->hex)
                              .add("SMPTELabel", label)
                              .add("length", length)
                              .add("instanceHigh", high)
                              .add("instanceMid", mid)
                              .add("instanceLow", low)
                              .addRaw("material", material)
                              .str());
            } else {
                printLine("SMPTELabel: " + label);
                printLine("length: " + length);
                printLine("instanceHigh: " + high);
                printLine("instanceMid: " + mid);
                printLine("instanceLow: " + low);
                printLine("material.Data1: " + data1);
                printLine("material.Data2: " + data2);
                printLine("material.Data3: " + data3);
                printLine("material.Data4: " + data4);
            }
            return 0;
        };
    });
}

void addStamp(CLI::App& app, Action& action) {
    struct Options {
        std::vector<std::string> words;
        std::int32_t time = 0;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command =
        app.add_subcommand("stamp", "Print the AAF time stamp of a date-time text or of a time value");
    CLI::Option* text = command->add_option("text", options->words,
                                            "Date and time, YYYY-MM-DD HH:MM:SS (words joined by a space)");
    CLI::Option* time = command->add_option(
        "--time", options->time, "Seconds since 1970-01-01 00:00:00 UTC; the stamp keeps the date");
    text->excludes(time);
    command->add_flag("--json", options->json, "Print one JSON object");
    setFooter(command,
              "The text is read at fixed places: year at 0, month 5, day 8, hour 11, minute 14, second "
              "17; the separators are not looked at. Printed as YYYY-MM-DD HH:MM:SS.");
    command->callback([&action, options, text, time] {
        if (text->count() == 0 && time->count() == 0) {
            throw CLI::RequiredError("stamp needs a text or --time");
        }
        const bool byTime = time->count() > 0;
        action = [options, byTime](LibrarySession&) {
            UTIL::aafTimeStamp_t stamp{};
            if (byTime) {
                const std::int32_t code = UTIL::ConvertTime(options->time, &stamp);
                if (code < 0) {
                    throw Failure{code, std::to_string(options->time), ""};
                }
                printStamp(stamp, options->json, JsonObject().add("time", std::int64_t{options->time}));
                return 0;
            }
            std::string joined;
            for (const std::string& word : options->words) {
                joined += joined.empty() ? word : " " + word;
            }
            std::int32_t code;
            try {
                UTIL::ZAVString value = hostString(joined);
                code = UTIL::ConvertTimeString(value.InArg(), &stamp);
            } catch (std::int32_t thrown) {
                code = thrown;
            }
            if (code < 0) {
                throw Failure{code, joined,
                              code == E_UNEXPECTED ? "the text ends before a field; write YYYY-MM-DD HH:MM:SS"
                                                   : ""};
            }
            printStamp(stamp, options->json, JsonObject().add("text", joined));
            return 0;
        };
    });
}

} // namespace

void addMediaCommands(CLI::App& app, Action& action) {
    addTc(app, action);
    addMaxdur(app, action);
    addPathCommand(app, action, "url", "Print the file:/// URL of each path", "url",
                   UTIL::MakeURLPathFromFilePath);
    addPathCommand(app, action, "name", "Print the file name of each path, without directory and extension",
                   "name", UTIL::ZAVSplitPath);
    addMobid(app, action);
    addStamp(app, action);
}

} // namespace zavutil
