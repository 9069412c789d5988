// zavutil on POSIX: arguments are UTF-8 already; native paths reach the library through the drive mapping.
#include "Platform.h"

#include <cstdlib>

namespace zavutil {

namespace {

/// The directory that drive `letter` maps to, without trailing slashes ("/" for the file system's top);
/// empty when the drive is not mapped.
std::string driveDirectory(char letter) {
    const std::string name = std::string("ZAV_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    std::string dir = value != nullptr ? value : (letter == 'Z' ? "/" : "");
    if (dir.empty() || dir.front() != '/') {
        return {};
    }
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

/// True when `dir` is `path` itself or one of its parents.
bool holds(const std::string& dir, const std::string& path) {
    if (dir == "/") {
        return true;
    }
    return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

} // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

std::string toLibraryPath(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return path;
    }
    char best = 0;
    std::string bestDir;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string dir = driveDirectory(letter);
        // The longest mapping wins; among equal ones the first letter.
        if (!dir.empty() && holds(dir, path) && (best == 0 || dir.size() > bestDir.size())) {
            best = letter;
            bestDir = dir;
        }
    }
    if (best == 0) {
        return path;
    }
    std::string result{best, ':', '\\'};
    const std::size_t start = bestDir == "/" ? 1 : bestDir.size();
    for (std::size_t i = start; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '/') {
            // One separator for a run of slashes; the one right after the drive is already there.
            if (result.back() != '\\') {
                result += '\\';
            }
        } else {
            result += c;
        }
    }
    return result;
}

std::string pathFormHelp() {
    return "Paths may be given in the native form: an absolute path such as /srv/media is turned into the "
           "Windows form that the library reads through the drive mapping. ZAV_DRIVE_X=DIR maps drive X: to "
           "DIR; Z: is / unless ZAV_DRIVE_Z is set; the longest mapping that holds the path wins. With no "
           "variable set, /srv/media is Z:\\srv\\media. Paths in the Windows form (C:\\media) are read as "
           "they are.";
}

std::string logFileLocation(const std::string& dir, const std::string& name) {
    // The sink takes the backslash that the library puts before the file name as a separator.
    if (!dir.empty() && dir.front() == '/') {
        return dir + '/' + name;
    }
    return dir + '\\' + name;
}

} // namespace zavutil
