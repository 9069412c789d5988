// SPDX-License-Identifier: Apache-2.0
// The reference host's log sink: line layout, levels, formatting, files and paths, threads, shutdown.
#include "HostFixture.h"
#include "HostSinkFixture.h"
#include "QRXHost.h"
#include "TempTree.h"
#include "platform/ZAVFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zavtest::u16;
using zavtest::u32;
using zavtest::u8;

using zavtest::readFile;

std::int32_t logUTF16(IQRXLogger* sink, _qrxDebugLevel level, const unsigned short* module,
                      const unsigned short* format, ...) {
    va_list args;
    va_start(args, format);
    const std::int32_t result = sink->LogVUTF16(level, module, format, args);
    va_end(args);
    return result;
}
std::int32_t logUTF32(IQRXLogger* sink, _qrxDebugLevel level, const std::uint32_t* module,
                      const std::uint32_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::int32_t result = sink->LogVUTF32(level, module, format, args);
    va_end(args);
    return result;
}

/// The lines of `text` without their line feeds.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start) + "<no line feed>");
    }
    return lines;
}

/// What follows the time stamp of a line: "[level] module: message".
std::string afterTime(const std::string& line) {
    static const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )");
    std::smatch match;
    if (!std::regex_search(line, match, stamp)) {
        return "<no time stamp> " + line;
    }
    return match.suffix();
}

/// The sink's own file is sink.log in the test's directory.
class HostLogSinkTest : public zavtest::HostSinkTest {
protected:
    void SetUp() override {
        HostSinkTest::SetUp();
        _path = _directory + "/sink.log";
    }

    /// The lines of the log file, each without its time stamp.
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        for (const std::string& line : linesOf(readFile(_path))) {
            found.push_back(afterTime(line));
        }
        return found;
    }

    std::string _path;
};

TEST_F(HostLogSinkTest, LineIsLocalTimeLevelModuleAndMessage) {
    ASSERT_EQ(setLogFile(_path), 0);
    EXPECT_EQ(_sink->Log(kDebugLevelInfo, u8("ZAVUtilLib"), u8("ZAVUtilLib initialized")), 0);
    const std::vector<std::string> lines = linesOf(readFile(_path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\d{4}-[01]\d-[0-3]\d [0-2]\d:[0-5]\d:[0-6]\d\.\d{3} )"
                                              R"(\[16\] ZAVUtilLib: ZAVUtilLib initialized)")))
        << lines[0];
}

TEST_F(HostLogSinkTest, ControlCharactersInsideAMessageAreEscapesSoOneCallIsOneLine) {
    ASSERT_EQ(setLogFile(_path), 0);
    const struct {
        const char* format;
        const char* argument;
        const char* written;
    } cases[] = {
        {"%s", "forged\n2027-01-03 00:00:00.000 [1] ZAVUtilLib: line", "forged\\n2027-01-03 00:00:00.000 [1] ZAVUtilLib: line"},
        {"a\r\nb\tc", "", "a\\r\\nb\\tc"},
        {"%s", "bell\x07 esc\x1B[0m del\x7F", "bell\\x07 esc\\x1B[0m del\\x7F"},
        {"%s", "c1\xC2\x85 nbsp\xC2\xA0", "c1\\u0085 nbsp\xC2\xA0"},
        {"%s", "ls\xE2\x80\xA8ps\xE2\x80\xA9 dash\xE2\x80\x94", "ls\\u2028ps\\u2029 dash\xE2\x80\x94"},
        {"trailing%s", "\n\r\n", "trailing"}, // line ends at the end are dropped, as before
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8(c.format), u8(c.argument)), 0) << c.written;
        expected.push_back(std::string("[16] m: ") + c.written);
    }
    // The module name too, in every width of format.
    EXPECT_EQ(_sink->Log(kDebugLevelInfo, u8("mo\ndule"), u8("x")), 0);
    expected.push_back("[16] mo\\ndule: x");
    EXPECT_EQ(logUTF16(_sink, kDebugLevelInfo, u16(u"m").data(), u16(u"u16\nline").data()), 0);
    expected.push_back("[16] m: u16\\nline");
    EXPECT_EQ(logUTF32(_sink, kDebugLevelInfo, u32(U"m").data(), u32(U"u32\u2028line").data()), 0);
    expected.push_back("[16] m: u32\\u2028line");
    EXPECT_EQ(messages(), expected);
}

