// SPDX-License-Identifier: Apache-2.0
// zavutil: every service of ZAVUtilLib from a shell, one command per run on the reference host.
#include "Commands.h"
#include "Library.h"
#include "Platform.h"
#include "System.h"
#include "ZAVVersion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>

namespace zavutil {

namespace {

/// Writes `text` and a line end to standard error; a refused write there has nowhere to be told.
void printError(const std::string& text) {
    writeText(stderr, text + "\n");
}

} // namespace

void reportFailure(const std::string& command, const Failure& failure) {
    // The value and the detail echo what was given or found: shown as a terminal may show them.
    const std::string line = failureLine(
        command, Failure{failure.code, shownOnErrorTerminal(failure.subject), shownOnErrorTerminal(failure.detail)});
    std::fflush(stdout); // what was printed before the failure comes first
    printError(line);
}

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kExitHelp =
    "Exit status: 0 success; 1 the operation failed (a failure of the library or the system, a write to "
    "standard output refused); 2 the command line is wrong (an unknown command or option, a missing or "
    "malformed argument: timecode, frame count, MobID text, time stamp text, file URL, number, an empty "
    "path), the same in every command.";

/// A command line that cannot be run: printed as "zavutil: [COMMAND: ]TEXT", exit status 2.
struct CommandLineError {
    std::string command; ///< empty before a command is known
    std::string text;
};

std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

/// The edit distance between `a` and `b`, case ignored.
std::size_t distance(const std::string& a, const std::string& b) {
    const std::string x = lower(a), y = lower(b);
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

/// "; did you mean X?" for the candidate closest to `given` when it is close, else "; KIND: a, b, c".
std::string suggestion(const std::string& given, const std::vector<std::string>& candidates,
                       const std::string& kind) {
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t d = distance(given, candidate);
        if (!best || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    if (best && bestDistance <= std::max<std::size_t>(2, best->size() / 3)) {
        return "; did you mean " + *best + "?";
    }
    std::string list;
    for (const std::string& candidate : candidates) {
        list += (list.empty() ? "" : ", ") + candidate;
    }
    return "; " + kind + ": " + list;
}

/// The option of `scope` (or, after a command, of the top level) that `name` ("--rate", "-r") names.
const CLI::Option* findOption(const CLI::App& app, const CLI::App* command, const std::string& name) {
    if (command != nullptr) {
        if (const CLI::Option* option = command->get_option_no_throw(name)) {
            return option;
        }
    }
    return app.get_option_no_throw(name);
}

std::vector<std::string> optionNames(const CLI::App& app, const CLI::App* command) {
    std::vector<std::string> names;
    for (const CLI::App* scope : {command, &app}) {
        if (scope == nullptr) {
            continue;
        }
        for (const CLI::Option* option : scope->get_options()) {
            for (const std::string& name : option->get_lnames()) {
                // The command and the top level both have --help: each name is listed once.
                if (std::find(names.begin(), names.end(), "--" + name) == names.end()) {
                    names.push_back("--" + name);
                }
            }
        }
    }
    return names;
}

bool takesValue(const CLI::Option* option) {
    // A flag has a type size of 1 too, but expects no value.
    return option->get_type_size_max() > 0 && option->get_expected_max() > 0;
}

/// Finds the command and checks every option word before CLI11 reads the line, so that an unknown command
/// or option is named as such (with the closest valid one) instead of being taken for a missing argument.
void checkWords(const CLI::App& app, const std::vector<std::string>& words) {
    const CLI::App* command = nullptr;
    std::vector<std::string> commands;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        commands.push_back(sub->get_name());
    }
    const auto where = [&command] { return command != nullptr ? command->get_name() : std::string(); };
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            break; // the rest are arguments
        }
        if (word.size() > 1 && word[0] == '-') {
            if (word[1] == '-') {
                const std::string name = word.substr(0, word.find('='));
                const CLI::Option* option = findOption(app, command, name);
                if (option == nullptr) {
                    throw CommandLineError{where(),
                                           "unknown option " + name +
                                               suggestion(name, optionNames(app, command), "options")};
                }
                if (takesValue(option) && name.size() == word.size()) {
                    ++i; // its value, which may begin with a minus sign
                }
                continue;
            }
            // Short options, possibly several flags in one word; a value option takes the rest or the next.
            for (std::size_t k = 1; k < word.size(); ++k) {
                const CLI::Option* option = findOption(app, command, std::string("-") + word[k]);
                if (option == nullptr) {
                    const std::string name = std::string("-") + word[k];
                    throw CommandLineError{where(),
                                           "unknown option " + name +
                                               suggestion(name, optionNames(app, command), "options")};
                }
                if (takesValue(option)) {
                    if (k + 1 == word.size()) {
                        ++i;
                    }
                    break;
                }
            }
            continue;
        }
        if (command == nullptr) {
            for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
                if (sub->get_name() == word) {
                    command = sub;
                }
            }
            if (command == nullptr) {
                throw CommandLineError{"",
                                       "unknown command " + word + suggestion(word, commands, "commands")};
            }
        }
    }
}

