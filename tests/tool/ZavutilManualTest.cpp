// SPDX-License-Identifier: Apache-2.0
// Tests that the manual page zavutil(1) documents what the tool's --help lists: the same commands in the
// same order, and for the tool and each command the same options, neither more nor fewer.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace zavtest;

using Options = std::set<std::string>;

/// The lines of the section `title` ("Options:") of a CLI11 help text, up to the blank line that ends it.
std::vector<std::string> helpSection(const std::string& help, const std::string& title) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : linesOf(help)) {
        if (line == title) {
            inside = true;
        } else if (inside && line.empty()) {
            break;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

/// The option names of a help text ("-p", "--pattern"), --help and -h left out.
Options helpOptions(const std::string& help) {
    Options options;
    for (const std::string& line : helpSection(help, "Options:")) {
        if (line.rfind("  -", 0) != 0) {
            continue; // a description continued on its own line
        }
        std::string names = line.substr(2, line.find(' ', 2) - 2);
        for (std::size_t start = 0; start < names.size();) {
            const std::size_t comma = std::min(names.find(',', start), names.size());
            options.insert(names.substr(start, comma - start));
            start = comma + 1;
        }
    }
    options.erase("-h");
    options.erase("--help");
    return options;
}

/// The manual page's text, its parts by heading: ".SH OPTIONS" gives the tool's options, each ".SS NAME" of
/// ".SH COMMANDS" a command's, in the page's order.
struct Manual {
    Options toolOptions;
    std::vector<std::string> commands;
    std::map<std::string, Options> commandOptions;
};

Manual readManual(const std::string& page) {
    Manual manual;
    const std::regex option(R"((?:^|[\s"])(-{1,2}[A-Za-z0-9][A-Za-z0-9-]*))");
    std::string section;
    std::string command;
    bool tag = false;
    for (std::string line : linesOf(page)) {
        // Roff's escaped hyphen is the option's hyphen.
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) {
            line.erase(at, 1);
        }
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            command.clear();
        } else if (line.rfind(".SS ", 0) == 0 && section == "COMMANDS") {
            command = line.substr(4);
            manual.commands.push_back(command);
            manual.commandOptions[command];
        } else if (line == ".TP") {
            tag = true;
            continue;
        } else if (tag && (section == "OPTIONS" || !command.empty())) {
            Options& options = section == "OPTIONS" ? manual.toolOptions : manual.commandOptions[command];
            for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
                options.insert((*it)[1]);
            }
        }
        tag = false;
    }
    manual.toolOptions.erase("-h");
    manual.toolOptions.erase("--help");
    return manual;
}

/// The manual page in the source tree. Under wine the build tree's POSIX path is reached through drive Z:.
std::string manualPath() {
    std::string path = ZAVUTIL_MANUAL;
    if (kWindowsBuild && path.front() == '/') {
        path = "Z:" + path;
    }
    return path;
}

class ZavutilManualTest : public ZavutilFixture {};

TEST_F(ZavutilManualTest, DocumentsTheCommandsAndOptionsThatHelpLists) {
    const std::string page = readFile(std::filesystem::u8path(manualPath()));
    ASSERT_NE(page.find(".TH ZAVUTIL 1"), std::string::npos) << manualPath();
    const Manual manual = readManual(page);

    const ToolRun help = zavutil({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    std::vector<std::string> commands;
    for (const std::string& line : helpSection(help.out, "Subcommands:")) {
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    ASSERT_FALSE(commands.empty()) << help.out;
    EXPECT_EQ(manual.commands, commands)
        << "the COMMANDS of docs/zavutil.1.in (one .SS each), in the order of zavutil --help";
    EXPECT_EQ(manual.toolOptions, helpOptions(help.out)) << "the OPTIONS of docs/zavutil.1.in (one .TP each)";

    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const ToolRun commandHelp = zavutil({command, "--help"});
        ASSERT_EQ(commandHelp.status, 0) << commandHelp.err;
        const auto documented = manual.commandOptions.find(command);
        ASSERT_NE(documented, manual.commandOptions.end());
        EXPECT_EQ(documented->second, helpOptions(commandHelp.out))
            << "the options in the command's .SS of docs/zavutil.1.in (one .TP each)";
    }
}

} // namespace
