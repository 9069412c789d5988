// SPDX-License-Identifier: Apache-2.0
// zavutil's AAF commands: mobid (a MobID's fields from its hexadecimal text) and stamp (AAF time stamps).
#include "Commands.h"
#include "Library.h"
#include "Numbers.h"
#include "ZAVCivilCalendar.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace zavutil {

namespace {

// Writes two upper-case digits for each byte, in memory order and without separators, so the bytes
// 06 0A give "060A" and a count of 0 gives an empty string. The buffer needs three characters: two
// digits and the terminator.
std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        out += hex;
    }
    return out;
}

// Pads with zeros on the left up to `digits`, so 0x1F with 4 digits gives "001F". The width is a
// minimum: a larger value is written in full, not cut. Unlike hexBytes, this shows the numeric
// value, whatever the byte order in memory.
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
    // A failure here is not thrown: a stamp beyond the 32-bit seconds is still a valid answer, so
    // `counted` only selects what is printed for the seconds.
    const bool counted = UTIL::ConvertTimeStampToTime(&stamp, &seconds) >= 0;
    if (!json) {
        printLine(text);
        if (counted) {
            printLine(std::to_string(seconds));
        } else {
            // Standard error is unbuffered while stdout may hold text back; flushing first keeps
            // the stamp ahead of its note when both go to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "zavutil: stamp: %s has no seconds since 1970 in 32 bits (%s)\n", text,
                         kSecondsRange);
        }
        return;
    }
    // `object` arrives by value with the caller's input already in it ("time" or "text"), and the
    // stamp's fields join it.
    object["stamp"] = text;
    // Null keeps a missing count apart from 0, which is a real result: 1970-01-01 00:00:00.
    object["seconds"] = counted ? Json(seconds) : Json(nullptr);
    object["year"] = stamp.date.year;
    object["month"] = stamp.date.month;
    object["day"] = stamp.date.day;
    object["hour"] = stamp.time.hour;
    object["minute"] = stamp.time.minute;
    object["second"] = stamp.time.second;
    object["fraction"] = stamp.time.fraction;
    // Lets a reader tell a real midnight from a time of day that was dropped, since the hour,
    // minute and second alone cannot show it.
    object["timeOfDayKept"] = timeKept;
    printLine(jsonText(object));
}

