// zavutil: every service of ZAVUtilLib from a shell, one command per run on the reference host.
#include "Commands.h"
#include "Library.h"
#include "Platform.h"
#include "ZAVVersion.h"

#include <cstdio>
#include <exception>

namespace zavutil {

void reportFailure(const std::string& command, const Failure& failure) {
    const std::string line = failureLine(command, failure);
    std::fflush(stdout); // what was printed before the failure comes first
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace zavutil

int main(int argc, char** argv) {
    using namespace zavutil;
    const std::vector<std::string> arguments = utf8Arguments(argc, argv);

    CLI::App app{"zavutil: the services of ZAVUtilLib from a shell. Plain output is one value per line; "
                 "--json prints one JSON object per input. A failure prints one line on standard error and "
                 "exits with 1; a usage error exits with 2.",
                 "zavutil"};
    app.set_version_flag("--version", std::string("zavutil ") + ZAVUTILLIB_VERSION);
    std::string logDir;
    app.add_option("--log-dir", logDir,
                   "Directory of the log file (default: TEMP, else the system's temporary directory)");
    app.require_subcommand(1);
    app.fallthrough(); // --log-dir may also follow the command
    setFooter(&app, pathFormHelp());

    Action action;
    addMediaCommands(app, action);
    addVolumeCommands(app, action);

    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }

    std::string command = "zavutil";
    if (!app.get_subcommands().empty()) {
        command = app.get_subcommands().front()->get_name();
    }
    try {
        LibrarySession session(logDir);
        const int status = action(session);
        std::fflush(stdout);
        return status;
    } catch (const Failure& failure) {
        reportFailure(command, failure);
    } catch (const UsageError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zavutil %s\nRun with --help for more information.\n", error.what());
        return 2;
    } catch (std::int32_t code) {
        reportFailure(command, Failure{code, "", ""});
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zavutil %s: %s\n", command.c_str(), error.what());
    }
    return 1;
}