TEST_F(HostLogSinkTest, LogModesOfTheFactoryDecideWhatAFileThatCannotBeOpenedDoes) {
    const std::string missing = _directory + "/no/such/sink.log";
    const struct {
        std::uint32_t mode;
        std::int32_t result;
        bool opened; ///< a file that can be opened is opened
    } cases[] = {
        {kQRXLogFileRequired, QRX_E_FAIL, true},
        {kQRXLogFileOptional, 0, true},
        {kQRXLogFileOff, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        IQRXComponentFactory* factory = nullptr;
        ASSERT_EQ(QRXCreateComponentFactoryWithLogMode(c.mode, &factory), 0);
        IQRXLogger* sink = nullptr;
        ASSERT_EQ(factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&sink)), 0);
        EXPECT_EQ(zavtest::codeName(setLogFile(sink, missing)), zavtest::codeName(c.result));
        EXPECT_EQ(std::string(QRXLogFileFailure()).empty(), c.mode == kQRXLogFileOff);
        EXPECT_EQ(sink->Log(kDebugLevelInfo, u8("m"), u8("dropped")), 1);
        const std::string file = _directory + "/mode" + std::to_string(c.mode) + ".log";
        EXPECT_EQ(setLogFile(sink, file), 0);
        EXPECT_EQ(sink->Log(kDebugLevelInfo, u8("m"), u8("kept")), c.opened ? 0 : 1);
        EXPECT_EQ(readFile(file).empty(), !c.opened);
        EXPECT_EQ(std::string(QRXLogFileOpened()).empty(), !c.opened);
        sink->Shutdown();
        sink->Release();
        factory->Release();
    }
    IQRXComponentFactory* none = nullptr;
    EXPECT_EQ(QRXCreateComponentFactoryWithLogMode(3, &none), QRX_E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST_F(HostLogSinkTest, ALongLivedThreadsLineAfterASecondBoundaryCarriesThatSecond) {
    // The thread keeps the text of the last second it stamped: a line in the next second must not reuse it.
    ASSERT_EQ(setLogFile(_path), 0);
    // The precise clock: std::time may read a coarse one that lags the sink's by a few milliseconds, so
    // that a boundary it shows can come after the first line was stamped in the next second already.
    const auto now = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("first")), 0);
    const std::time_t first = now();
    while (now() == first) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past any lag of a coarse clock
    const std::time_t before = now();
    ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("second")), 0);
    const std::time_t after = now();
    const std::vector<std::string> lines = linesOf(readFile(_path));
    ASSERT_EQ(lines.size(), 2u);
    // The seconds field, which no time zone moves.
    const int stamped = std::stoi(lines[1].substr(17, 2));
    const int earliest = static_cast<int>(before % 60);
    const int latest = static_cast<int>(after % 60);
    EXPECT_TRUE(stamped == earliest || stamped == latest) << lines[1] << " between " << earliest << " and " << latest;
    EXPECT_NE(lines[0].substr(0, 19), lines[1].substr(0, 19));
}

