// SPDX-License-Identifier: Apache-2.0
// Shared fixture of the volume suites: a started library whose log sink records each message, a real
// directory tree in the test's temporary directory, and small helpers for host strings.
#pragma once

#include "HostFixture.h"
#include "startup/ZAVGlobals.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
#include "platform/ZAVFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace zavvolume {

namespace stdfs = std::filesystem;
using Text16 = UTIL::fs::Text16;

/// One message that reached the recording sink, formatted.
struct LogEntry {
    std::uint32_t level = 0;
    std::string module;
    std::string text;
};

/// UTF-8 text of UTF-16 units (well-formed input; a lone surrogate becomes U+FFFD).
inline std::string utf8(const unsigned short* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        std::uint32_t c = *text;
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
inline std::string utf8(const Text16& text) {
    return utf8(text.c_str());
}

/// UTF-16 units of UTF-8 text (well-formed input).
inline Text16 utf16(const std::string& text) {
    Text16 out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::uint32_t c = lead;
        std::size_t extra = 0;
        if (lead >= 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        }
        for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += extra + 1;
        if (c >= 0x10000) {
            out.push_back(static_cast<unsigned short>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<unsigned short>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<unsigned short>(c));
        }
    }
    return out;
}

/// Records every message; formats the conversions that the library's messages use (%s, %d, %S, %%).
class RecordingSink : public IQRXLogger {
public:
    std::int32_t QRX_CALL QueryInterface(const QRXID&, void** ppObject) override {
        *ppObject = nullptr;
        return -1;
    }
    std::uint32_t QRX_CALL AddRef() override { return ++_refs; }
    std::uint32_t QRX_CALL Release() override { return --_refs; }
    std::int32_t QRX_CALL SetLogFile(IQRXString*) override { return 0; }
    std::int32_t QRX_CALL Shutdown() override { return 0; }
    std::int32_t QRX_CALL SetLogLevel(std::uint32_t level) override {
        _level = level;
        return 0;
    }
    std::uint32_t QRX_CALL GetLogLevel() override { return _level; }
    std::int32_t QRX_VARCALL Log(_qrxDebugLevel level, const unsigned char* module,
                                 const unsigned char* format, ...) override {
        va_list args;
        va_start(args, format);
        const std::int32_t result = LogV(level, module, format, args);
        va_end(args);
        return result;
    }
    std::int32_t QRX_CALL Reserved1() override { return -1; }
    std::int32_t QRX_CALL Reserved2() override { return -1; }
    std::int32_t QRX_CALL LogV(_qrxDebugLevel level, const unsigned char* module, const unsigned char* format,
                               va_list args) override {
        LogEntry entry;
        entry.level = level;
        entry.module = module != nullptr ? reinterpret_cast<const char*>(module) : "";
        for (const char* p = reinterpret_cast<const char*>(format); *p != 0; ++p) {
            if (*p != '%') {
                entry.text.push_back(*p);
                continue;
            }
            switch (*++p) {
            case 's':
                entry.text += va_arg(args, const char*);
                break;
            case 'd':
                entry.text += std::to_string(va_arg(args, int));
                break;
            case 'S':
                entry.text += utf8(va_arg(args, const unsigned short*));
                break;
            case '%':
                entry.text.push_back('%');
                break;
            default:
                entry.text += "<unsupported>";
                break;
            }
        }
        entries.push_back(entry);
        return 0;
    }
    std::int32_t QRX_CALL LogVUTF16(_qrxDebugLevel, const unsigned short*, const unsigned short*,
                                    va_list) override {
        entries.push_back({0, "", "<UTF-16 write>"});
        return 0;
    }
    std::int32_t QRX_CALL LogVUTF32(_qrxDebugLevel, const std::uint32_t*, const std::uint32_t*,
                                    va_list) override {
        entries.push_back({0, "", "<UTF-32 write>"});
        return 0;
    }

    std::vector<LogEntry> entries;

private:
    std::uint32_t _refs = 1;
    std::uint32_t _level = 16;
};

