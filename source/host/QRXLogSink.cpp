// The reference host's log sink: one line per message, appended and handed to the system at once.
#include "QRXLogSink.h"
#include "QRXFormat.h"
#include "QRXObject.h"

#include <atomic>
#include <cstdio>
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

/// "2026-12-22 15:04:05.123 [16] module: message" and a line feed. Line ends at the end of the message are
/// dropped, so a message written with a trailing "\n" still takes one line.
std::string makeLine(std::uint32_t level, const std::string& module, std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    const LocalTime now = currentLocalTime();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%u] ", now.year, now.month,
                  now.day, now.hour, now.minute, now.second, now.millisecond, static_cast<unsigned>(level));
    std::string line = prefix;
    line.reserve(line.size() + module.size() + message.size() + 3);
    line += module;
    line += ": ";
    line += message;
    line += '\n';
    return line;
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
            std::lock_guard<std::mutex> guard(_lock);
            if (_shutDown) {
                return QRX_E_FAIL;
            }
            _file = std::move(file);
            _path = std::move(name);
            return 0;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    std::int32_t QRX_CALL Shutdown() override {
        std::lock_guard<std::mutex> guard(_lock);
        _shutDown = true;
        _file.close();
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
            // Formatted outside the lock; only the write itself is serialised.
            const std::string line = makeLine(level, toUTF8(module), formatMessage(format, args));
            std::lock_guard<std::mutex> guard(_lock);
            if (!_file.isOpen()) {
                return 1;
            }
            return _file.append(line.data(), line.size()) ? 0 : QRX_E_FAIL;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    std::mutex _lock; ///< guards the file, its name and the shut-down state
    LogFile _file;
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
