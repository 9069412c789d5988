// SPDX-License-Identifier: Apache-2.0
// Tests of the command zavutil log: lines from arguments, a file and standard input written to the day's log
// file under a module and level, in the log's own line form, and the refusals of its command line.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace zavtest;

class ZavutilLogCommandTest : public ZavutilFixture {
protected:
    /// The messages of the log file in the tree, "[LEVEL] MODULE: TEXT", each line checked for its time.
    std::vector<std::string> logged() const {
        std::vector<std::string> messages;
        const std::regex line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (\[.*)$)");
        for (const std::string& text : linesOf(readFile(_tree.path(todaysLogName())))) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(text, match, line)) << text;
            if (match.size() == 2 && match[1] != "[16] ZAVUtilLib: ZAVUtilLib initialized") {
                messages.push_back(match[1]);
            }
        }
        return messages;
    }
};

TEST_F(ZavutilLogCommandTest, WritesEachLineUnderItsModuleAndLevel) {
    const std::string file = _tree.makeFile("lines.txt", "from a file\r\n\nits second line\n").u8string();
    const std::vector<std::string> runs[] = {
        {"log", "hello", "world"},
        {"log", "--module", "backup", "--level", "2", "disk full"},
        {"log", "-m", "backup", "-l", "1", "two\nlines\r\n"},
        {"log", "-f", file, "-l", "01"},
        {"log", "%s %n %d", "100%"}, // text, never a format
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(joined(arguments));
        const ToolRun run = zavutil(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "[16] zavutil: hello world",
                            "[2] backup: disk full",
                            "[1] backup: two",
                            "[1] backup: lines",
                            "[1] zavutil: from a file",
                            "[1] zavutil: its second line",
                            "[16] zavutil: %s %n %d 100%",
                        }));
}

TEST_F(ZavutilLogCommandTest, KeepsTheFileUtf8TextWithoutControlCharacters) {
    // Bytes that are not UTF-8 become U+FFFD here; the log writes control characters as its escapes.
    ASSERT_EQ(zavutil({"log", "red \x1B[31m bell \x07 tab\tend \xC3\xA9 \xFF byte"}).status, 0);
    EXPECT_EQ(logged(), std::vector<std::string>{"[16] zavutil: red \\x1B[31m bell \\x07 tab\\tend \xC3\xA9 "
                                                 "\xEF\xBF\xBD byte"});
}

#if !defined(_WIN32)
// Natively only: the Windows build's runner gives the tool no standard input to read (--file does the same).
TEST_F(ZavutilLogCommandTest, ReadsStandardInputWithoutText) {
    ASSERT_EQ(zavutil({"log", "-m", "script"}, "", "printf 'one\\n\\ntwo\\n' | ").status, 0);
    EXPECT_EQ(logged(), (std::vector<std::string>{"[16] script: one", "[16] script: two"}));
}

TEST_F(ZavutilLogCommandTest, WritesEachLineOfAPipeAsItComes) {
    // The writer sends its second line only once the first is in the log (for up to 20 seconds), as a
    // program that logs through a pipe and keeps it open would see it.
    const std::string log = quoted(_tree.path(todaysLogName()).u8string());
    const std::string writer = "(echo first; i=0; while [ $i -lt 200 ] && ! grep -q 'pipe: first$' " + log +
                               " 2>/dev/null; do sleep 0.1; i=$((i + 1)); done; "
                               "if grep -q 'pipe: first$' " + log + "; then echo second; else echo late; fi) | ";
    ASSERT_EQ(zavutil({"log", "-m", "pipe"}, "", writer).status, 0);
    EXPECT_EQ(logged(), (std::vector<std::string>{"[16] pipe: first", "[16] pipe: second"}));
}
#endif

TEST_F(ZavutilLogCommandTest, RefusesWhatItCannotWrite) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"log", "--level", "0", "x"}, "--level is out of range (1 to 16): 0"},
        {{"log", "--level", "17", "x"}, "--level is out of range (1 to 16): 17"},
        {{"log", "--level", "0x2", "x"}, "--level must be a decimal number from 1 to 16"},
        {{"log", "--module", "", "x"}, "--module is empty"},
        {{"log", "--module", "a\nb", "x"}, "--module holds a control character"},
        {{"log", "--module", "a\tb", "x"}, "--module holds a control character"},
        {{"log", "-f", "lines.txt", "x"}, "excludes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        expectUsageError(zavutil(c.arguments), c.message);
    }
    // The builds differ here only: a byte that is not UTF-8 reaches the native tool as it is, while the
    // Windows build's wide command line has no such byte (it arrives as U+FFFD, a character like any other).
    if (!kWindowsBuild) {
        expectUsageError(zavutil({"log", "--module", "a\xFF", "x"}), "or a byte that is not UTF-8: 'a\xEF\xBF\xBD'");
    }
    EXPECT_EQ(logged(), std::vector<std::string>{}) << "nothing written, the library not even started";
    expectFailure(zavutil({"log", "-f", _tree.path("missing.txt").u8string()}), "the file cannot be read",
                  "missing.txt");
    // A source that opens but cannot be read (a directory) is a failure too, not an empty success.
    _tree.makeDirectory("notes");
    expectFailure(zavutil({"log", "-f", _tree.path("notes").u8string()}), "cannot be read", "notes");
#if !defined(_WIN32)
    expectFailure(zavutil({"log", "-m", "script"}, "", "exec < " + quoted(_tree.path("notes").u8string()) + "; "),
                  "cannot be read", "standard input");
#endif
    // Without a log file the command cannot do its work: a failure, not a silent success.
    expectFailure(zavutil({"log", "--no-log", "x"}), "no log file to write to", "x");
}

} // namespace
