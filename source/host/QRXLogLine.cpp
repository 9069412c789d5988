// The text of a log line, built in the calling thread's buffer: the date and time to the second formatted
// once a second per thread, the rest appended as plain bytes.
#include "QRXLogLine.h"
#include "QRXFormat.h"
#include "QRXLogSink.h"

#include <cstring>
#include <string>

namespace qrx {
namespace {

/// Writes `value` in decimal with exactly `width` digits (the lowest ones) at `out`; returns the end.
char* putDigits(char* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

/// What each thread keeps from line to line: its line buffer, and the text of the last second it stamped.
struct ThreadState {
    std::string line; ///< room for the line being built: its size is the room, not the text
    LocalTimeCache clock;
    LocalTime stamped{}; ///< the second whose text `stamp` holds, milliseconds not used
    char stamp[32] = {};  ///< "2026-12-22 15:04:05."
    std::size_t stampLength = 0;
};

/// The calling thread's state; on ELF platforms in the initial thread-local block, which is reached
/// without a call (the host library is loaded with the program).
#if defined(__ELF__) && defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ThreadState gThreadState;

/// Starts `line` with "2026-12-22 15:04:05.123 [16] ": the date and time to the second are formatted once
/// a second per thread, the rest in a buffer, appended at once.
void appendPrefix(ThreadState& state, TextOut& line, std::uint32_t level) {
    const LocalTime now = currentLocalTime(state.clock);
    const LocalTime& last = state.stamped;
    if (state.stampLength == 0 || now.second != last.second || now.minute != last.minute ||
        now.hour != last.hour || now.day != last.day || now.month != last.month || now.year != last.year) {
        char* out = state.stamp;
        // A year beyond four digits keeps them all, as %04d does.
        const unsigned year = static_cast<unsigned>(now.year < 0 ? 0 : now.year);
        int yearDigits = 4;
        for (unsigned rest = year / 10000; rest != 0; rest /= 10) {
            ++yearDigits;
        }
        out = putDigits(out, year, yearDigits);
        *out++ = '-';
        out = putDigits(out, static_cast<unsigned>(now.month), 2);
        *out++ = '-';
        out = putDigits(out, static_cast<unsigned>(now.day), 2);
        *out++ = ' ';
        out = putDigits(out, static_cast<unsigned>(now.hour), 2);
        *out++ = ':';
        out = putDigits(out, static_cast<unsigned>(now.minute), 2);
        *out++ = ':';
        out = putDigits(out, static_cast<unsigned>(now.second), 2);
        *out++ = '.';
        state.stampLength = static_cast<std::size_t>(out - state.stamp);
        state.stamped = now;
    }
    char* prefix = line.room(64);
    std::memcpy(prefix, state.stamp, sizeof state.stamp); // all of it: a copy of fixed size needs no call
    char* out = putDigits(prefix + state.stampLength, static_cast<unsigned>(now.millisecond), 3);
    *out++ = ' ';
    *out++ = '[';
    int levelDigits = 1;
    for (std::uint32_t rest = level / 10; rest != 0; rest /= 10) {
        ++levelDigits;
    }
    out = putDigits(out, level, levelDigits);
    *out++ = ']';
    *out++ = ' ';
    line.advance(static_cast<std::size_t>(out - prefix));
}

/// Room for most lines, so that a thread's buffer rarely grows.
constexpr std::size_t kLineRoom = 256;
/// The most room a thread's line buffer keeps once its line is written.
constexpr std::size_t kLargestKeptRoom = 64 * 1024;

template <class Unit>
const char* build(std::uint32_t level, const Unit* module, const Unit* format, va_list args, std::size_t* pSize) {
    ThreadState& state = gThreadState;
    if (state.line.size() < kLineRoom) {
        state.line.resize(kLineRoom);
    }
    TextOut line(state.line);
    appendPrefix(state, line, level);
    appendUTF8Text(line, module);
    line.append(": ", 2);
    const std::size_t messageStart = line.size();
    appendMessage(line, format, args);
    while (line.size() > messageStart && (line.back() == '\n' || line.back() == '\r')) {
        line.popBack();
    }
    line.push('\n');
    *pSize = line.size();
    return line.data();
}

} // namespace

const char* buildLine(std::uint32_t level, const unsigned char* module, const unsigned char* format,
                      va_list args, std::size_t* pSize) {
    return build(level, module, format, args, pSize);
}
const char* buildLine(std::uint32_t level, const unsigned short* module, const unsigned short* format,
                      va_list args, std::size_t* pSize) {
    return build(level, module, format, args, pSize);
}
const char* buildLine(std::uint32_t level, const std::uint32_t* module, const std::uint32_t* format,
                      va_list args, std::size_t* pSize) {
    return build(level, module, format, args, pSize);
}

void trimLineRoom() {
    std::string& line = gThreadState.line;
    if (line.size() > kLargestKeptRoom) {
        std::string().swap(line);
    }
}

} // namespace qrx
