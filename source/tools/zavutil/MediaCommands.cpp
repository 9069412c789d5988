// SPDX-License-Identifier: Apache-2.0
// zavutil's conversion commands: timecodes, durations, URLs, file names, MobIDs, time stamps.
#include "Commands.h"
#include "Library.h"
#include "Numbers.h"
#include "Platform.h"
#include "ZAVCivilCalendar.h"
#include "ZAVHex.h"
#include "ZAVUtf8.h"

#include <cctype>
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

/// The first and the last instant that the seconds since 1970 of a stamp can name (32 bits, signed).
const char* const kSecondsRange = "1901-12-13 20:45:52 to 2038-01-19 03:14:07";

/// Prints `stamp` and its seconds since 1970, as two lines (plain) or as `object` with the stamp's fields
/// (JSON); `timeKept` says whether the stamp holds a time of day (a text does; a time value keeps only its
/// date). A stamp outside the 32-bit range of seconds has none: the JSON says null, the plain output has
/// the stamp's line only and a note on standard error.
void printStamp(const UTIL::aafTimeStamp_t& stamp, const std::string& subject, bool json, bool timeKept,
                Json object) {
    char text[UTIL::kTimeStampStringSize];
    const std::int32_t code = UTIL::ConvertTimeStampToString(&stamp, text, sizeof text);
    if (code < 0) {
        throw Failure{code, subject, "the time stamp cannot be written as text"};
    }
    std::int32_t seconds = 0;
    const bool counted = UTIL::ConvertTimeStampToTime(&stamp, &seconds) >= 0;
    if (!json) {
        printLine(text);
        if (counted) {
            printLine(std::to_string(seconds));
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "zavutil: stamp: %s has no seconds since 1970 in 32 bits (%s)\n", text,
                         kSecondsRange);
        }
        return;
    }
    object["stamp"] = text;
    object["seconds"] = counted ? Json(seconds) : Json(nullptr);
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
                printValue(value);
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

/// Refuses drop-frame counting at a rate that has none (UsageError naming the rates that have it).
void checkDropRate(bool drop, std::uint32_t rate, const std::string& why) {
    if (drop && droppedFrames(rate) == 0) {
        throw UsageError(why + " drop-frame, which exists at the timebases 30 and 60 only (29.97 and 59.94, "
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

/// Whether `url` starts with "file:///" (the scheme in either case) and has text after it.
bool looksLikeFileUrl(const std::string& url) {
    const std::string scheme = "file:///";
    if (url.size() <= scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return false;
        }
    }
    return true;
}

/// Whether the bytes that the %XX escapes of `url` stand for are well-formed UTF-8 together with what
/// surrounds them. The library reads an escaped byte that begins no UTF-8 sequence as a unit of its own
/// (so that a name's byte on disk comes back), but a URL typed on the command line means characters.
bool escapesAreUtf8(const std::string& url) {
    std::string bytes;
    std::vector<bool> escaped;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && zav::hexValue(url[i + 1]) >= 0 &&
            zav::hexValue(url[i + 2]) >= 0) {
            bytes += static_cast<char>(zav::hexValue(url[i + 1]) * 16 + zav::hexValue(url[i + 2]));
            escaped.push_back(true);
            i += 2;
        } else {
            bytes += url[i];
            escaped.push_back(false);
        }
    }
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = zav::decodeUtf8(bytes.data(), bytes.size(), at, codePoint);
        if (length == 0 && escaped[at]) {
            return false;
        }
        at += length == 0 ? 1 : length;
    }
    return true;
}

/// The path of each URL: every URL is converted before anything is printed, so that a URL that is no file
/// URL ends the run as a wrong command line (UsageError) with nothing printed. Any other failure is
/// reported for its URL and the others still printed.
int convertUrls(const std::vector<std::string>& urls, bool json) {
    std::vector<std::optional<std::string>> paths;
    std::vector<std::optional<Failure>> failures;
    for (const std::string& url : urls) {
        std::int32_t code = 0;
        std::string path;
        try {
            UTIL::ZAVString text = hostString(url);
            IQRXString* result = nullptr;
            code = UTIL::MakeFilePathFromURLPath(text.InArg(), &result);
            path = takeText(result);
        } catch (std::int32_t thrown) {
            code = thrown;
        }
        if (code == E_INVALIDARG || (code >= 0 && !escapesAreUtf8(url))) {
            throw UsageError(looksLikeFileUrl(url)
                                 ? "malformed escape in a file URL (a % takes two hexadecimal digits; the "
                                   "escaped bytes are UTF-8 and not zero): '" +
                                       url + "'"
                                 : "not a file:/// URL with a path: '" + url + "'");
        }
        paths.push_back(code < 0 ? std::nullopt : std::optional<std::string>(path));
        failures.push_back(code < 0 ? std::optional<Failure>(Failure{code, url, ""}) : std::nullopt);
    }
    int status = 0;
    Json results = Json::array();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (failures[i]) {
            reportFailure("path", *failures[i]);
            status = 1;
        } else if (json) {
            results.push_back(Json{{"url", urls[i]}, {"path", *paths[i]}});
        } else {
            printValue(*paths[i]);
        }
    }
    if (json && !results.empty()) {
        printLine(jsonText(urls.size() == 1 ? results.front() : results));
    }
    return status;
}

