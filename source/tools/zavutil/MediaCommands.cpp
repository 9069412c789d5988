// zavutil's conversion commands: timecodes, durations, URLs, file names, MobIDs, time stamps.
#include "Commands.h"
#include "Library.h"
#include "Numbers.h"
#include "Platform.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

/// Prints `stamp` (plain) or `object` with the stamp's fields (JSON); `timeKept` says whether the stamp
/// holds a time of day (a text does; a time value keeps only its date).
void printStamp(const UTIL::aafTimeStamp_t& stamp, bool json, bool timeKept, Json object) {
    if (!json) {
        printLine(stampText(stamp));
        return;
    }
    object["stamp"] = stampText(stamp);
    object["year"] = stamp.date.year;
    object["month"] = stamp.date.month;
    object["day"] = stamp.date.day;
    object["hour"] = stamp.time.hour;
    object["minute"] = stamp.time.minute;
    object["second"] = stamp.time.second;
    object["fraction"] = stamp.time.fraction;
    object["timeOfDayKept"] = timeKept;
    printLine(jsonText(object));
}

/// Runs `convert` (URL or file name) on each path: one line per path, or one JSON document (an object for
/// one path, an array for several); a failure is reported and the other paths still done.
int convertPaths(const std::string& command, const std::vector<std::string>& paths, bool json,
                 const char* key, std::int32_t (*convert)(IQRXString*, IQRXString**)) {
    int status = 0;
    Json results = Json::array();
    for (const std::string& path : paths) {
        try {
            UTIL::ZAVString text = hostString(toLibraryPath(path));
            IQRXString* result = nullptr;
            const std::int32_t code = convert(text.InArg(), &result);
            if (code < 0) {
                throw Failure{code, path, ""};
            }
            const std::string value = takeText(result);
            if (json) {
                results.push_back(Json{{"path", path}, {key, value}});
            } else {
                printLine(value);
            }
        } catch (std::int32_t code) {
            reportFailure(command, Failure{code, path, ""});
            status = 1;
        } catch (const Failure& failure) {
            reportFailure(command, failure);
            status = 1;
        }
    }
    if (json && !results.empty()) {
        printLine(jsonText(paths.size() == 1 ? results.front() : results));
    }
    return status;
}

