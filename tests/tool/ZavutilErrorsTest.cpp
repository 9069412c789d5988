// SPDX-License-Identifier: Apache-2.0
// Tests of what zavutil's failures name: the pattern, the path's length, a link loop, a drive without a
// directory, empty paths, and a directory given as an absolute path below the root.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace zavtest;
namespace fs = std::filesystem;

class ZavutilErrorsTest : public ZavutilFixture {};

TEST_F(ZavutilErrorsTest, PatternFailuresNameThePattern) {
    const std::string media = makeTree();
    const std::string longPattern(300, 'a');
    const struct {
        std::string pattern;
        const char* code;
        const char* detail;
    } cases[] = {
        {longPattern, "ERROR_FILENAME_EXCED_RANGE", "the pattern is too long: 300 characters"},
        {"*\\*", "ERROR_INVALID_NAME", "the pattern is no valid name"},
        {"", "ERROR_PATH_NOT_FOUND", "an empty pattern names no entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A walk matches names itself, and refuses what a search of the system refuses.
        const std::vector<std::vector<std::string>> runs = {{"ls", media, "clips", "-p", c.pattern},
                                                            {"ls", media, "-p", c.pattern, "--count"},
                                                            {"ls", media, "clips", "-l", "-p", c.pattern},
                                                            {"ls", media, "clips", "-S", "-p", c.pattern},
                                                            {"ls", media, "-R", "-p", c.pattern}};
        for (const std::vector<std::string>& arguments : runs) {
            SCOPED_TRACE(joined(arguments));
            const ToolRun run = zavutil(arguments);
            expectFailure(run, c.code, "pattern '" + c.pattern + "'");
            EXPECT_NE(run.err.find(c.detail), std::string::npos) << run.err;
        }
    }
}

TEST_F(ZavutilErrorsTest, EmptyPathsAreAWrongCommandLine) {
    const std::string media = makeTree();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"ls", ""}, {"volume", ""}, {"url", ""}, {"name", ""},
          {"tc", "00:00:01:00", "-r", "25", "--log-dir", ""}, {"--log-dir", "", "log", "x"}}) {
        SCOPED_TRACE(joined(arguments));
        const ToolRun run = zavutil(arguments);
        expectUsageError(run, "empty");
    }
    // An empty DIR is the root itself.
    EXPECT_EQ(zavutil({"ls", media, "", "--count"}).lines(), std::vector<std::string>{"1"});
}

TEST_F(ZavutilErrorsTest, DirectoryMayBeAnAbsolutePathBelowTheRoot) {
    const std::string media = makeTree();
    const std::vector<std::string> clips = {"clip 01.mxf", "clip 02.mxf", "reel1", "take.1.wav"};
    // The platform's own form (natively read through the drive mapping, as the root is) and the Windows
    // form, a drive letter in another case and a trailing separator included.
    std::string lowerDrive = libraryForm("media/clips") + "\\";
    lowerDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
    for (const std::string& dir : {_tree.path("media/clips").u8string(), libraryForm("media/clips"), lowerDrive}) {
        SCOPED_TRACE(dir);
        const ToolRun run = zavutil({"ls", media, dir});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), clips);
    }
    EXPECT_EQ(zavutil({"ls", media, libraryForm("media"), "--count"}).lines(), std::vector<std::string>{"1"})
        << "the root itself";
    const ToolRun outside = zavutil({"ls", libraryForm("media/clips"), libraryForm("media")});
    expectUsageError(outside, "is not below the root");
    EXPECT_NE(outside.err.find(libraryForm("media")), std::string::npos) << outside.err;
    expectFailure(zavutil({"ls", media, libraryForm("media/missing")}), "ZAV_E_DIRNOTFOUND", "missing");
}

