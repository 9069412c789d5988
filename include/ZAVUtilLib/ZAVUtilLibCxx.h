// SPDX-License-Identifier: Apache-2.0
// ZAVUtilLibCxx: a header-only C++17 layer over the C interface, for C++ programs built with another
// compiler than the library (Visual Studio, clang-cl): handles that close themselves, std::string text in
// UTF-8, failures thrown as zavc::Error. Everything here is inline and calls only ZAVUtilLibC.h, so the C
// interface stays the one boundary that crosses compilers.
#pragma once

#include "ZAVUtilLibC.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zavc {

/// A failing result code of the library, with its name ("ZAV_E_DIRNOTFOUND"; "host failure" for a code the
/// library does not name).
class Error : public std::runtime_error {
public:
    explicit Error(std::int32_t code) : std::runtime_error(nameOf(code)), _code(code) {}
    /// The result code.
    std::int32_t code() const noexcept { return _code; }

private:
    static const char* nameOf(std::int32_t code) {
        const char* name = zav_result_name(code);
        return name != nullptr ? name : "host failure";
    }
    std::int32_t _code;
};

/// Returns a zero or positive `code`; throws a negative one as an Error.
inline std::int32_t check(std::int32_t code) {
    if (code < 0) {
        throw Error(code);
    }
    return code;
}

/// The text that a call of the form (out, size, needed) writes, asked for its size first.
template <class Call>
std::string textOf(Call&& call) {
    std::size_t needed = 0;
    std::int32_t code = call(nullptr, 0, &needed);
    while (code == ZAV_RESULT_BUFFERTOOSMALL) {
        std::string text(needed, '\0');
        code = call(&text[0], text.size(), &needed);
        if (code >= 0) {
            text.resize(needed - 1);
            return text;
        }
    }
    check(code);
    return std::string();
}

