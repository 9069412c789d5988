// SPDX-License-Identifier: Apache-2.0
// zavutil's demo command: the library's typical request run on a sample tree of media files made for it.
#include "Commands.h"
#include "Library.h"
#include "System.h"
#include "VolumeAccess.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace zavutil {

namespace {

namespace fs = std::filesystem;

/// The sample tree of the demonstration: made in a new directory of the user's own in the temporary
/// directory, every directory and file new (a name that exists fails the run), removed with the object
/// whatever ends the run.
class SampleTree {
public:
    SampleTree() : _base(makeTemporaryDirectory("zavutil-demo-")) {
        try {
            const std::string media = _base + kSeparator + "media";
            _made.push_back(media);
            makeNewDirectory(media);
            for (const char* directory : {"clips", "clips/reel1", "clips/reel2", "audio"}) {
                _made.push_back(media + kSeparator + native(directory));
                makeNewDirectory(_made.back());
            }
            const char* files[] = {"clips/reel1/clip 01.mxf", "clips/reel1/clip 02.mxf",
                                   "clips/reel1/take.1.wav",  "clips/reel1/notes #1.txt",
                                   "clips/reel2/clip 03.mxf", "audio/mix.wav"};
            for (const char* file : files) {
                _made.push_back(media + kSeparator + native(file));
                makeNewFile(_made.back(), std::string("sample media of ") + file + "\n");
            }
        } catch (...) {
            remove();
            throw;
        }
    }
    ~SampleTree() { remove(); }
    SampleTree(const SampleTree&) = delete;
    SampleTree& operator=(const SampleTree&) = delete;

    /// The root of the sample media, in the platform's own form.
    std::string media() const { return _base + kSeparator + "media"; }

    /// Removes the tree; throws Failure when it cannot (once: the destructor then does nothing).
    void removeOrFail() {
        const std::string base = _base;
        const std::error_code error = remove();
        if (error) {
            throw Failure{0, base, "the sample tree cannot be removed: " + error.message()};
        }
    }

private:
#if defined(_WIN32)
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif
    static std::string native(std::string path) {
        for (char& c : path) {
            c = c == '/' ? kSeparator : c;
        }
        return path;
    }
    /// What the tree holds is removed by name, last made first, which needs no descriptor (a run short of
    /// them still leaves nothing behind); anything else in it then goes with the whole directory.
    std::error_code remove() noexcept {
        std::error_code error;
        if (_base.empty()) {
            return error;
        }
        for (auto made = _made.rbegin(); made != _made.rend(); ++made) {
            fs::remove(fs::u8path(*made), error);
        }
        error.clear();
        if (!fs::remove(fs::u8path(_base), error) && error) {
            error.clear();
            fs::remove_all(fs::u8path(_base), error);
        }
        _base.clear();
        _made.clear();
        return error;
    }

    std::string _base;
    std::vector<std::string> _made; ///< the paths made, in order
};

/// Prints "label  value" with the labels in one column.
void printField(const std::string& label, const std::string& value) {
    std::string line = label;
    line.resize(16, ' ');
    printLine(line + shownOnTerminal(value));
}

int runDemo(LibrarySession& session) {
    SampleTree tree;
    printField("sample tree", tree.media());

    auto volume = openVolume(tree.media());
    try {
        printField("volume root", takeText(volume->GetRoot()));
        const std::string label = takeText(volume->GetVolumeLabel());
        printField("label", label.empty() ? "(none)" : label);
        printField("serial number", serialText(volume->GetVolumeSerialNumber()));
        printField("kind", kindName(volume->GetVolumeType()));

        changeDir(*volume, "clips");
        changeDir(*volume, "reel1");
        // The directory's path is kept in the library's units: a name that Windows cannot hold (a backslash,
        // a "?" on the native build) stays one name in each file's path, as the url command reads it.
        std::vector<unsigned short> directoryUnits;
        if (IQRXString* full = volume->GetFullPath()) {
            UTIL::ZAVString fullText(full, 1);
            fullText.ConvertTo(kUnicodeTypeUTF16);
            for (const unsigned short* unit = fullText.GetUTF16String(); unit != nullptr && *unit != 0; ++unit) {
                directoryUnits.push_back(*unit);
            }
        }
        directoryUnits.push_back(0);
        const std::string directory = unitsText(directoryUnits.data());
        printField("directory", directory);

        int entries = 0;
        listEntries(*volume, "*", true, directory, [&](const Entry& entry) {
            ++entries;
            std::vector<unsigned short> path(directoryUnits.begin(), directoryUnits.end() - 1);
            const std::vector<unsigned short> entryUnits = textUnits(entry.name);
            path.insert(path.end(), entryUnits.begin(), entryUnits.end());
            path.push_back(0);
            UTIL::ZAVString pathText(static_cast<const unsigned short*>(path.data()));
            IQRXString* url = nullptr;
            IQRXString* name = nullptr;
            CheckResult(UTIL::MakeURLPathFromFilePath(pathText.InArg(), &url));
            const std::string urlText = takeUrlText(url);
            CheckResult(UTIL::ZAVSplitPath(pathText.InArg(), &name));
            const std::string nameText = takeText(name);
            printLine((entry.modified.empty() ? "-" : entry.modified) + "  " + shownOnTerminal(entry.name));
            printField("    url", urlText);
            printField("    file name", nameText);
        });

        std::uint32_t frames = 0;
        CheckResult(UTIL::ConvertTCToFrames(1, 0, 0, 0, 30, true, &frames));
        printField("timecode",
                   "01:00:00;00 at 30 frames per second, drop-frame: frame " + std::to_string(frames));

        UTIL::ZAVString module = hostString("zavutil");
        UTIL::ZAVLogger logger(module.InArg());
        logger.Write(kDebugLevelInfo, reinterpret_cast<const unsigned char*>("demo listed %d entries of %s"),
                     entries, directory.c_str());
    } catch (std::int32_t code) {
        throw Failure{code, tree.media(), ""};
    }
    printField("log file", session.logFile().empty() ? "(none)" : session.logFile());
    volume.reset();
    tree.removeOrFail();
    return 0;
}

} // namespace

void addDemoCommand(CLI::App& app, Action& action) {
    CLI::App* command = app.add_subcommand(
        "demo", "Run the library's typical request on a sample tree of media files made for the purpose");
    setFooter(command,
              "Makes the tree in a new temporary directory, opens a volume on it, descends into "
              "clips\\reel1, lists the entries with their dates, the URL and file name of each, converts "
              "a timecode, writes a line to the log and prints where the log file is; then removes the "
              "tree.");
    command->callback([&action] { action = runDemo; });
}

} // namespace zavutil
