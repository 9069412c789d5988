// SPDX-License-Identifier: Apache-2.0
// Fuzzes the volume's path handling: root resolution and directory-name splitting as pure functions, and
// ChangeDir sequences on a fixed tree checked against a model of the directory stack.
#include "FuzzHost.h"
#include "ZAVFileNameCodec.h"
#include "ZAVLogger.h"
#include "ZAVResult.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
#include "platform/ZAVFileSystem.h"
#include "startup/ZAVGlobals.h"
#include "volume/ZAVVolumePaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;
using UTIL::volume::Text16;

constexpr unsigned short kBackslash = '\\';

/// The fixed tree, made once: <temp>/zav-fuzz-volume/tree/{a/b/c, x y, a/d}; the library started with its
/// log in <temp>/zav-fuzz-volume and the sink's level 0 (messages are dropped).
const Text16& treeRoot() {
    static const Text16 root = [] {
        const std::filesystem::path base = std::filesystem::temp_directory_path() / "zav-fuzz-volume";
        std::filesystem::create_directories(base / "tree" / "a" / "b" / "c");
        std::filesystem::create_directories(base / "tree" / "a" / "d");
        std::filesystem::create_directories(base / "tree" / "x y");
        std::string logDir = base.string();
        check(ZAVInitialize(hostFactory(), reinterpret_cast<unsigned char*>(&logDir[0])) == 0);
        UTIL::ZAVLogger().SetLogLevel(0);
        return zav::decodeFileName("Z:" + (base / "tree").string());
    }();
    return root;
}

IQRXString* string16(const Text16& text) {
    IQRXString* string = newString();
    check(string->AssignUTF16(kUnicodeTypeUTF16, text.c_str(), static_cast<std::uint32_t>(text.size())) == 0);
    return string;
}

Text16 textOf(IQRXString* string) {
    const unsigned short* text = nullptr;
    check(string->GetUTF16String(&text) == 0 && text != nullptr);
    return Text16(text);
}

bool holdsDotDot(const Text16& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '.' && text[i + 1] == '.') {
            return true;
        }
    }
    return false;
}

/// Splitting: the parts joined with backslashes, plus the separator that ended the last empty part, give
/// the name without its leading separators.
void checkSplit(const Text16& name) {
    const std::vector<Text16> parts = UTIL::volume::splitDirectoryName(name, kBackslash);
    std::size_t start = 0;
    while (start < name.size() && name[start] == kBackslash) {
        ++start;
    }
    Text16 joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        joined += parts[i];
        if (i + 1 < parts.size() || start + joined.size() < name.size()) {
            joined.push_back(kBackslash);
        }
    }
    check(joined == name.substr(start));
}

/// Resolution of a root that holds a relative marker (the only roots the volume resolves): a result is
/// rooted and resolving it again changes nothing.
void checkResolve(const Text16& root) {
    if (!UTIL::volume::holdsRelativeMarker(root)) {
        return;
    }
    static const Text16 currentDirs[] = {UTIL::volume::text16(u"C:\\work\\app\\bin"),
                                         UTIL::volume::text16(u"C:\\"),
                                         UTIL::volume::text16(u"\\\\server\\share\\dir")};
    for (const Text16& currentDir : currentDirs) {
        Text16 resolved;
        const std::int32_t result = UTIL::volume::resolveRootText(root, currentDir, resolved);
        check(result == 0 || result == ZAV_E_INVALIDPATH);
        if (result != 0) {
            continue;
        }
        check(UTIL::volume::isRootedText(resolved.c_str()));
        // A result that still holds a marker (a component ending in a period, as in "a.\") resolves to
        // itself.
        if (UTIL::volume::holdsRelativeMarker(resolved)) {
            Text16 again;
            check(UTIL::volume::resolveRootText(resolved, currentDir, again) == 0 && again == resolved);
        }
    }
}

/// Runs ChangeDir calls on a volume on the tree, each name ended by a 0x01 unit (0x02 alone: a null name),
/// and checks the full path against the model stack after each.
void checkChangeDirs(const std::vector<unsigned short>& units) {
    IQRXString* root = string16(treeRoot());
    UTIL::ZAVVolume volume(root);
    root->Release();
    std::vector<Text16> stack;
    Text16 name;
    int calls = 0;
    for (std::size_t i = 0; i <= units.size() && calls < 16; ++i) {
        const bool end = i == units.size() || units[i] == 1 || units[i] == 2;
        if (!end) {
            if (units[i] != 0) { // a zero unit would end the host string's text
                name.push_back(units[i]);
            }
            continue;
        }
        ++calls;
        std::int32_t result = 0;
        if (i < units.size() && units[i] == 2 && name.empty()) {
            result = volume.ChangeDir(nullptr);
            stack.clear();
        } else {
            IQRXString* dir = string16(name);
            result = volume.ChangeDir(dir);
            dir->Release();
            if (holdsDotDot(name)) {
                check(result == 0);
                if (!stack.empty()) {
                    stack.pop_back();
                }
            } else {
                check(result == 0 || result == ZAV_E_DIRNOTFOUND);
                if (result == 0 && name.find(kBackslash) == Text16::npos) {
                    stack.push_back(name); // even an empty one
                } else if (result == 0) {
                    for (const Text16& part : UTIL::volume::splitDirectoryName(name, kBackslash)) {
                        stack.push_back(part);
                    }
                }
            }
        }
        name.clear();
        Text16 expected = treeRoot();
        expected.push_back(kBackslash);
        for (const Text16& part : stack) {
            expected += part;
            expected.push_back(kBackslash);
        }
        IQRXString* full = volume.GetFullPath();
        check(full != nullptr && textOf(full) == expected);
        full->Release();
        // The current directory exists, unless a name was found only because the system drops trailing
        // periods and spaces of a path's last component, which it keeps inside a longer path.
        bool trimmed = false;
        for (const Text16& part : stack) {
            trimmed = trimmed || (!part.empty() && (part.back() == ' ' || part.back() == '.'));
        }
        IQRXString* empty = string16(Text16());
        check(trimmed || volume.DirExists(empty) == kQRXTrue);
        empty->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    treeRoot();
    stringClassObject();
    const std::uint32_t liveBefore = QRXHostLiveObjectCount();
    // Units: one byte each, a byte of 0x80 or more standing for a unit of the Latin-1 Supplement and
    // beyond (+0x100 per 0x80), so that names stay short and mostly ASCII.
    std::vector<unsigned short> units;
    for (std::size_t i = 1; i < size; ++i) {
        units.push_back(data[i] < 0x80 ? data[i] : static_cast<unsigned short>(data[i] + 0x80));
    }
    if ((data[0] & 1) == 0) {
        Text16 text;
        for (unsigned short unit : units) {
            if (unit != 0) {
                text.push_back(unit);
            }
        }
        checkSplit(text);
        checkResolve(text);
    } else {
        checkChangeDirs(units);
    }
    check(QRXHostLiveObjectCount() == liveBefore);
    return 0;
}
