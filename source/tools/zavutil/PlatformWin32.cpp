// zavutil on Windows: arguments from the wide command line; paths are in the Windows form already.
#include "Platform.h"

#include <windows.h>

#include <shellapi.h>

namespace zavutil {

namespace {

std::string toUtf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back(); // the terminating zero
    return result;
}

} // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(toUtf8(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::string toLibraryPath(const std::string& path) {
    return path;
}

std::string pathFormHelp() {
    return "Paths are given in the Windows form (C:\\media, \\\\server\\share).";
}

std::string logFileLocation(const std::string& dir, const std::string& name) {
    return dir + '\\' + name;
}

} // namespace zavutil
