// SPDX-License-Identifier: Apache-2.0
// The sample directories of the listing and date benchmarks, made once per run.
#include "BenchDirectory.h"

#include "BenchSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zavbench {

namespace {

struct Directory {
    std::string path;
    std::vector<std::string> names;
};

Directory& directoryFor(std::size_t count) {
    static std::map<std::size_t, Directory> made;
    auto found = made.find(count);
    if (found != made.end()) {
        return found->second;
    }
    Directory& directory = made[count];
    directory.path = scratchDirectory() + "/media_" + std::to_string(count);
    if (mkdir(directory.path.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot make " + directory.path);
    }
    static const char* const kinds[] = {"clip", "take", "reel", "audio", "still"};
    static const char* const extensions[] = {".mxf", ".wav", ".mov", ".aaf", ".tif"};
    for (std::size_t i = 0; i < count; ++i) {
        char name[96];
        if (i % 20 == 0) {
            // One name in twenty carries accented letters.
            std::snprintf(name, sizeof name, "%s_%06zu_sc\xC3\xA8ne_\xC3\xBC%s", kinds[i % 5], i,
                          extensions[(i / 5) % 5]);
        } else {
            std::snprintf(name, sizeof name, "%s_%06zu_cam%c%s", kinds[i % 5], i,
                          static_cast<char>('A' + i % 4), extensions[(i / 5) % 5]);
        }
        directory.names.emplace_back(name);
        const std::string file = directory.path + "/" + name;
        int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) {
            throw std::runtime_error("cannot make " + file);
        }
        close(fd);
    }
    return directory;
}

} // namespace

const std::string& mediaDirectory(std::size_t count) {
    return directoryFor(count).path;
}

const std::vector<std::string>& mediaNames(std::size_t count) {
    return directoryFor(count).names;
}

} // namespace zavbench