/// A new host string holding UTF-8 text (the caller's reference).
inline IQRXString* newString(const std::string& text) {
    IQRXString* string = nullptr;
    UTIL::ZAVString::CreateString(&string);
    string->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<std::uint32_t>(text.size()));
    return string;
}
/// A new host string holding UTF-16 text (the caller's reference).
inline IQRXString* newString(const Text16& text) {
    IQRXString* string = nullptr;
    UTIL::ZAVString::CreateString(&string);
    string->AssignUTF16(kUnicodeTypeUTF16, text.data(), static_cast<std::uint32_t>(text.size()));
    return string;
}

/// The UTF-8 text of a host string, or "<null>".
inline std::string textOf(IQRXString* string) {
    if (string == nullptr) {
        return "<null>";
    }
    const UTIL::ZAVString view(kUnicodeTypeUTF8, string);
    return reinterpret_cast<const char*>(view.GetUTF8String());
}

/// The text of a string handed out by the library, which the caller releases.
inline std::string take(IQRXString* string) {
    const std::string text = textOf(string);
    if (string != nullptr) {
        string->Release();
    }
    return text;
}

/// The number of references an object holds.
inline std::uint32_t refCount(IQRXString* string) {
    const std::uint32_t count = string->AddRef();
    string->Release();
    return count - 1;
}

/// Collects the failed assertions of the library while alive.
class AssertionRecorder {
public:
    AssertionRecorder() {
        conditions().clear();
        _previous = ZAVSetAssertHandler(&record);
    }
    ~AssertionRecorder() { ZAVSetAssertHandler(_previous); }
    static std::vector<std::string>& conditions() {
        static std::vector<std::string> list;
        return list;
    }

private:
    static void record(const char* condition, const char*, int) { conditions().push_back(condition); }
    ZAVAssertHandler _previous = nullptr;
};

/// How far the standard library's file clock is ahead of the system clock (whole seconds between epochs).
inline std::chrono::seconds fileClockOffset() {
    using namespace std::chrono;
    const auto fileNow = stdfs::file_time_type::clock::now();
    const auto systemNow = system_clock::now();
    return round<seconds>(fileNow.time_since_epoch() - systemNow.time_since_epoch());
}

/// Sets a file's last-write time to `seconds` since 1970 UTC through the standard library.
inline void setUnixTime(const stdfs::path& path, std::int64_t seconds) {
    using namespace std::chrono;
    stdfs::last_write_time(path, stdfs::file_time_type(duration_cast<stdfs::file_time_type::duration>(
                                     std::chrono::seconds(seconds) + fileClockOffset())));
}

/// The last-write time of a file or directory in whole seconds since 1970 UTC, read by the standard library.
inline std::int64_t unixTimeOf(const stdfs::path& path) {
    using namespace std::chrono;
    return floor<seconds>(stdfs::last_write_time(path).time_since_epoch() - fileClockOffset()).count();
}

/// A started library with a recording sink, and a fresh directory tree for each test. The tree's path in
/// the Windows form, as the volume sees it, is what the file-system layer reports as the current directory
/// inside it: the drive letter of the temporary directory (Z: natively and under wine, unless mapped) is
/// the one place where the platforms may differ.
class VolumeFixture : public zavtest::StartedLibrary {
protected:
    void SetUp() override {
        zavtest::StartedLibrary::SetUp();
        _previousLogger = gpLogger;
        gpLogger = &sink;
        _previousDir = stdfs::current_path();

        const char* base = std::getenv("ZAV_TEST_TMP");
        ASSERT_NE(base, nullptr) << "ZAV_TEST_TMP is set by ctest";
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        tree = stdfs::path(base) / (std::string(info->test_suite_name()) + "." + info->name());
        stdfs::remove_all(tree);
        stdfs::create_directories(tree);
        treeWin = windowsForm(tree);
        ASSERT_FALSE(treeWin.empty());
    }