TEST_F(HostLogSinkTest, MessageIsWrittenAtOrBelowTheSinkLevel) {
    ASSERT_EQ(setLogFile(_path), 0);
    EXPECT_EQ(_sink->GetLogLevel(), 16u);
    EXPECT_EQ(_sink->SetLogLevel(2), 0);
    EXPECT_EQ(_sink->GetLogLevel(), 2u);
    _sink->Log(kDebugLevelError, u8("m"), u8("one"));
    _sink->Log(kDebugLevelWarning, u8("m"), u8("two"));
    EXPECT_EQ(_sink->Log(static_cast<_qrxDebugLevel>(3), u8("m"), u8("three")), 1);
    _sink->Log(kDebugLevelInfo, u8("m"), u8("sixteen"));
    EXPECT_EQ(_sink->SetLogLevel(0), 0);
    _sink->Log(kDebugLevelError, u8("m"), u8("off"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[1] m: one", "[2] m: two"}));
}

TEST_F(HostLogSinkTest, FormatsTheConversionsOfAUTF8Format) {
    ASSERT_EQ(setLogFile(_path), 0);
    int stored = 77;
    const std::vector<unsigned short> wide = u16(u"w\u00F6rld");
    const std::vector<unsigned short> path = u16(u"C:\\dir");
    const std::vector<unsigned short> lone = {0x41, 0xD800, 0x42, 0};
    const struct {
        const char* expected;
        std::function<void(IQRXLogger*)> write;
    } cases[] = {
        {"-5|7|4000000000",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%d|%i|%u"), -5, 7, 4000000000u); }},
        {"   42|42   |00042|+42| 42|-0042",
         [](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%5d|%-5d|%05d|%+d|% d|%05d"), 42, 42, 42, 42, 42, -42);
         }},
        {"ff FF 0xff 0XFF 0 10 010",
         [](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%x %X %#x %#X %#x %o %#o"), 255u, 255u, 255u, 255u, 0u, 8u,
                    8u);
         }},
        {"007|| 0042",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%.3d|%.0d|%5.4d"), 7, 0, 42); }},
        {"4464 1 -9 1099511627776 -2147483648",
         [](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%hd %hhu %ld %lld %d"), 70000, 257, -9L, 1LL << 40,
                    static_cast<int>(0x80000000u));
         }},
        {"A\xC3\xA9  |  x",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%c%c%-2c|%3c"), 'A', 0xE9, ' ', 'x'); }},
        {"na\xC3\xAFve|w\xC3\xB6rld",
         [&](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%s|%S"), u8("na\xC3\xAFve"), wide.data());
         }},
        {"The directory C:\\dir does not exist, file.cpp(42)",
         [&](IQRXLogger* s) {
             s->Log(kDebugLevelWarning, u8("m"), u8("The directory %S does not exist, %s(%d)"), path.data(),
                    u8("file.cpp"), 42);
         }},
        {"       abc|ab    |xy|w\xC3\xB6",
         [&](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%10s|%-6s|%.2s|%.2S"), u8("abc"), u8("ab"), u8("xyz"),
                    wide.data());
         }},
        {"   9|ab",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%*d|%.*s"), 4, 9, 2, u8("abcd")); }},
        {"(null) (null) (null)",
         [](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%s %S %ls"), static_cast<const unsigned char*>(nullptr),
                    static_cast<const unsigned short*>(nullptr), static_cast<const unsigned short*>(nullptr));
         }},
        {"a b",
         [&](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%hs %ls"), u8("a"), u16(u"b").data()); }},
        {"100% done", [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("100%% done")); }},
        {"a%nb%n5",
         [&](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("a%nb%n%d"), &stored, &stored, 5); }},
        {"%q %-5y", [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%q %-5y")); }},
        {"0x1234",
         [](IQRXLogger* s) {
             s->Log(kDebugLevelInfo, u8("m"), u8("%p"),
                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234)));
         }},
        {"A\xEF\xBF\xBD"
         "B|\xEF\xBF\xBD",
         [&](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%S|\xFF"), lone.data()); }},
        {"ends in a percent sign %",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("ends in a percent sign %")); }},
        {"trailing line feed",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("trailing line feed\r\n")); }},
        // A plain %d at the edges of its sign and range.
        {"-1|0|-2147483648|2147483647",
         [](IQRXLogger* s) { s->Log(kDebugLevelInfo, u8("m"), u8("%d|%d|%d|%d"), -1, 0, INT_MIN, INT_MAX); }},
    };
    for (const auto& c : cases) {
        c.write(_sink);
    }
    const std::vector<std::string> written = messages();
    ASSERT_EQ(written.size(), sizeof cases / sizeof cases[0]);
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(cases[i].expected);
        EXPECT_EQ(written[i], std::string("[") + (i == 7 ? "2" : "16") + "] m: " + cases[i].expected);
    }
    EXPECT_EQ(stored, 77); // %n wrote nothing
}

