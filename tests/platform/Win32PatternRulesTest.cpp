// SPDX-License-Identifier: Apache-2.0
// Win32PatternRulesTest: what FindFirstFileW gives for the patterns whose rules go beyond plain wildcards
// ("." and "..", trailing spaces and periods, the empty pattern, the DOS star before a later dot, names too
// long), one table run against the Win32 calls and against the POSIX stand-in. Wine's deviations from
// Windows are the one table below the cases.
#include "TempTree.h"

#include "platform/ZAVFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = UTIL::fs;
using zavtest::ScopedCurrentDirectory;
using zavtest::ScopedEnvironment;
using zavtest::TempTree;
using zavtest::utf16;
using zavtest::utf8;

// The names a search gives, in the order it gives them, joined with '|'; "error N" when it fails.
std::string listed(const fs::Text16& pattern) {
    fs::FindHandle handle;
    fs::FindData data;
    const std::uint32_t first = fs::findFirstFile(pattern.c_str(), handle, data, fs::FindDetail::NameOnly);
    if (first != 0) {
        return "error " + std::to_string(first);
    }
    std::string names = utf8(data.fileName);
    std::uint32_t next = 0;
    while ((next = fs::findNextFile(handle, data)) == 0) {
        names += "|" + utf8(data.fileName);
    }
    return next == zav::kErrorNoMoreFiles ? names : names + "|next error " + std::to_string(next);
}

// The last component of a Windows path.
std::string lastName(const fs::Text16& path) {
    const std::string text = utf8(path);
    return text.substr(text.find_last_of('\\') + 1);
}

class Win32PatternRulesTest : public testing::Test {
protected:
    Win32PatternRulesTest() {
        _tree.makeDirectory("probe/sub");
        for (const char* name : {"take.01.mxf", "noext", "clip.mxf", "a.b.c", "probe/sub/inner.txt"}) {
            const std::string relative = name;
            _tree.makeFile(relative.find('/') == std::string::npos ? "probe/" + relative : relative, "x");
        }
    }

    fs::Text16 at(const std::string& relative) const { return _tree.windowsPath(relative); }

    TempTree _tree;
};

TEST_F(Win32PatternRulesTest, PatternsGiveWhatWin32Gives) {
    // A drive whose root is the tree on POSIX; on Windows the drive that holds it.
    const ScopedEnvironment t("ZAV_DRIVE_T", _tree.root().string().c_str());
    const bool posix = fs::currentSystem() == fs::System::Posix;
    const fs::Text16 tree = at("");
    const fs::Text16 driveRoot = posix ? utf16("T:\\") : tree.substr(0, 3);
    // A directory just below a drive's root: its ".." is the root, which has no name.
    const fs::Text16 belowRoot = posix ? utf16("T:\\probe") : tree.substr(0, tree.find('\\', 3));
    const std::string everything = ".|..|a.b.c|clip.mxf|noext|sub|take.01.mxf";

    const struct {
        const char* id; // the row, as the deviations name it
        fs::Text16 pattern;
        std::string names; // in the order given, or "error N"
    } cases[] = {
        // "." and ".." name the directory they resolve to: one entry, that directory's own name.
        {"probe\\.", at("probe\\."), "probe"},
        {"probe\\sub\\.", at("probe\\sub\\."), "sub"},
        {"probe\\sub\\..", at("probe\\sub\\.."), "probe"},
        {"probe\\..", at("probe\\.."), lastName(tree)},
        {"root\\.", driveRoot + utf16("."), "error 2"}, // a root has no name
        {"below root\\..", belowRoot + utf16("\\.."), "error 2"},
        // A pattern's trailing spaces and periods are dropped.
        {"*.mxf ", at("probe\\*.mxf "), "clip.mxf|take.01.mxf"},
        {"*.mxf. .", at("probe\\*.mxf. ."), "clip.mxf|take.01.mxf"},
        {"clip.mxf  ", at("probe\\clip.mxf  "), "clip.mxf"},
        {"noext...", at("probe\\noext..."), "noext"},
        {"*.", at("probe\\*."), ".|..|noext|sub"},
        // The DOS star (a * before a dot) takes any run but the name's last dot.
        {"*.*.*", at("probe\\*.*.*"), everything},
        {"clip.*.*", at("probe\\clip.*.*"), "clip.mxf"},
        {"*.01.*", at("probe\\*.01.*"), "take.01.mxf"},
        {"*.b.*", at("probe\\*.b.*"), "a.b.c"},
        {"*.c", at("probe\\*.c"), "a.b.c"},
        {"<.mxf", at("probe\\<.mxf"), "clip.mxf|take.01.mxf"},
        {"*b.c", at("probe\\*b.c"), "a.b.c"},
        // The DOS question mark is one unit, or none before a dot or at the end; the DOS dot a dot, or
        // nothing at the end.
        {"????.mxf", at("probe\\????.mxf"), "clip.mxf"},
        {"?????", at("probe\\?????"), "noext|sub"},
        {"a.b.c\"", at("probe\\a.b.c\""), "a.b.c"},
        {"noext\"", at("probe\\noext\""), "noext"},
        {"clip>mxf", at("probe\\clip>mxf"), "error 2"},
        // The empty pattern, an empty last part.
        {"(empty)", utf16(""), "error 3"},
        {"probe\\", at("probe\\"), "error 2"},
        // A last part over 255 units is refused before anything is matched; 255 are matched.
        {"255 x a", at("probe\\" + std::string(255, 'a')), "error 2"},
        {"256 x a", at("probe\\" + std::string(256, 'a')), "error 206"},
        {"256 x ?", at("probe\\" + std::string(256, '?')), "error 206"},
        {"30000 x ?", at("probe\\" + std::string(30000, '?')), "error 206"},
        {"120000 x *", at("probe\\" + std::string(120000, '*')), "error 206"},
    };
    // Where wine 8 answers otherwise than Windows: the row and what wine gives.
    const struct {
        const char* id;
        std::string names;
    } wineDeviations[] = {
        {"*.", everything},                  // "*." matches every name
        {"?????", "a.b.c|noext"},            // "?" is exactly one unit, a dot included
        {"<.mxf", "error 2"},                // < > " are not wildcards: "<" and '"' match themselves,
        {"a.b.c\"", "error 2"},              //
        {"noext\"", "error 2"},              //
        {"clip>mxf", "clip.mxf"},            // and ">" is "?" (any one unit, a dot included)
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        std::string expected = row.names;
        if (fs::currentSystem() == fs::System::Wine) {
            for (const auto& deviation : wineDeviations) {
                if (std::string(deviation.id) == row.id) {
                    expected = deviation.names;
                }
            }
        }
        EXPECT_EQ(listed(row.pattern), expected);
    }

    // Relative to the current directory.
    const ScopedCurrentDirectory inSub(_tree.path("probe/sub"));
    EXPECT_EQ(listed(utf16(".")), "sub");
    EXPECT_EQ(listed(utf16("..")), "probe");
    EXPECT_EQ(listed(utf16("*.TXT ")), "inner.txt");
}

} // namespace
