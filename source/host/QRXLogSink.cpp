// The reference host's log sink: one line per message, appended and handed to the system at once.
#include "QRXLogSink.h"
#include "QRXFormat.h"
#include "QRXObject.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace qrx {

LogFile::LogFile(LogFile&& other) noexcept : _handle(std::exchange(other._handle, kClosed)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, kClosed);
    }
    return *this;
}

LogFile::~LogFile() {
    close();
}

namespace {

/// The text of a host string object in UTF-8, read in the encoding it holds; false when it has none.
bool stringText(IQRXString* string, std::string* pText) {
    switch (string->GetUnicodeType()) {
    case kUnicodeTypeUTF8: {
        const unsigned char* text = nullptr;
        if (string->GetUTF8String(&text) < 0 || text == nullptr) {
            return false;
        }
        *pText = toUTF8(text);
        return true;
    }
    case kUnicodeTypeUTF16:
    case kUnicodeTypeWCHAR: {
        const unsigned short* text = nullptr;
        const std::int32_t result = string->GetUnicodeType() == kUnicodeTypeUTF16
                                        ? string->GetUTF16String(&text)
                                        : string->GetWCHARString(&text);
        if (result < 0 || text == nullptr) {
            return false;
        }
        *pText = toUTF8(text);
        return true;
    }
    case kUnicodeTypeUTF32: {
        const std::uint32_t* text = nullptr;
        if (string->GetUTF32String(&text) < 0 || text == nullptr) {
            return false;
        }
        *pText = toUTF8(text);
        return true;
    }
    }
    return false;
}

/// Writes `value` in decimal with exactly `width` digits (the lowest ones) at `out`; returns the end.
char* putDigits(char* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

/// Starts `line` with "2026-12-22 15:04:05.123 [16] ": written into a buffer, then appended at once.
void appendPrefix(std::string& line, std::uint32_t level) {
    const LocalTime now = currentLocalTime();
    char prefix[48];
    char* out = prefix;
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
    out = putDigits(out, static_cast<unsigned>(now.millisecond), 3);
    *out++ = ' ';
    *out++ = '[';
    int levelDigits = 1;
    for (std::uint32_t rest = level / 10; rest != 0; rest /= 10) {
        ++levelDigits;
    }
    out = putDigits(out, level, levelDigits);
    *out++ = ']';
    *out++ = ' ';
    line.append(prefix, static_cast<std::size_t>(out - prefix));
}

class LogSink final : public RefCounted<IQRXLogger> {
public:
    LogSink() : RefCounted(kLoggerIID) {}

    std::int32_t QRX_CALL SetLogFile(IQRXString* path) override {
        if (path == nullptr) {
            return QRX_E_POINTER;
        }
        std::string name;
        if (!stringText(path, &name)) {
            return QRX_E_INVALIDARG;
        }
        try {
            LogFile file;
            const std::int32_t result = LogFile::open(name, &file);
            if (result < 0) {
                return result; // the file in use, if any, stays in use
            }
            auto shared = std::make_shared<LogFile>(std::move(file));
            std::lock_guard<std::mutex> guard(_lock);
            if (_shutDown) {
                return QRX_E_FAIL;
            }
            // A line being written to the file in use still goes there; the file closes after it.
            _file.swap(shared);
            _path = std::move(name);
            return 0;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    std::int32_t QRX_CALL Shutdown() override {
        std::shared_ptr<LogFile> file;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _shutDown = true;
            file.swap(_file);
        }
        // Closed here unless a line is being written to it at this moment: then after that line.
        return 0;
    }

    std::int32_t QRX_CALL SetLogLevel(std::uint32_t level) override {
        _level.store(level, std::memory_order_relaxed);
        return 0;
    }

    std::uint32_t QRX_CALL GetLogLevel() override { return _level.load(std::memory_order_relaxed); }

    std::int32_t QRX_VARCALL Log(_qrxDebugLevel level, const unsigned char* module,
                                 const unsigned char* format, ...) override {
        va_list args;
        va_start(args, format);
        const std::int32_t result = LogV(level, module, format, args);
        va_end(args);
        return result;
    }

    std::int32_t QRX_CALL Reserved1() override { return QRX_E_NOTIMPL; }
    std::int32_t QRX_CALL Reserved2() override { return QRX_E_NOTIMPL; }

    std::int32_t QRX_CALL LogV(_qrxDebugLevel level, const unsigned char* module, const unsigned char* format,
                               va_list args) override {
        return write(level, module, format, args);
    }
    std::int32_t QRX_CALL LogVUTF16(_qrxDebugLevel level, const unsigned short* module,
                                    const unsigned short* format, va_list args) override {
        return write(level, module, format, args);
    }
    std::int32_t QRX_CALL LogVUTF32(_qrxDebugLevel level, const std::uint32_t* module,
                                    const std::uint32_t* format, va_list args) override {
        return write(level, module, format, args);
    }

private:
    /// 0 when the line was written, 1 when the message was filtered out or there is no file, QRX_E_FAIL
    /// when the write failed.
    template <class Unit>
    std::int32_t write(_qrxDebugLevel level, const Unit* module, const Unit* format, va_list args) {
        const std::uint32_t threshold = _level.load(std::memory_order_relaxed);
        if (threshold == 0 || static_cast<std::uint32_t>(level) > threshold) {
            return 1;
        }
        try {
            // The lock only hands out the file in use: the line is formatted and written without it, one
            // write per whole line, which the system appends at once.
            std::shared_ptr<LogFile> file;
            {
                std::lock_guard<std::mutex> guard(_lock);
                file = _file;
            }
            if (!file) {
                return 1;
            }
            // Each thread builds its lines in a buffer of its own, kept from line to line.
            thread_local std::string buffer;
            std::string& line = buffer;
            line.clear();
            line.reserve(kLineRoom);
            appendPrefix(line, level);
            appendUTF8Text(line, module);
            line += ": ";
            const std::size_t messageStart = line.size();
            appendMessage(line, format, args);
            // Line ends at the end of the message are dropped, so a message written with a trailing "\n"
            // still takes one line.
            while (line.size() > messageStart && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            line.push_back('\n');
            const bool written = file->append(line.data(), line.size());
            if (line.capacity() > kLargestKeptRoom) {
                std::string().swap(line); // a very long line does not keep its room for the thread's life
            }
            return written ? 0 : QRX_E_FAIL;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    /// Room for most lines, so that a thread's buffer rarely grows.
    static constexpr std::size_t kLineRoom = 256;
    /// The most room a thread's line buffer keeps once its line is written.
    static constexpr std::size_t kLargestKeptRoom = 64 * 1024;

    std::mutex _lock; ///< guards the file (not its use), its name and the shut-down state
    std::shared_ptr<LogFile> _file;
    std::string _path;
    bool _shutDown = false;
    std::atomic<std::uint32_t> _level{kDebugLevelInfo};
};

} // namespace

std::int32_t createLogSink(IQRXLogger** ppSink) {
    *ppSink = nullptr;
    auto* sink = new (std::nothrow) LogSink();
    if (sink == nullptr) {
        return QRX_E_OUTOFMEMORY;
    }
    *ppSink = sink;
    return 0;
}

} // namespace qrx