TEST_F(HostLogSinkTest, FormatsUTF16AndUTF32FormatsWithTheirOwnTextWidth) {
    ASSERT_EQ(setLogFile(_path), 0);
    const std::vector<unsigned short> module16 = u16(u"C\u00F6dec");
    const std::vector<std::uint32_t> module32 = u32(U"C\u00F6dec\U0001F3AC");
    logUTF16(_sink, kDebugLevelInfo, module16.data(), u16(u"%s/%S/%hs/%ls/%d/%c").data(),
             u16(u"w\u00EFde").data(), u8("narrow"), u8("h"), u16(u"l").data(), 3, 0x263A);
    logUTF32(_sink, kDebugLevelInfo, module32.data(), u32(U"%s/%S/%ls/%5.1s|\U0001F3AC").data(),
             u32(U"\U0001F3ACfilm").data(), u8("narrow"), u16(u"l").data(), u32(U"xyz").data());
    logUTF16(_sink, kDebugLevelInfo, nullptr, u16(u"%s").data(), static_cast<const unsigned short*>(nullptr));
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[16] C\xC3\xB6"
                              "dec: w\xC3\xAF"
                              "de/narrow/h/l/3/\xE2\x98\xBA",
                              "[16] C\xC3\xB6"
                              "dec\xF0\x9F\x8E\xAC: \xF0\x9F\x8E\xAC"
                              "film/narrow/l/    x|\xF0\x9F\x8E\xAC",
                              "[16] (null): (null)",
                          }));
}

TEST_F(HostLogSinkTest, SetLogFileAppendsToTheFileAndCreatesIt) {
    {
        std::FILE* existing = std::fopen(_path.c_str(), "wb");
        ASSERT_NE(existing, nullptr);
        std::fputs("earlier line\n", existing);
        std::fclose(existing);
    }
    ASSERT_EQ(setLogFile(_path), 0);
    _sink->Log(kDebugLevelInfo, u8("m"), u8("later"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"<no time stamp> earlier line", "[16] m: later"}));

    const std::string created = _directory + "/created.log";
    ASSERT_EQ(setLogFile(created), 0);
    _sink->Log(kDebugLevelInfo, u8("m"), u8("new file"));
    const std::vector<std::string> lines = linesOf(readFile(created));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(afterTime(lines[0]), "[16] m: new file");
    EXPECT_EQ(messages().size(), 2u); // the first file no longer receives messages
}

TEST_F(HostLogSinkTest, SetLogFileReadsThePathInTheFormItsStringHolds) {
    // The path is read in the form its string holds, each form's units decoded as that form: a name of
    // characters beyond the 16-bit range (two units in UTF-16, one in UTF-32, four bytes in UTF-8).
    std::string name;
    for (int i = 0; i < 40; ++i) {
        name += "\xF0\x9F\x8E\xAC";
    }
    // Named relative to the current directory, the path is nearly all such characters: four UTF-8 bytes for
    // most UTF-32 units, the most a unit can take, so that too little room for its UTF-8 shows.
    struct InDirectory {
        explicit InDirectory(const std::string& directory) { std::filesystem::current_path(directory); }
        ~InDirectory() { std::filesystem::current_path(before); }
        std::filesystem::path before = std::filesystem::current_path();
    } inTestDirectory(_directory);
    const struct {
        const char* what;
        _qrxUnicodeType form;
    } forms[] = {{"UTF-8", kUnicodeTypeUTF8}, {"UTF-16", kUnicodeTypeUTF16}, {"UTF-32", kUnicodeTypeUTF32}};
    for (const auto& row : forms) {
        SCOPED_TRACE(row.what);
        const std::string path = _directory + "/" + row.what + name + ".log";
        IQRXString* string = makeString(std::string(row.what) + name + ".log");
        ASSERT_EQ(string->ConvertTo(row.form), 0);
        EXPECT_EQ(_sink->SetLogFile(string), 0);
        string->Release();
        _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), row.what);
        const std::vector<std::string> lines = linesOf(readFile(path));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(afterTime(lines[0]), std::string("[16] m: ") + row.what);
    }
}

TEST_F(HostLogSinkTest, WindowsFormPathsOpenWhereTheyPoint) {
    // The library writes "<directory>\ZAVLogger<date>.log": the backslash separates on every build.
    ASSERT_EQ(setLogFile(_directory + "\\sink.log"), 0);
    _sink->Log(kDebugLevelInfo, u8("m"), u8("backslash"));

    // Z: is the root of the file system (natively unless ZAV_DRIVE_Z says otherwise, and under wine).
    ASSERT_FALSE(_directory.empty());
    if (_directory[0] == '/') {
        std::string drivePath = "Z:" + _directory + "/sink.log";
        for (char& c : drivePath) {
            c = c == '/' ? '\\' : c;
        }
        ASSERT_EQ(setLogFile(drivePath), 0) << drivePath;
        _sink->Log(kDebugLevelInfo, u8("m"), u8("drive"));
    }
    const std::vector<std::string> written = messages();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0], "[16] m: backslash");
    if (_directory[0] == '/') {
        EXPECT_EQ(written, (std::vector<std::string>{"[16] m: backslash", "[16] m: drive"}));
    }
}

