// SPDX-License-Identifier: Apache-2.0
// TempTree: temporary directory trees and scoped process settings for the file-system tests.
#include "TempTree.h"

#include "platform/ZAVFileSystem.h"

#include "ZAVFileNameCodec.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <random>
#include <stdexcept>
#include <system_error>

#include <utime.h>

namespace zavtest {
namespace {

namespace fs = UTIL::fs;

bool onPosix() {
    return fs::currentSystem() == fs::System::Posix;
}

// A POSIX path as this process opens it: under wine through drive Z:, which wine maps to /.
std::filesystem::path openablePath(const std::string& text) {
    if (!onPosix() && !text.empty() && text[0] == '/') {
        std::wstring windows = L"Z:";
        for (const unsigned short unit : zav::decodeFileName(text)) {
            windows.push_back(unit == '/' ? L'\\' : static_cast<wchar_t>(unit));
        }
        return std::filesystem::path(windows);
    }
    return std::filesystem::u8path(text);
}

// The base directory of every tree. ctest gives a POSIX path; a Windows process under wine reaches it
// through drive Z:, which wine maps to / (the one place where the test setup knows that).
std::filesystem::path baseDirectory() {
    const char* configured = std::getenv("ZAV_TEST_TMP");
    if (configured == nullptr || *configured == '\0') {
        return std::filesystem::temp_directory_path();
    }
    return openablePath(configured);
}

fs::Text16 backslashed(const fs::Text16& text) {
    fs::Text16 result = text;
    for (unsigned short& unit : result) {
        if (unit == '/') {
            unit = '\\';
        }
    }
    return result;
}

// Strings handed to putenv stay alive for the process: the C library keeps the pointer.
char* environmentEntry(const std::string& entry) {
    static std::list<std::string> entries;
    entries.push_back(entry);
    return entries.back().data();
}

void setEnvironment(const std::string& name, const char* value) {
    if (value != nullptr) {
        putenv(environmentEntry(name + "=" + value));
    } else if (onPosix()) {
        putenv(environmentEntry(name)); // glibc removes a variable given without '='
    } else {
        putenv(environmentEntry(name + "=")); // the Windows C runtime removes one given an empty value
    }
}

} // namespace

TempTree::TempTree() {
    const std::filesystem::path base = baseDirectory();
    std::filesystem::create_directories(base);
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("fs-" + std::to_string(random() % 1000000000u));
        if (std::filesystem::create_directory(candidate)) {
            _root = std::filesystem::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("no fresh temporary directory");
}

TempTree::~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}

std::filesystem::path TempTree::path(const std::string& relative) const {
    return relative.empty() ? _root : _root / std::filesystem::u8path(relative);
}

std::filesystem::path TempTree::makeDirectory(const std::string& relative) const {
    const std::filesystem::path directory = path(relative);
    std::filesystem::create_directories(directory);
    return directory;
}

std::filesystem::path TempTree::makeFile(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = path(relative);
    if (!makeFileAt(file, content)) {
        throw std::runtime_error("cannot write " + relative);
    }
    return file;
}

bool TempTree::makeFileAt(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    out.close();
    return static_cast<bool>(out);
}

void TempTree::setLastWriteTime(const std::filesystem::path& file, std::int64_t unixSeconds) {
#if defined(_WIN32)
    // The 32-bit C runtime's time_t ends in 2038; its 64-bit form takes every date a test sets.
    struct __utimbuf64 times {};
    times.actime = unixSeconds;
    times.modtime = unixSeconds;
    const bool set = _wutime64(file.wstring().c_str(), &times) == 0;
#else
    struct utimbuf times {};
    times.actime = static_cast<std::time_t>(unixSeconds);
    times.modtime = static_cast<std::time_t>(unixSeconds);
    const bool set = utime(file.string().c_str(), &times) == 0;
#endif
    if (!set) {
        throw std::runtime_error("cannot set the time of a file");
    }
}

fs::Text16 TempTree::windowsPath(const std::string& relative) const {
    fs::Text16 result;
    if (onPosix()) {
        result = zav::decodeFileName("Z:" + _root.string());
    } else {
        for (const wchar_t unit : _root.wstring()) {
            result.push_back(static_cast<unsigned short>(unit));
        }
    }
    if (!relative.empty()) {
        result.push_back('\\');
        result += utf16(relative);
    }
    return backslashed(result);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : _name(name) {
    if (const char* previous = std::getenv(name)) {
        _previous = previous;
    }
    setEnvironment(_name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    setEnvironment(_name, _previous ? _previous->c_str() : nullptr);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : _previous(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(_previous, ignored);
}

fs::Text16 utf16(const std::string& utf8Text) {
    return zav::decodeFileName(utf8Text);
}

std::string utf8(const fs::Text16& utf16Text) {
    std::string out;
    for (std::size_t i = 0; i < utf16Text.size(); ++i) {
        std::uint32_t codePoint = utf16Text[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < utf16Text.size() &&
            utf16Text[i + 1] >= 0xDC00 && utf16Text[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (utf16Text[i + 1] - 0xDC00u);
            ++i;
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        fs::Text16 unit;
        std::string bytes;
        if (codePoint >= 0x10000) {
            unit.push_back(static_cast<unsigned short>(0xD800 + ((codePoint - 0x10000) >> 10)));
            unit.push_back(static_cast<unsigned short>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            unit.push_back(static_cast<unsigned short>(codePoint));
        }
        zav::encodeFileName(unit, bytes);
        out += bytes;
    }
    return out;
}

std::string readTestData(const std::string& relative) {
    std::ifstream file(openablePath(std::string(ZAV_TEST_DATA_DIR) + "/" + relative), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open the test data " + relative);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace zavtest