// Works in two stages: the callback checks and parses the digits while the command line is read,
// then stores an action that formats the parsed fields later.
void addMobid(CLI::App& app, Action& action) {
    struct Options {
        std::string hex;
        bool json = false;
    };
    // Shared ownership is needed because this function returns before parsing starts: CLI11 writes
    // into these fields later, and the callback and the action each hold a copy of the pointer. A
    // local object would be gone by then.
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
    // `action` is captured by reference, so the caller's object must outlive the parsing of the
    // command line.
    command->callback([&action, options] {
        UTIL::aafMobID_t id{};
        // The library reads the first 64 digits of a longer text; the command takes exactly 64.
        const bool hexOnly = options->hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        // The order matters: the length and digit tests come first, so the library's parser is
        // called only with exactly 64 hexadecimal digits.
        if (options->hex.size() != 64 || !hexOnly ||
            UTIL::GetMobIDFromString(options->hex.c_str(), &id) < 0) {
            throw UsageError("not a MobID of 64 hexadecimal digits: '" + options->hex + "'");
        }
        // `id` is copied into the action because the callback's own variable no longer exists when
        // the action runs.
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
            // Runs before anything is printed, so a failure leaves no partial list of fields on
            // the output.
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
    // In this pattern `d` stands for a digit and `?` for a space or a T; any other character must
    // match itself. `sizeof` counts the terminator, hence the 1 taken off for the 19 characters
    // expected.
    static const char layout[] = "dddd-dd-dd?dd:dd:dd";
    bool shaped = text.size() == sizeof layout - 1;
    // A text of the wrong length never enters the loop, and the first mismatch ends it, so
    // `layout[i]` stays within the pattern.
    for (std::size_t i = 0; shaped && i < text.size(); ++i) {
        const char want = layout[i];
        const char c = text[i];
        shaped = want == 'd' ? (c >= '0' && c <= '9') : want == '?' ? (c == ' ' || c == 'T') : c == want;
    }
    if (!shaped) {
        throw UsageError("not a time stamp YYYY-MM-DD HH:MM:SS or YYYY-MM-DDTHH:MM:SS: '" + text + "'");
    }
    // Valid only after the shape test, which guarantees digits at these positions, so std::stoul
    // has no reason to throw. It reads in base 10, so "08" is 8 and not a bad octal number.
    const auto field = [&text](std::size_t at, std::size_t digits) {
        return static_cast<unsigned>(std::stoul(text.substr(at, digits)));
    };
    const unsigned year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const unsigned hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (month < 1 || month > 12) {
        throw UsageError("month " + text.substr(5, 2) + " is not 01 to 12: " + text);
    }
    // Must follow the month test, so that daysInMonth is asked only about months 1 to 12. For
    // 2023-02-29 the limit is 28, and the message names the range 01 to 28. The year has no range
    // test of its own.
    if (day < 1 || day > zav::civil::daysInMonth(year, month)) {
        throw UsageError("day " + text.substr(8, 2) + " is not a day of " + text.substr(0, 7) + " (01 to " +
                         std::to_string(zav::civil::daysInMonth(year, month)) + "): " + text);
    }
    // Neither 24:00:00 nor a leap second written as :60 is accepted.
    if (hour > 23 || minute > 59 || second > 59) {
        throw UsageError("time " + text.substr(11) +
                         " out of range (hours 00 to 23, minutes and seconds 00 to 59): " + text);
    }
}

// Takes its input from a text or from --time. `excludes` rejects both together and the callback
// rejects neither, so the action can rely on exactly one of them.
void addStamp(CLI::App& app, Action& action) {
    struct Options {
        std::vector<std::string> words;
        std::string time;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command =
        app.add_subcommand("stamp", "Print the AAF time stamp of a date-time text or of a time value");
    // A vector accepts the date and the time as two unquoted shell words as well as one quoted
    // argument.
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
        // Decided by whether the option was given, not by its content, so an empty --time value
        // still goes to parseDecimal instead of being taken for a text.
        const bool byTime = time->count() > 0;
        std::int32_t seconds = 0;
        std::string joined;
        if (byTime) {
            // The limits passed are those of std::int32_t, so a number within them survives the
            // cast unchanged.
            seconds = static_cast<std::int32_t>(
                parseDecimal(options->time, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), "--time (seconds since 1970)"));
        } else {
            for (const std::string& word : options->words) {
                // The words 2024-01-02 and 03:04:05 become "2024-01-02 03:04:05"; a single word
                // stays as it is, with no space added.
                joined += joined.empty() ? word : " " + word;
            }
            checkStampText(joined);
        }
        action = [options, byTime, seconds, joined](LibrarySession&) {
            UTIL::aafTimeStamp_t stamp{};
            if (byTime) {
                // Only the date survives: 1000000000 is 11574 whole days (999993600 seconds) and
                // 6400 seconds, and those 6400 are dropped.
                const std::int32_t code = UTIL::ConvertTime(seconds, &stamp);
                if (code < 0) {
                    throw Failure{code, options->time, ""};
                }
                printStamp(stamp, options->time, options->json, false, Json{{"time", seconds}});
                return 0;
            }
            std::int32_t code;
            // An error may arrive as a thrown std::int32_t or as a returned code; the catch brings
            // both into `code`, so one test below reports either with the text as its subject.
            // Printing stays outside the block.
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

// Only registers the two subcommands; `action` is set later, by the callback of the one that the
// command line names.
void addAafCommands(CLI::App& app, Action& action) {
    addMobid(app, action);
    addStamp(app, action);
}

} // namespace zavutil
