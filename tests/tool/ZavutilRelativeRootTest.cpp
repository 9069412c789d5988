// SPDX-License-Identifier: Apache-2.0
// zavutil's volume roots given relative to the current directory, as a shell user types them.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zavtest;

/// Runs the tool from a directory of the tree: the test process's current directory is the child's.
class ZavutilRelativeRootTest : public ZavutilFixture {
protected:
    ToolRun zavutilIn(const std::string& relative, const std::vector<std::string>& arguments) {
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(_tree.path(relative));
        ToolRun run = zavutil(arguments);
        std::filesystem::current_path(before);
        return run;
    }
};

TEST_F(ZavutilRelativeRootTest, RelativeRootsAreTakenFromTheCurrentDirectory) {
    makeTree();
    const struct {
        const char* from;
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {"media/clips", {"ls", "."}, {"clip 01.mxf", "clip 02.mxf", "reel1", "take.1.wav"}},
        {"media/clips", {"ls", "./"}, {"clip 01.mxf", "clip 02.mxf", "reel1", "take.1.wav"}},
        {"media/clips", {"ls", ".\\"}, {"clip 01.mxf", "clip 02.mxf", "reel1", "take.1.wav"}},
        {"media/clips", {"ls", ".", "reel1"}, {"a.wav"}},
        {"media/clips/reel1", {"ls", "../reel1"}, {"a.wav"}},
        {"media/clips/reel1", {"ls", "..", "--pattern", "*.mxf"}, {"clip 01.mxf", "clip 02.mxf"}},
        {"media", {"ls", "clips/reel1"}, {"a.wav"}},
        {"media/clips", {"volume", "./", "--json"}, {}},
    };
    for (const auto& c : cases) {
        std::string trace = std::string("from ") + c.from + ":";
        for (const auto& argument : c.arguments) {
            trace += " " + argument;
        }
        SCOPED_TRACE(trace);
        const ToolRun run = zavutilIn(c.from, c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.arguments.front() == "volume") {
            EXPECT_EQ(parseJson(run.out)["root"], libraryForm("media/clips") + "\\");
        } else {
            EXPECT_EQ(run.lines(), c.lines); // in the order the volume gives them
        }
    }
}

TEST_F(ZavutilRelativeRootTest, ARelativeLogDirectoryIsTheDirectoryOfThatName) {
    // Natively each name is read by its bytes, as an absolute --log-dir is, so that names Windows cannot
    // hold still name the directory that holds the log.
    std::vector<std::string> names = {"plain"};
    if (!kWindowsBuild) {
        names.insert(names.end(), {"q?x", "dot.", "a:b"});
    }
    _tree.makeDirectory("logs");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        _tree.makeDirectory("logs/" + name);
        const ToolRun run = zavutilIn("logs", {"tc", "00:00:01:00", "--rate", "25", "--log-dir", name});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.lines(), std::vector<std::string>{"25"});
        EXPECT_NE(readFile(_tree.path("logs/" + name + "/" + todaysLogName())).find("ZAVUtilLib initialized"),
                  std::string::npos);
    }
}

TEST_F(ZavutilRelativeRootTest, AMissingRelativeRootNamesWhatWasGivenAndWhatWasRead) {
    makeTree();
    const ToolRun run = zavutilIn("media/clips", {"ls", "../missing"});
    expectFailure(run, "ZAV_E_DIRNOTFOUND", "../missing");
}

} // namespace
