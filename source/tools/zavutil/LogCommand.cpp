// SPDX-License-Identifier: Apache-2.0
// zavutil's log command: lines written to the day's log file from a shell, as logger(1) writes to syslog.
#include "Commands.h"
#include "Library.h"
#include "Numbers.h"
#include "System.h"
#include "ZAVUtf8.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <vector>

namespace zavutil {

namespace {

/// The module name of the tool's own lines.
const char* const kDefaultModule = "zavutil";

/// The highest level that the log takes: the start-up sets the sink's level to it, and a message is written
/// when its level is at or below the sink's.
constexpr std::int64_t kMaxLevel = kDebugLevelInfo;

/// `text` with each byte that is not part of well-formed UTF-8 made U+FFFD, so that the file stays UTF-8
/// text. Control characters are left to the sink, which writes them as escapes (a message cannot forge a
/// line); line ends never reach here: they separate messages.
std::string logText(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = zav::decodeUtf8(text.data(), text.size(), at, codePoint);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

/// Whether `name` may name a module: UTF-8 without control characters (C0, DEL, C1).
bool validModule(const std::string& name) {
    if (name.empty() || logText(name) != name) {
        return false;
    }
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t codePoint = 0;
        at += zav::decodeUtf8(name.data(), name.size(), at, codePoint);
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
            return false;
        }
    }
    return true;
}

/// Appends to `messages` each line of `text` that is not empty (LF, CR LF and CR end lines).
void appendLines(const std::string& text, std::vector<std::string>& messages) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            messages.push_back(text.substr(start, end - start));
        }
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

/// Writes `message` as one line of the log through `logger`.
void writeMessage(UTIL::ZAVLogger& logger, _qrxDebugLevel level, const std::string& message) {
    // The message is an argument of the format, never the format itself.
    logger.Write(level, reinterpret_cast<const unsigned char*>("%s"), logText(message).c_str());
}

/// Writes each line of `in` as it comes, so that a pipe's lines reach the log while it is still open.
/// Throws Failure naming `source` when the stream fails before its end (a directory, an I/O error): what
/// could not be read is no empty success.
void writeStreamLines(std::istream& in, const std::string& source, UTIL::ZAVLogger& logger,
                      _qrxDebugLevel level) {
    std::string line;
    std::vector<std::string> messages;
    for (;;) {
        errno = 0;
        if (!std::getline(in, line)) {
            break;
        }
        messages.clear();
        appendLines(line, messages); // a lone CR inside a line ends a message too
        for (const std::string& message : messages) {
            writeMessage(logger, level, message);
        }
    }
    // A file's buffer marks a read error as bad(); standard input, read through stdio, marks its C stream.
    if (in.bad() || (&in == &std::cin && std::ferror(stdin))) {
        const int error = errno;
        throw Failure{0, source,
                      error != 0 ? "the input cannot be read: " + errorText(error) : "the input cannot be read"};
    }
}

} // namespace

void addLogCommand(CLI::App& app, Action& action) {
    struct Options {
        std::vector<std::string> words;
        std::string module = kDefaultModule;
        std::string level = std::to_string(kDebugLevelInfo);
        std::string file;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("log", "Write lines to the day's log file, as logger(1) does to syslog");
    CLI::Option* text = command->add_option("text", options->words,
                                            "The message, its words joined by a space; without it, each line "
                                            "of standard input (or of --file) is one message");
    command->add_option("-m,--module", options->module, "The module name written before each message")
        ->capture_default_str();
    command->add_option("-l,--level", options->level,
                        "The level, 1 (error), 2 (warning) to 16 (information), written in brackets")
        ->capture_default_str();
    CLI::Option* file = command->add_option("-f,--file", options->file,
                                            "Write each line of this file as one message instead");
    file->excludes(text);
    setFooter(command,
              "Each message becomes one line of the log file that the other commands write (see --log-dir): "
              "the local time with milliseconds, the level in brackets, the module name, a colon and the "
              "message. A message with line ends is written as one line for each, empty lines left out, a "
              "line of standard input or of --file as soon as it is read; bytes that are not UTF-8 become "
              "U+FFFD, and the log writes other control characters as escapes (\\t, \\x1B). Nothing is "
              "printed; without a log file (--no-log, or one that cannot be opened) the command fails. A "
              "module name that is empty, holds a control character (the tab too) or a byte that is not "
              "UTF-8 is a wrong command line (exit status 2).");
    command->callback([&action, options, text, file] {
        const auto level = static_cast<_qrxDebugLevel>(parseDecimal(options->level, 1, kMaxLevel, "--level"));
        if (options->module.empty()) {
            throw UsageError("--module is empty");
        }
        if (!validModule(options->module)) {
            throw UsageError("--module holds a control character or a byte that is not UTF-8: '" +
                             logText(options->module) + "'");
        }
        auto messages = std::make_shared<std::vector<std::string>>();
        if (text->count() > 0) {
            std::string joined;
            for (const std::string& word : options->words) {
                joined += joined.empty() ? word : " " + word;
            }
            appendLines(joined, *messages);
        }
        const bool fromInput = text->count() == 0;
        action = [options, level, messages, fromInput, file](LibrarySession& session) {
            if (session.logFile().empty()) {
                // --no-log, an empty ZAVUTIL_LOG_DIR, or a log that could not be opened (told already).
                throw Failure{0, options->words.empty() ? options->file : options->words.front(),
                              "no log file to write to"};
            }
            std::ifstream in;
            if (fromInput && file->count() > 0) {
                in.open(std::filesystem::u8path(options->file), std::ios::binary);
                if (!in) {
                    throw Failure{0, options->file, "the file cannot be read"};
                }
            }
            UTIL::ZAVString name = hostString(options->module);
            UTIL::ZAVLogger logger(name.InArg());
            for (const std::string& message : *messages) {
                writeMessage(logger, level, message);
            }
            if (fromInput) {
                if (file->count() > 0) {
                    writeStreamLines(in, options->file, logger, level);
                } else {
                    writeStreamLines(std::cin, "standard input", logger, level);
                }
            }
            return 0;
        };
    });
}

} // namespace zavutil
