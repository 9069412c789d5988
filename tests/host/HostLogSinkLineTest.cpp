// SPDX-License-Identifier: Apache-2.0
// The reference host's log sink building its lines: texts of every length around the word size, and lines
// written while the file is switched and the sink shut down.
#include "HostFixture.h"
#include "HostSinkFixture.h"
#include "QRXHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zavtest::u8;

using zavtest::readFile;

/// The message parts of the lines of `text`: what follows "] m: "; a line without its line feed is marked.
std::vector<std::string> messagesOf(const std::string& text) {
    std::vector<std::string> messages;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        const std::size_t at = line.find("] m: ");
        messages.push_back(at == std::string::npos ? "<no module> " + line : line.substr(at + 5));
        start = end + 1;
    }
    if (start < text.size()) {
        messages.push_back("<no line feed> " + text.substr(start));
    }
    return messages;
}

using HostLogSinkLineTest = zavtest::HostSinkTest;

TEST_F(HostLogSinkLineTest, TextsOfEveryLengthAroundTheWordSizeArriveWhole) {
    const std::string path = _directory + "/lines.log";
    ASSERT_EQ(setLogFile(path), 0);
    // One unit that is not plain ASCII text, placed at every position of texts of 0 to 19 units: as the
    // format's own text and as a %s argument.
    const struct {
        const char* inFormat;
        const char* inArgument;
        const char* written;
    } specials[] = {
        {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}, // a two-byte character
        {"\xFF", "\xFF", "\xEF\xBF\xBD"},     // a byte that starts nothing: U+FFFD
        {"%%", "%", "%"},                     // a percent sign
    };
    std::vector<std::string> expected;
    for (const auto& special : specials) {
        for (std::size_t length = 0; length < 20; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string before(at, 'a');
                const std::string after(length - at, 'b');
                const std::string format = before + special.inFormat + after;
                const std::string argument = before + special.inArgument + after;
                ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8(format.c_str())), 0);
                ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8("<%s>"), u8(argument.c_str())), 0);
                expected.push_back(before + special.written + after);
                expected.push_back("<" + before + special.written + after + ">");
            }
        }
        const std::string plain(static_cast<std::size_t>(17), 'c');
        ASSERT_EQ(_sink->Log(kDebugLevelInfo, u8("m"), u8((plain + "\r\n\n").c_str())), 0);
        expected.push_back(plain); // line ends at the end of a message are dropped
    }
    EXPECT_EQ(messagesOf(readFile(path)), expected);
}

TEST_F(HostLogSinkLineTest, LinesWrittenWhileTheFileIsSwitchedAndTheSinkShutDownArriveWhole) {
    const std::string first = _directory + "/first.log";
    const std::string second = _directory + "/second.log";
    ASSERT_EQ(setLogFile(first), 0);
    constexpr int kThreads = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    const std::string padding(200, 'x'); // long lines make a torn write visible
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                const std::int32_t result =
                    _sink->Log(kDebugLevelInfo, u8("m"), u8("line %s"), u8(padding.c_str()));
                (result == 0 ? written : result == 1 ? refused : failed).fetch_add(1);
            }
        });
    }
    // The file is switched each time a few more lines went in, so that both files take lines.
    for (int i = 0; i < 20; ++i) {
        while (written.load() < 5 * (i + 1)) {
            std::this_thread::yield();
        }
        EXPECT_EQ(setLogFile(i % 2 == 0 ? second : first), 0);
    }
    EXPECT_EQ(_sink->Shutdown(), 0);
    // Lines that had the file before the shut-down may still go in; none starts after it.
    const int afterShutdown = written.load();
    while (refused.load() == 0) {
        std::this_thread::yield(); // until a thread has met the shut-down sink
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed.load(), 0);
    EXPECT_LE(written.load(), afterShutdown + kThreads); // at most the line each thread had under way

    int lines = 0;
    for (const std::string& file : {first, second}) {
        for (const std::string& message : messagesOf(readFile(file))) {
            ASSERT_EQ(message, "line " + padding);
            ++lines;
        }
    }
    EXPECT_EQ(lines, written.load());
}

} // namespace