void addPath(CLI::App& app, Action& action) {
    struct Options {
        std::vector<std::string> urls;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("path", "Print the path of each file:/// URL");
    command->add_option("url", options->urls, "file:/// URLs, as url prints them")->required();
    addJsonFlag(command, options->json, "Print one JSON object, or an array of them for several URLs");
    setFooter(command,
              "The text after file:/// (the scheme in either case) has its slashes made backslashes and each "
              "%XX escape decoded (hexadecimal in either case, the bytes read as UTF-8), so %3A is the "
              "drive's colon again; other characters stay as they are. The path is printed in the Windows "
              "form, in which url reads it: path of the URL that url prints gives the path back. A URL that "
              "is not file:/// with a path after it, or whose escapes are malformed (a % without two "
              "hexadecimal digits, an escaped zero, escapes that are not UTF-8), is a wrong command line: "
              "exit status 2, nothing printed.");
    command->callback([&action, options] {
        action = [options](LibrarySession&) { return convertUrls(options->urls, options->json); };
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
                       "instanceLow, material.Data1 to material.Data4, in hexadecimal; then text, the MobID "
                       "written back as 64 upper-case hexadecimal digits (the form this command reads, so "
                       "mobid of the text gives the same MobID). A text that is not 64 hexadecimal digits is "
                       "a wrong command line (exit status 2), also when more follows the 64th digit.");
    command->callback([&action, options] {
        UTIL::aafMobID_t id{};
        // The library reads the first 64 digits of a longer text; the command takes exactly 64.
        const bool hexOnly = options->hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (options->hex.size() != 64 || !hexOnly || UTIL::GetMobIDFromString(options->hex.c_str(), &id) < 0) {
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
            char digits[UTIL::kMobIDStringSize];
            const std::int32_t code = UTIL::GetStringFromMobID(&id, digits, sizeof digits);
            if (code < 0) {
                throw Failure{code, options->hex, ""};
            }
            const std::string text = digits;
            if (options->json) {
                const Json material{{"Data1", data1}, {"Data2", data2}, {"Data3", data3}, {"Data4", data4}};
                printLine(jsonText(Json{{"mobid", options->hex},
                                        {"SMPTELabel", label},
                                        {"length", length},
                                        {"instanceHigh", high},
                                        {"instanceMid", mid},
                                        {"instanceLow", low},
                                        {"material", material},
                                        {"text", text}}));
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
                printLine("text: " + text);
            }
            return 0;
        };
    });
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
    if (day < 1 || day > zav::civil::daysInMonth(year, month)) {
        throw UsageError("day " + text.substr(8, 2) + " is not a day of " + text.substr(0, 7) + " (01 to " +
                         std::to_string(zav::civil::daysInMonth(year, month)) + "): " + text);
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
    setFooter(command,
              std::string("The text must be a real calendar date with every field in range; a text that is "
                          "not is a wrong command line (exit status 2). Printed as YYYY-MM-DD HH:MM:SS, then "
                          "the stamp's seconds since 1970-01-01 00:00:00 UTC (JSON: seconds). The stamp of "
                          "--time keeps the date only, so its seconds are those of the start of that UTC "
                          "day (--time 1000000000 gives 999993600). A stamp outside ") +
                  kSecondsRange +
                  " has no seconds: JSON says null, the plain output prints the stamp "
                  "alone and a note on standard error.");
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
                printStamp(stamp, options->time, options->json, false, Json{{"time", seconds}});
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
            printStamp(stamp, joined, options->json, true, Json{{"text", joined}});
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
    addPath(app, action);
    addMobid(app, action);
    addStamp(app, action);
}

} // namespace zavutil
