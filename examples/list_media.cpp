// SPDX-License-Identifier: Apache-2.0
// list_media: starts ZAVUtilLib on the reference host, opens a volume, descends, lists with dates, stops.
//
// Usage: list_media [ROOT [DIR]]. ROOT is in the Windows form that the library reads (C:\media, or on Linux
// Z:\srv\media through the drive mapping); the default .\ is the current directory.
#include "QRXHost.h"
#include "ZAVUtilLib.h"
#include "ZAVVersion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

/// Text for the library's UTF-8 constructors.
const unsigned char* utf8(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

/// Prints the entries of ROOT (or of DIR below it) with their modification dates. Throws result codes.
void listMedia(const char* root, const char* dir) {
    UTIL::ZAVString rootText(utf8(root));
    UTIL::ZAVVolume volume(rootText.InArg()); // resolves the root and reads the volume information
    if (dir != nullptr) {
        UTIL::ZAVString dirText(utf8(dir));
        CheckResult(volume.ChangeDir(dirText.InArg())); // ZAV_E_DIRNOTFOUND when it is missing
    }

    UTIL::ZAVString path(volume.GetFullPath(), 1); // a new string: adopt its reference
    path.ConvertTo(kUnicodeTypeUTF8);
    std::printf("%s\n", reinterpret_cast<const char*>(path.GetUTF8String()));

    UTIL::ZAVString pattern(utf8("*"));
    std::uint32_t cookie = 0;
    for (IQRXString* next = volume.GetFirstFile(pattern.InArg(), cookie); next != nullptr;
         next = volume.GetNextFile(cookie)) {
        UTIL::ZAVString name(next, 1); // a new string that we release; . and .. come as the system lists them
        // 0 is a date the volume could not read, all bits set one it cannot give (before 1970, after 2106).
        const std::uint32_t modified = volume.GetModificationDate(name.InArg());
        char date[32] = "-";
        if (modified != 0 && modified != 0xFFFFFFFFu) {
            const std::time_t time = static_cast<std::time_t>(modified);
            if (const std::tm* local = std::localtime(&time)) {
                std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", local);
            }
        }
        name.ConvertTo(kUnicodeTypeUTF8);
        std::printf("%s  %s\n", date, reinterpret_cast<const char*>(name.GetUTF8String()));
    }
}

/// The log directory: none when TEMP is set (the library takes it), else the system's temporary directory,
/// so that the log file never lands in the current directory.
std::string logDirectory() {
    if (std::getenv("TEMP") != nullptr) {
        return {};
    }
    std::error_code error;
    std::string dir = std::filesystem::temp_directory_path(error).string();
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) {
        dir.pop_back(); // the library puts one backslash before the file name
    }
    return dir;
}

} // namespace

int main(int argc, char** argv) {
    std::printf("ZAVUtilLib %s\n", ZAVUTILLIB_VERSION);

    IQRXComponentFactory* factory = nullptr;
    if (QRXCreateComponentFactory(&factory) < 0) {
        std::fprintf(stderr, "the reference host gives no factory\n");
        return 1;
    }
    std::string logDir = logDirectory();
    const std::int32_t started =
        logDir.empty() ? ZAVInitialize(factory)
                       : ZAVInitialize(factory, reinterpret_cast<unsigned char*>(logDir.data()));
    factory->Release(); // only borrowed by ZAVInitialize
    if (started < 0) {
        std::fprintf(stderr, "ZAVInitialize failed: 0x%08X\n", static_cast<unsigned>(started));
        return 1;
    }

    int status = 0;
    try {
        listMedia(argc > 1 ? argv[1] : ".\\", argc > 2 ? argv[2] : nullptr);
    } catch (std::int32_t code) {
        const char* name = ZAVResultName(code);
        std::fprintf(stderr, "list_media: %s (0x%08X)\n", name != nullptr ? name : "host failure",
                     static_cast<unsigned>(code));
        status = 1;
    }
    ZAVTerminate(); // every string and volume of the library is gone by now
    return status;
}
