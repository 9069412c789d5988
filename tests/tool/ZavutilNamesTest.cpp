// SPDX-License-Identifier: Apache-2.0
// Tests of zavutil with every kind of name: arguments and output carry each name whole, whatever its bytes.
#include "ZavutilRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The builds differ here only: the Windows build's tree holds only names Windows can have; the native tree
// holds names of any bytes.
using zavtest::kWindowsBuild;
using zavtest::linesOf;
using zavtest::ToolRun;

struct ToolName {
    std::string bytes;   ///< on disk (UTF-8 in the Windows build)
    std::string urlTail; ///< the name in the URL that `zavutil url` makes of its native path
    bool windowsCanHoldIt;
    /// Whether the name given on the command line names the file: not for a name with a character that
    /// Windows refuses (a pattern or path holds those characters as what they are on Windows); a listing
    /// still gives such a name whole.
    bool asArgument = true;
};

const std::vector<ToolName>& toolNames() {
    static const std::vector<ToolName> names = {
        {"plain.wav", "plain.wav", true},
        {"caf\xC3\xA9.wav", "caf\xC3\xA9.wav", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC.wav", "\xE6\x97\xA5\xE6\x9C\xAC%20\xF0\x9F\x8E\xAC.wav", true},
        {"caf\xE9.wav", "caf%E9.wav", false},
        // A character that Windows refuses in a name, or a final period, is U+F000 + its code in the
        // Windows form, and the URL carries that character as it does any other above 0x7F.
        {"take 1: intro.wav", "take%201\xEF\x80\xBA%20intro.wav", false, false},
        {"end.", "end\xEF\x80\xAE", false, false},
        {"q?", "q\xEF\x80\xBF", false, false},
    };
    return names;
}

// A path or name of the tree in the form the tool reads: the native bytes, or UTF-8 in the Windows build.
std::string argumentOf(const fs::path& path) {
    return kWindowsBuild ? fs::path(path).make_preferred().u8string() : path.string();
}

class ZavutilNamesTest : public testing::Test {
protected:
    void SetUp() override {
        _tree.makeDirectory("media/sub");
        for (const ToolName& name : toolNames()) {
            if (kWindowsBuild && !name.windowsCanHoldIt) {
                continue;
            }
            ASSERT_TRUE(zavtest::TempTree::makeFileAt(nativePath("media/" + name.bytes), "x"));
            ASSERT_TRUE(zavtest::TempTree::makeFileAt(nativePath("media/sub/" + name.bytes), "x"));
            names.push_back(&name);
        }
        media = argumentOf(_tree.path("media"));
    }

    fs::path nativePath(const std::string& relative) const {
        return kWindowsBuild ? _tree.path(relative) : _tree.root() / fs::path(relative);
    }

    ToolRun zavutil(const std::vector<std::string>& arguments) { return zavtest::runZavutil(_tree, arguments); }

    std::vector<std::string> expectedNames() const {
        std::vector<std::string> result;
        for (const ToolName* name : names) {
            result.push_back(name->bytes);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    zavtest::TempTree _tree;
    zavtest::ScopedEnvironment _temp{"TEMP", _tree.root().u8string().c_str()};
    std::vector<const ToolName*> names;
    std::string media;
};

TEST_F(ZavutilNamesTest, PlainOutputWritesEachNamesOwnBytes) {
    const ToolRun run = zavutil({"ls", media});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    lines.erase(std::remove(lines.begin(), lines.end(), "sub"), lines.end());
    std::sort(lines.begin(), lines.end()); // which names, not their order
    EXPECT_EQ(lines, expectedNames());
}

TEST_F(ZavutilNamesTest, ArgumentsReachTheSameFiles) {
    for (const ToolName* name : names) {
        if (!name->asArgument) {
            continue;
        }
        SCOPED_TRACE(name->urlTail);
        // The name as a pattern, and the directory of the same name below another one.
        ToolRun run = zavutil({"ls", media, "--pattern", name->bytes});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesOf(run.out), std::vector<std::string>{name->bytes});
        run = zavutil({"ls", media, "sub", "--pattern", name->bytes, "--count"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesOf(run.out), std::vector<std::string>{"1"});
    }
    if (!kWindowsBuild) {
        _tree.makeDirectory("media/dir\xFF");
        zavtest::TempTree::makeFileAt(_tree.root() / fs::path("media/dir\xFF/inner"), "x");
        const ToolRun run = zavutil({"ls", media, "dir\xFF"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesOf(run.out), std::vector<std::string>{"inner"});
    }
}

// A JSON string decoded as Python's surrogateescape reads it: \udcXX is the byte XX, any other escape its
// character in UTF-8.
std::string surrogateEscapeDecode(const std::string& json) {
    std::string out;
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '\\') {
            out += json[i];
            continue;
        }
        const char kind = json[++i];
        if (kind != 'u') {
            out += kind == 't' ? '\t' : kind == 'n' ? '\n' : kind;
            continue;
        }
        const unsigned unit = static_cast<unsigned>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
        i += 4;
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit - 0xDC00);
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else {
            ADD_FAILURE() << "an escape the tool does not write: " << unit;
        }
    }
    return out;
}

TEST_F(ZavutilNamesTest, JsonEscapesDecodeBackToTheBytes) {
    const ToolRun run = zavutil({"ls", media, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> listed;
    const std::string key = "{\"name\":\"";
    for (std::size_t at = run.out.find(key); at != std::string::npos; at = run.out.find(key, at)) {
        at += key.size();
        std::size_t end = at;
        while (run.out[end] != '"') {
            end += run.out[end] == '\\' ? 2 : 1;
        }
        const std::string literal = run.out.substr(at, end - at);
        for (const char c : literal) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << "raw control character in " << literal;
        }
        listed.push_back(surrogateEscapeDecode(literal));
    }
    listed.erase(std::remove(listed.begin(), listed.end(), "sub"), listed.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expectedNames());
    if (!kWindowsBuild) {
        EXPECT_NE(run.out.find("caf\\udce9.wav"), std::string::npos) << run.out;
    }
}

TEST_F(ZavutilNamesTest, NativePathsNameTheirEntriesByTheirBytes) {
    for (const ToolName* name : names) {
        SCOPED_TRACE(name->bytes);
        _tree.makeDirectory("dirs");
        const fs::path dir = nativePath("dirs/" + name->bytes);
        ASSERT_TRUE(fs::create_directory(dir));
        ASSERT_TRUE(zavtest::TempTree::makeFileAt(dir / "inner", "x"));
        // As a root, as a directory below one, and as the log's directory.
        ToolRun run = zavutil({"ls", argumentOf(dir)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesOf(run.out), std::vector<std::string>{"inner"});
        run = zavutil({"ls", argumentOf(nativePath("dirs")), name->bytes});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesOf(run.out), std::vector<std::string>{"inner"});
        // The library takes its log directory as UTF-8: a byte that is not UTF-8 cannot reach it.
        if (zavtest::utf8(zavtest::utf16(name->bytes)) == name->bytes) {
            run = zavutil({"--log-dir", argumentOf(dir), "tc", "00:00:01:00", "--rate", "25"});
            EXPECT_EQ(run.status, 0) << run.err;
            std::size_t logs = 0;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
                logs += entry.path().extension() == ".log" ? 1 : 0;
            }
            EXPECT_EQ(logs, 1u);
        }
        fs::remove_all(dir);
    }
}

TEST_F(ZavutilNamesTest, JsonOfEveryCommandKeepsTheBytesOfAPath) {
    for (const ToolName* name : names) {
        SCOPED_TRACE(name->bytes);
        const std::string path = argumentOf(nativePath("media/" + name->bytes));
        for (const char* command : {"url", "name"}) {
            const ToolRun run = zavutil({command, path, "--json"});
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string key = "{\"path\":\"";
            ASSERT_EQ(run.out.rfind(key, 0), 0u) << run.out;
            std::size_t end = key.size();
            while (end < run.out.size() && run.out[end] != '"') {
                end += run.out[end] == '\\' ? 2 : 1;
            }
            EXPECT_EQ(surrogateEscapeDecode(run.out.substr(key.size(), end - key.size())), path);
            EXPECT_EQ(run.out.find("\xEF\xBF\xBD"), std::string::npos) << run.out; // no U+FFFD
        }
    }
}

TEST_F(ZavutilNamesTest, UrlsCarryEachBytesOwnEscape) {
    for (const ToolName* name : names) {
        SCOPED_TRACE(name->urlTail);
        const ToolRun run = zavutil({"url", argumentOf(nativePath("media/" + name->bytes))});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), 1u);
        const std::string tail = "/media/" + name->urlTail;
        ASSERT_GE(lines[0].size(), tail.size());
        EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
        EXPECT_EQ(lines[0].find("\xEF\xBF\xBD"), std::string::npos); // no U+FFFD
        // `path` takes escapes of UTF-8 only, and gives the name back by its bytes.
        if (zavtest::utf8(zavtest::utf16(name->bytes)) == name->bytes) {
            const ToolRun back = zavutil({"path", lines[0]});
            ASSERT_EQ(back.status, 0) << back.err;
            const std::vector<std::string> path = linesOf(back.out);
            const std::string end = "\\media\\" + name->bytes;
            ASSERT_EQ(path.size(), 1u) << back.out;
            ASSERT_GE(path[0].size(), end.size()) << back.out;
            EXPECT_EQ(path[0].substr(path[0].size() - end.size()), end);
        }
    }
}

} // namespace