TEST_F(HostLogSinkTest, DriveLettersMapThroughTheEnvironmentNatively) {
    // Natively drive Y: is the directory named by ZAV_DRIVE_Y; on Windows (and under wine) the variable
    // means nothing and there is no drive Y:.
    const bool mapped = UTIL::fs::currentSystem() == UTIL::fs::System::Posix;
    const zavtest::ScopedEnvironment drive("ZAV_DRIVE_Y", (_directory + "/").c_str());
    const struct {
        const char* path;
        bool opens;
    } cases[] = {
        {"Y:\\sink.log", mapped},
        {"y:\\sink.log", mapped},
        {"Y:sink.log", mapped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::int32_t result = setLogFile(c.path);
        EXPECT_EQ(result >= 0, c.opens) << zavtest::codeName(result);
        _sink->Log(kDebugLevelInfo, u8("m"), u8("%s"), u8(c.path));
    }
    const std::vector<std::string> expected = {"[16] m: Y:\\sink.log", "[16] m: y:\\sink.log",
                                               "[16] m: Y:sink.log"};
    EXPECT_EQ(messages(), mapped ? expected : std::vector<std::string>{});

    const zavtest::ScopedEnvironment relative("ZAV_DRIVE_Y", "relative/directory");
    EXPECT_LT(setLogFile("Y:\\sink.log"), 0);
}

TEST_F(HostLogSinkTest, FileThatCannotBeOpenedIsAFailure) {
    ASSERT_EQ(setLogFile(_path), 0);
    const std::string paths[] = {
        _directory + "/missing/sink.log", // a directory that does not exist
        _directory,                       // a directory, not a file
        "Q:\\unmapped\\sink.log",         // no drive Q: (natively ZAV_DRIVE_Q is unset)
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_LT(setLogFile(path), 0);
    }
    EXPECT_EQ(setLogFile(""), QRX_E_INVALIDARG);
    EXPECT_EQ(_sink->SetLogFile(nullptr), QRX_E_POINTER);
    // The file opened before stays in use.
    _sink->Log(kDebugLevelInfo, u8("m"), u8("still here"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"[16] m: still here"}));
}

TEST_F(HostLogSinkTest, WithoutAFileOrAfterShutdownNothingIsWritten) {
    EXPECT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("no file yet")), 1);
    ASSERT_EQ(setLogFile(_path), 0);
    _sink->Log(kDebugLevelInfo, u8("m"), u8("before"));
    EXPECT_EQ(_sink->Shutdown(), 0);
    EXPECT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("after")), 1);
    EXPECT_LT(setLogFile(_path), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"[16] m: before"}));
}

TEST_F(HostLogSinkTest, LinesOfManyThreadsAndTwoSinksArriveWhole) {
    IQRXLogger* second = nullptr;
    ASSERT_EQ(
        _factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&second)), 0);
    ASSERT_EQ(setLogFile(_path), 0);
    ASSERT_EQ(setLogFile(second, _path), 0);

    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string padding(300, 'x'); // long lines make a torn write visible
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            IQRXLogger* sink = t % 2 == 0 ? _sink : second;
            for (int i = 0; i < kLines; ++i) {
                sink->Log(kDebugLevelInfo, u8("thread"), u8("%d %d %s"), t, i, u8(padding.c_str()));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    second->Shutdown();
    second->Release();

    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kLines, 0));
    const std::regex shape(R"(\[16\] thread: (\d+) (\d+) x{300})");
    for (const std::string& message : messages()) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(message, match, shape)) << message;
        ++seen[static_cast<std::size_t>(std::stoi(match[1]))][static_cast<std::size_t>(std::stoi(match[2]))];
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            ASSERT_EQ(seen[t][i], 1) << "thread " << t << " line " << i;
        }
    }
}

} // namespace