/// The library started for the life of the object (zav_start, then zav_stop). Close every Volume and Logger
/// before it ends.
class Library {
public:
    /// Starts on the reference host with `logDir` (null: the library's default log directory).
    explicit Library(const char* logDir = nullptr) { check(zav_start(logDir)); }
    ~Library() { zav_stop(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

/// One entry of a listing, copied out of it.
struct Entry {
    std::string name;             ///< the bare name in UTF-8 (bytes of a name that is not UTF-8 as they are)
    std::uint32_t kind = 0;       ///< ZAV_ENTRY_FILE or ZAV_ENTRY_DIRECTORY
    std::uint32_t attributes = 0; ///< Windows FILE_ATTRIBUTE_ bits
    std::uint64_t size = 0;       ///< bytes
    std::int64_t created = 0;     ///< Windows file times: 100-ns ticks since 1601-01-01 UTC
    std::int64_t accessed = 0;
    std::int64_t modified = 0;
    bool isDirectory() const noexcept { return kind == ZAV_ENTRY_DIRECTORY; }
};

/// A volume: a root, its directory stack and listings of its current directory. Move-only.
class Volume {
public:
    /// Opens a volume on `root` (the Windows form, or on Linux a native path).
    explicit Volume(const std::string& root) { check(zav_volume_open(root.c_str(), &_handle)); }
    ~Volume() { zav_volume_close(_handle); }
    Volume(Volume&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Volume& operator=(Volume&& other) noexcept {
        std::swap(_handle, other._handle);
        return *this;
    }
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    std::string root() const {
        return textOf([&](char* out, std::size_t size, std::size_t* needed) { return zav_volume_root(_handle, out, size, needed); });
    }
    std::string label() const {
        return textOf([&](char* out, std::size_t size, std::size_t* needed) { return zav_volume_label(_handle, out, size, needed); });
    }
    std::uint32_t serial() const {
        std::uint32_t value = 0;
        check(zav_volume_serial(_handle, &value));
        return value;
    }
    /// ZAV_VOLUME_FIXED and the other kinds.
    std::int32_t kind() const {
        std::int32_t value = 0;
        check(zav_volume_kind(_handle, &value));
        return value;
    }
    /// Goes down into `dir` (".." one level up); throws ZAV_E_DIRNOTFOUND when it is no directory.
    void changeDir(const std::string& dir) { check(zav_volume_change_dir(_handle, dir.c_str())); }
    /// Back to the root.
    void toRoot() { check(zav_volume_change_dir(_handle, nullptr)); }
    void popDir() { check(zav_volume_pop_dir(_handle)); }
    std::string fullPath() const {
        return textOf([&](char* out, std::size_t size, std::size_t* needed) { return zav_volume_full_path(_handle, out, size, needed); });
    }
    bool dirExists(const std::string& name) const {
        int exists = 0;
        check(zav_volume_dir_exists(_handle, name.c_str(), &exists));
        return exists != 0;
    }
    /// The entries of the current directory that match `pattern`, in Windows' order.
    std::vector<Entry> list(const std::string& pattern = "*", std::uint32_t flags = ZAV_LIST_DETAILS) const {
        zav_listing* listing = nullptr;
        check(zav_volume_list(_handle, pattern.c_str(), flags, &listing));
        std::vector<Entry> entries;
        std::size_t count = 0;
        std::int32_t code = zav_listing_count(listing, &count);
        zav_entry batch[64];
        batch[0].struct_size = sizeof batch[0];
        for (std::size_t written = 0; code >= 0 && entries.size() < count; ) {
            code = zav_listing_entries(listing, entries.size(), batch, 64, &written);
            if (code >= 0 && written == 0) {
                break;
            }
            for (std::size_t i = 0; code >= 0 && i < written; ++i) {
                const zav_entry& from = batch[i];
                entries.push_back(Entry{std::string(from.name, from.name_size), from.kind, from.attributes, from.size,
                                        from.created, from.accessed, from.modified});
            }
        }
        zav_listing_free(listing);
        check(code);
        return entries;
    }

private:
    zav_volume* _handle = nullptr;
};

/// A module logger. Move-only.
class Logger {
public:
    explicit Logger(const std::string& module) { check(zav_logger_open(module.c_str(), &_handle)); }
    ~Logger() { zav_logger_close(_handle); }
    Logger(Logger&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Logger& operator=(Logger&& other) noexcept {
        std::swap(_handle, other._handle);
        return *this;
    }
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    /// Writes `text` as it stands at `level`.
    void write(std::uint32_t level, const std::string& text) { check(zav_logger_write(_handle, level, text.c_str())); }

private:
    zav_logger* _handle = nullptr;
};

inline std::string urlFromPath(const std::string& path) {
    return textOf([&](char* out, std::size_t size, std::size_t* needed) { return zav_url_from_path(path.c_str(), out, size, needed); });
}
inline std::string pathFromUrl(const std::string& url) {
    return textOf([&](char* out, std::size_t size, std::size_t* needed) { return zav_path_from_url(url.c_str(), out, size, needed); });
}
inline std::string fileNameFromPath(const std::string& path) {
    return textOf(
        [&](char* out, std::size_t size, std::size_t* needed) { return zav_file_name_from_path(path.c_str(), out, size, needed); });
}
/// The frames of a timecode label; `drop` -1 takes drop frame from a ";" before the frames.
inline std::uint32_t framesFromLabel(const std::string& label, std::uint32_t rate, int drop = -1) {
    std::uint32_t count = 0;
    check(zav_frames_from_label(label.c_str(), rate, drop, &count));
    return count;
}
inline std::string timecodeFromFrames(std::uint32_t count, std::uint32_t rate, bool drop = false) {
    char label[ZAV_TIMECODE_SIZE];
    check(zav_frames_to_timecode(count, rate, drop ? 1 : 0, label, sizeof label));
    return label;
}

} // namespace zavc
