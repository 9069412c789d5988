// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil on a terminal: a console in the Windows build, a pseudo-terminal natively. What the
// terminal shows is the characters of each name, whatever the console's code page.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zavtest::runOnTerminal;
using zavtest::TerminalRun;
using zavtest::utf16;
using zavtest::utf8;

class ZavutilTerminalTest : public zavtest::ZavutilFixture {};

/// The lines of `run` in UTF-8, for messages.
std::string shown(const TerminalRun& run) {
    std::string text;
    for (const UTIL::fs::Text16& line : run.lines) {
        text += "[" + utf8(line) + "]\n";
    }
    return text;
}

bool contains(const UTIL::fs::Text16& line, const std::string& utf8Text) {
    return line.find(utf16(utf8Text)) != UTIL::fs::Text16::npos;
}

TEST_F(ZavutilTerminalTest, NamesShowAsTheirCharacters) {
    // Latin, CJK, and a character outside the BMP (a surrogate pair in UTF-16).
    const std::vector<std::string> names = {"plain", "caf\xC3\xA9",
                                            "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"};
    std::vector<std::string> arguments = {"name"};
    for (const std::string& name : names) {
        arguments.push_back(_tree.path("media/" + name + ".wav").u8string());
    }
    const TerminalRun run = runOnTerminal(arguments);
    EXPECT_EQ(run.status, 0) << shown(run);
    ASSERT_EQ(run.lines.size(), names.size()) << shown(run);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(run.lines[i], utf16(names[i])) << shown(run);
    }
    const UTIL::fs::Text16 pair = {0xD83C, 0xDFAC}; // U+1F3AC
    EXPECT_EQ(run.lines.back(), pair);
}

TEST_F(ZavutilTerminalTest, FailureShowsTheNameOnStandardError) {
    const std::string name = "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\xAC";
    const std::string missing = _tree.path(name).u8string();
    const TerminalRun run = runOnTerminal({"ls", missing});
    EXPECT_EQ(run.status, 1) << shown(run);
    ASSERT_EQ(run.lines.size(), 1u) << shown(run);
    EXPECT_TRUE(contains(run.lines[0], "zavutil: ls: ZAV_E_DIRNOTFOUND")) << shown(run);
    EXPECT_TRUE(contains(run.lines[0], name)) << shown(run);
}

TEST_F(ZavutilTerminalTest, UsageErrorShowsItsLinesInOrder) {
    const TerminalRun run = runOnTerminal({"name"});
    EXPECT_EQ(run.status, 2) << shown(run);
    ASSERT_EQ(run.lines.size(), 2u) << shown(run);
    EXPECT_TRUE(contains(run.lines[0], "zavutil: name: ")) << shown(run);
    EXPECT_EQ(run.lines[1], utf16("Run zavutil name --help for more information.")) << shown(run);
}

TEST_F(ZavutilTerminalTest, RefusedWriteToTheTerminalExitsWithOne) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"name", _tree.path("caf\xC3\xA9.wav").u8string()},
          {"tc", "00:00:01:00", "--rate", "25"},
          {"url", "a", "b", "--json"}}) {
        SCOPED_TRACE(zavtest::joined(arguments));
        const TerminalRun run = runOnTerminal(arguments, false);
        EXPECT_EQ(run.status, 1) << shown(run);
        ASSERT_EQ(run.lines.size(), 1u) << shown(run);
        EXPECT_TRUE(
            contains(run.lines[0], "zavutil: " + arguments[0] + ": standard output cannot be written: "))
            << shown(run);
    }
}

} // namespace