    void TearDown() override {
        stdfs::current_path(_previousDir);
        std::error_code ignored;
        stdfs::remove_all(tree, ignored);
        gpLogger = _previousLogger;
        zavtest::StartedLibrary::TearDown();
    }

    /// The Windows form of a directory, as the file-system layer reports it when it is the current one.
    static Text16 windowsForm(const stdfs::path& directory) {
        const stdfs::path previous = stdfs::current_path();
        stdfs::current_path(directory);
        Text16 form;
        UTIL::fs::getCurrentDirectory(form);
        stdfs::current_path(previous);
        return form;
    }

    void makeDir(const std::string& relative) { stdfs::create_directories(tree / stdfs::u8path(relative)); }
    void makeFile(const std::string& relative, const std::string& content = "media") {
        std::ofstream(tree / stdfs::u8path(relative), std::ios::binary) << content;
    }

    /// The tree's Windows path with `relative` (backslashes) appended after one backslash.
    std::string win(const std::string& relative = "") const {
        return utf8(treeWin) + (relative.empty() ? "" : "\\" + relative);
    }

    /// The messages recorded so far, and forgetting them.
    std::vector<LogEntry> takeLog() {
        std::vector<LogEntry> entries;
        entries.swap(sink.entries);
        return entries;
    }

    /// Expects exactly one message since the last takeLog, at `level`, from "ZAVUtilLib", matching the
    /// regular expression `pattern`.
    void expectOneMessage(std::uint32_t level, const std::string& pattern) {
        const std::vector<LogEntry> entries = takeLog();
        ASSERT_EQ(entries.size(), 1u) << (entries.empty() ? std::string("no message") : entries[0].text);
        EXPECT_EQ(entries[0].level, level);
        EXPECT_EQ(entries[0].module, "ZAVUtilLib");
        EXPECT_TRUE(std::regex_match(entries[0].text, std::regex(pattern))) << entries[0].text;
    }
    /// Sends later messages to the started library's own sink, which writes the real log file.
    void useLogFile() { gpLogger = _previousLogger; }

    void expectNoMessage() {
        const std::vector<LogEntry> entries = takeLog();
        EXPECT_TRUE(entries.empty()) << entries[0].text;
    }

    /// A new volume on `root` (UTF-8 or UTF-16 text); the root string is released at once, also when the
    /// volume throws.
    template <class Text>
    static std::unique_ptr<UTIL::ZAVVolume> volumeOn(const Text& root) {
        IQRXString* rootString = newString(root);
        std::unique_ptr<UTIL::ZAVVolume> made;
        try {
            made = std::make_unique<UTIL::ZAVVolume>(rootString);
        } catch (...) {
            rootString->Release();
            throw;
        }
        rootString->Release();
        return made;
    }

    RecordingSink sink;
    stdfs::path tree;
    Text16 treeWin;

private:
    IQRXLogger* _previousLogger = nullptr;
    stdfs::path _previousDir;
};

/// A VolumeFixture whose suite works on one volume over the tree's "media" directory: the suite's SetUp makes
/// the tree, then calls openVolume; the volume is closed before the tree is removed.
class MediaVolumeFixture : public VolumeFixture {
protected:
    void TearDown() override {
        volume.reset();
        VolumeFixture::TearDown();
    }

    void openVolume() { volume = volumeOn(win("media")); }

    /// The volume's ChangeDir with `name` (UTF-8 or UTF-16 text).
    template <class Text>
    std::int32_t changeDir(const Text& name) {
        IQRXString* string = newString(name);
        const std::int32_t result = volume->ChangeDir(string);
        string->Release();
        return result;
    }

    std::unique_ptr<UTIL::ZAVVolume> volume;
};

/// A regular expression matching `text` literally.
inline std::string literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

/// The ", %s(%d)" tail of a message written from `file`.
inline std::string site(const std::string& file) {
    return ", " + literal(file) + R"(\(\d+\))";
}

} // namespace zavvolume