TEST_F(ZavutilErrorsTest, DriveWithoutDirectorySaysHowToMapIt) {
    const ScopedEnvironment unmapped("ZAV_DRIVE_Q", nullptr);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"ls", "Q:\\x"}, {"volume", "Q:\\"}, {"ls", "q:\\media", "clips"}}) {
        SCOPED_TRACE(joined(arguments));
        const ToolRun run = zavutil(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        // The builds differ here only: natively the drive mapping gives Q: no directory, which the message
        // says how to change; Windows has no drive Q: (wine maps none).
        if (kWindowsBuild) {
            EXPECT_NE(run.err.find("zavutil: "), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("ZAV_DRIVE_Q"), std::string::npos) << run.err;
        } else {
            expectFailure(run, "ZAV_E_DIRNOTFOUND", "ZAV_DRIVE_Q=DIR maps it");
        }
    }
    // A mapped drive that has no such directory is not told to be mapped.
    makeTree();
    const ScopedEnvironment mapped("ZAV_DRIVE_M", _tree.path("media").u8string().c_str());
    const ToolRun missing = zavutil({"ls", kWindowsBuild ? libraryForm("media/none") : "M:\\none"});
    expectFailure(missing, "ZAV_E_DIRNOTFOUND", "none");
    EXPECT_EQ(missing.err.find("ZAV_DRIVE"), std::string::npos) << missing.err;
}

#if !defined(_WIN32)
// Natively only: the Windows build reaches paths this long only in the \\?\ form, and its tests cannot make
// symbolic links.
/// `levels` directories named `name`, one in the other, below `top`, made and removed through descriptors
/// (the path of the deepest passes PATH_MAX, which calls on whole paths refuse).
class DeepDirectories {
public:
    DeepDirectories(const fs::path& top, const std::string& name, int levels) : _top(top), _name(name) {
        int parent = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && parent >= 0; ++i) {
            if (::mkdirat(parent, name.c_str(), 0700) != 0) {
                break;
            }
            ++_levels;
            const int child = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(parent);
            parent = child;
        }
        if (parent >= 0) {
            ::close(parent);
        }
    }
    ~DeepDirectories() { removeBelow(::open(_top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), _levels); }
    DeepDirectories(const DeepDirectories&) = delete;
    DeepDirectories& operator=(const DeepDirectories&) = delete;

    int levels() const { return _levels; }

private:
    /// Removes the `levels` directories below the descriptor `parent` (then closed), deepest first.
    void removeBelow(int parent, int levels) const {
        if (parent < 0) {
            return;
        }
        if (levels > 0) {
            removeBelow(::openat(parent, _name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), levels - 1);
            ::unlinkat(parent, _name.c_str(), AT_REMOVEDIR);
        }
        ::close(parent);
    }

    fs::path _top;
    std::string _name;
    int _levels = 0;
};

TEST_F(ZavutilErrorsTest, PathTooLongAndLinkLoopNameTheirCode) {
    // A directory that exists, 6,000 bytes below the tree.
    const std::string level(200, 'd');
    const DeepDirectories made(_tree.makeDirectory("deep"), level, 30);
    ASSERT_EQ(made.levels(), 30);
    std::string relative = "deep";
    for (int i = 0; i < 30; ++i) {
        relative += "/" + level;
    }
    const std::string deep = _tree.path(relative).u8string();
    const ToolRun tooLong = zavutil({"ls", deep});
    expectFailure(tooLong, "ERROR_FILENAME_EXCED_RANGE", "the path is too long: ");
    const ToolRun belowRoot = zavutil({"ls", _tree.root().u8string(), relative});
    expectFailure(belowRoot, "ERROR_FILENAME_EXCED_RANGE", "the path is too long: ");

    fs::create_directory_symlink("loop2", _tree.path("loop1"));
    fs::create_directory_symlink("loop1", _tree.path("loop2"));
    expectFailure(zavutil({"ls", _tree.path("loop1").u8string()}), "ERROR_CANT_RESOLVE_FILENAME", "loop1");
    expectFailure(zavutil({"ls", _tree.root().u8string(), "loop1"}), "ERROR_CANT_RESOLVE_FILENAME", "loop1");
    expectFailure(zavutil({"volume", _tree.path("loop2").u8string()}), "ERROR_CANT_RESOLVE_FILENAME", "loop2");
}
#endif

} // namespace