/// The frame numbers that drop-frame counting leaves out at the start of a minute at `rate` (0: none).
std::uint32_t droppedFrames(std::uint32_t rate) {
    return rate == 30 ? 2 : rate == 60 ? 4 : 0;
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

/// Adds --drop and --no-drop to `command`, one excluding the other.
void addDropFlags(CLI::App* command, bool& drop, bool& noDrop) {
    CLI::Option* on =
        command->add_flag("--drop", drop, "Count in drop-frame (2 frame numbers at 30, 4 at 60)");
    command->add_flag("--no-drop", noDrop, "Count every frame (the default)")->excludes(on);
}

const char* const kDropHelp =
    "Drop-frame counting leaves frame numbers out at the start of every minute except each tenth, at the "
    "timebases 30 and 60 only (29.97 and 59.94); at other rates every frame counts.";

void addTc(CLI::App& app, Action& action) {
    struct Options {
        std::string timecode;
        std::string rate;
        bool drop = false;
        bool noDrop = false;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("tc", "Print the frame count of a timecode");
    command->add_option("timecode", options->timecode, "HH:MM:SS:FF, or HH:MM:SS;FF for drop-frame")
        ->required();
    command->add_option("-r,--rate", options->rate, kRateHelp)->required();
    addDropFlags(command, options->drop, options->noDrop);
    addJsonFlag(command, options->json, "Print one JSON object");
    setFooter(command, std::string(kDropHelp) +
                           " A semicolon before the frames means drop-frame, as --drop does; the labels that "
                           "drop-frame counting leaves out are refused. Quote a semicolon for the shell: "
                           "zavutil tc '01:00:00;00' --rate 29.97.");
    // The arguments are checked as the command line is read, before the library starts.
    command->callback([&action, options] {
        const std::uint32_t rate = parseRate(options->rate);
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

void addPathCommand(CLI::App& app, Action& action, const std::string& name, const std::string& description,
                    const char* key, std::int32_t (*convert)(IQRXString*, IQRXString**)) {
    struct Options {
        std::vector<std::string> paths;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("path", options->paths, "File paths")->required();
    addJsonFlag(command, options->json, "Print one JSON object, or an array of them for several paths");
    setFooter(command, pathFormHelp());
    command->callback([&action, options, name, key, convert] {
        for (const std::string& path : options->paths) {
            if (path.empty()) {
                throw UsageError("a path is empty");
            }
        }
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
    addJsonFlag(command, options->json, "Print one JSON object");
    setFooter(command, "Fields, one per line: SMPTELabel (12 bytes), length, instanceHigh, instanceMid, "
                       "instanceLow, material.Data1 to material.Data4, in hexadecimal.");
    command->callback([&action, options] {
        UTIL::aafMobID_t id{};
        if (UTIL::GetMobIDFromString(options->hex.c_str(), &id) < 0) {
            throw UsageError("not a MobID of 64 hexadecimal digits: '" + options->hex + "'");
        }
        action = [options, id](LibrarySession&) {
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
                const Json material{{"Data1", data1}, {"Data2", data2}, {"Data3", data3}, {"Data4", data4}};
                printLine(jsonText(Json{{"mobid", options->hex},
                                        {"SMPTELabel", label},
                                        {"length", length},
                                        {"instanceHigh", high},
                                        {"instanceMid", mid},
                                        {"instanceLow", low},
                                        {"material", material}}));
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

/// The number of days of `month` in `year` of the Gregorian calendar (carried back before 1582).
unsigned daysInMonth(unsigned year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

/// Checks that `text` is YYYY-MM-DD HH:MM:SS or YYYY-MM-DDTHH:MM:SS with a real date and fields in range;
/// throws UsageError saying what is wrong otherwise.
void checkStampText(const std::string& text) {
    static const char layout[] = "dddd-dd-dd?dd:dd:dd";
    bool shaped = text.size() == sizeof layout - 1;
    for (std::size_t i = 0; shaped && i < text.size(); ++i) {
        const char want = layout[i];
        const char c = text[i];
        shaped = want == 'd' ? (c >= '0' && c <= '9') : want == '?' ? (c == ' ' || c == 'T') : c == want;
    }
    if (!shaped) {
        throw UsageError("not a time stamp YYYY-MM-DD HH:MM:SS or YYYY-MM-DDTHH:MM:SS: '" + text + "'");
    }
    const auto field = [&text](std::size_t at, std::size_t digits) {
        return static_cast<unsigned>(std::stoul(text.substr(at, digits)));
    };
    const unsigned year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const unsigned hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (month < 1 || month > 12) {
        throw UsageError("month " + text.substr(5, 2) + " is not 01 to 12: " + text);
    }
    if (day < 1 || day > daysInMonth(year, month)) {
        throw UsageError("day " + text.substr(8, 2) + " is not a day of " + text.substr(0, 7) + " (01 to " +
                         std::to_string(daysInMonth(year, month)) + "): " + text);
    }
    if (hour > 23 || minute > 59 || second > 59) {
        throw UsageError("time " + text.substr(11) +
                         " out of range (hours 00 to 23, minutes and seconds 00 to 59): " + text);
    }
}

void addStamp(CLI::App& app, Action& action) {
    struct Options {
        std::vector<std::string> words;
        std::string time;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command =
        app.add_subcommand("stamp", "Print the AAF time stamp of a date-time text or of a time value");
    CLI::Option* text = command->add_option(
        "text", options->words,
        "Date and time, YYYY-MM-DD HH:MM:SS or YYYY-MM-DDTHH:MM:SS (words joined by a space)");
    CLI::Option* time =
        command->add_option("--time", options->time,
                            "Seconds since 1970-01-01 00:00:00 UTC, -2147483648 to 2147483647 "
                            "(1901-12-13 to 2038-01-19); the stamp keeps the date only");
    text->excludes(time);
    addJsonFlag(command, options->json,
                "Print one JSON object (timeOfDayKept says whether the time is kept)");
    setFooter(command, "The text must be a real calendar date with every field in range. Printed as "
                       "YYYY-MM-DD HH:MM:SS.");
    command->callback([&action, options, text, time] {
        if (text->count() == 0 && time->count() == 0) {
            throw CLI::ValidationError("a text or --time is required");
        }
        const bool byTime = time->count() > 0;
        std::int32_t seconds = 0;
        std::string joined;
        if (byTime) {
            seconds = static_cast<std::int32_t>(
                parseDecimal(options->time, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), "--time (seconds since 1970)"));
        } else {
            for (const std::string& word : options->words) {
                joined += joined.empty() ? word : " " + word;
            }
            checkStampText(joined);
        }
        action = [options, byTime, seconds, joined](LibrarySession&) {
            UTIL::aafTimeStamp_t stamp{};
            if (byTime) {
                const std::int32_t code = UTIL::ConvertTime(seconds, &stamp);
                if (code < 0) {
                    throw Failure{code, options->time, ""};
                }
                printStamp(stamp, options->json, false, Json{{"time", seconds}});
                return 0;
            }
            std::int32_t code;
            try {
                UTIL::ZAVString value = hostString(joined);
                code = UTIL::ConvertTimeString(value.InArg(), &stamp);
            } catch (std::int32_t thrown) {
                code = thrown;
            }
            if (code < 0) {
                throw Failure{code, joined, ""};
            }
            printStamp(stamp, options->json, true, Json{{"text", joined}});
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