/// Paths on Windows may begin with a slash (/usr/local/file.txt): options are only - and --.
void dashOptionsOnly(CLI::App& app) {
    app.allow_windows_style_options(false);
    for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        dashOptionsOnly(*sub);
    }
}

int usageError(const std::string& command, const std::string& text) {
    std::fflush(stdout);
    const std::string where = command.empty() ? "" : command + ": ";
    const std::string help = command.empty() ? "zavutil --help" : "zavutil " + command + " --help";
    printError("zavutil: " + where + shownOnErrorTerminal(text) + "\nRun " + help + " for more information.");
    return kExitUsage;
}

} // namespace

} // namespace zavutil

int main(int argc, char** argv) {
    using namespace zavutil;
    openMissingStandardStreams(); // before anything else is opened
    bufferStandardOutput();
    const std::vector<std::string> arguments = utf8Arguments(argc, argv);

    CLI::App app{"zavutil: the services of ZAVUtilLib from a shell. Plain output is one value per line; "
                 "--json prints one JSON document per run (an array for several inputs).",
                 "zavutil"};
    app.set_version_flag("--version", std::string("zavutil ") + ZAVUTILLIB_VERSION);
    std::string logDir;
    CLI::Option* logDirOption = app.add_option("--log-dir", logDir,
                   std::string("Directory of the log file (default: the directory that ") + kLogDirVariable +
                       " names, no log when it is set but empty, else the user's own: $XDG_STATE_HOME/zavutil "
                       "or ~/.local/state/zavutil, %LOCALAPPDATA%\\zavutil on Windows). On Linux, in a directory that "
                       "others may write to, the log goes into the user's own ZAVLogger-UID directory there. "
                       "A log that cannot be opened is told once and the command runs without it");
    bool noLog = false;
    app.add_flag("--no-log", noLog, "Write no log file (as an empty " + std::string(kLogDirVariable) + " does)");
    app.require_subcommand(1);
    app.fallthrough(); // --log-dir and --no-log may also follow the command
    setFooter(&app, std::string(kExitHelp) + "\n" + pathFormHelp() +
                        "\nThe manual page zavutil(1) describes every command (man zavutil).");

    Action action;
    addTimecodeCommands(app, action);
    addPathCommands(app, action);
    addAafCommands(app, action);
    addVolumeCommands(app, action);
    addDemoCommand(app, action);
    addLogCommand(app, action);
    dashOptionsOnly(app);

    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    std::string command;
    try {
        checkWords(app, arguments);
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CommandLineError& error) {
        return usageError(error.command, error.text);
    } catch (const UsageError& error) {
        // A command's own check of its arguments, made as the line is read.
        return usageError(app.get_subcommands().front()->get_name(), error.what());
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            app.exit(error); // --help, --version
            try {
                finishOutput();
            } catch (const WriteError& failed) {
                printError("zavutil: standard output cannot be written: " + errorText(failed.error));
                return kExitFailure;
            }
            return 0;
        }
        for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
            if (sub->parsed()) {
                command = sub->get_name();
            }
        }
        std::string text = error.what();
        if (command.empty() && error.get_name() == "RequiredError" && app.get_subcommands().empty()) {
            text = "a command is required";
        } else if (!text.empty()) {
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        }
        return usageError(command, text);
    }

    command = app.get_subcommands().front()->get_name();
    if (logDirOption->count() > 0 && logDir.empty()) {
        return usageError(command, "--log-dir is an empty path");
    }
    try {
        LibrarySession session(logDir, noLog);
        const int status = action(session);
        finishOutput();
        return status;
    } catch (const Failure& failure) {
        reportFailure(command, failure);
    } catch (const UsageError& error) {
        return usageError(command, error.what());
    } catch (const WriteError& error) {
        std::clearerr(stdout);
        printError("zavutil: " + command + ": standard output cannot be written: " + errorText(error.error));
    } catch (std::int32_t code) {
        reportFailure(command, Failure{code, "", ""});
    } catch (const std::exception& error) {
        std::fflush(stdout);
        printError("zavutil: " + command + ": " + error.what());
    }
    return kExitFailure;
}
