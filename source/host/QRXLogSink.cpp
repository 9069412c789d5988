// The reference host's log sink: one line per message, handed to the system before its call returns; lines
// that wait while a write is in progress go out together in the next write.
#include "QRXLogSink.h"
#include "QRXFormat.h"
#include "QRXObject.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qrx {

LogFile::LogFile(LogFile&& other) noexcept
    : _handle(std::exchange(other._handle, kClosed)), _endsInLineEnd(std::exchange(other._endsInLineEnd, true)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, kClosed);
        _endsInLineEnd = std::exchange(other._endsInLineEnd, true);
    }
    return *this;
}

LogFile::~LogFile() {
    close();
}

namespace {

/// Why the last SetLogFile of this thread failed; empty after a success.
thread_local std::string gLogFileFailure;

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

/// Waits a moment inside a spin.
inline void pause() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

/// The lock of the sink's short critical sections (a line joins a batch, a batch is taken or ends). It spins,
/// then yields, and never sleeps in the kernel: a lock taken over while a batch ends costs a few hundred
/// nanoseconds, where a sleeping lock would cost a wake-up of the thread for every line. BasicLockable.
class SpinLock {
public:
    void lock() {
        int round = 0;
        while (_held.exchange(true, std::memory_order_acquire)) {
            while (_held.load(std::memory_order_relaxed)) {
                if (round < kSpinRounds) {
                    pause();
                    ++round;
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    void unlock() { _held.store(false, std::memory_order_release); }

private:
    static constexpr int kSpinRounds = 16;
    std::atomic<bool> _held{false};
};

class LogSink final : public RefCounted<IQRXLogger> {
public:
    LogSink() : RefCounted(kLoggerIID) {}

    std::int32_t QRX_CALL SetLogFile(IQRXString* path) override {
        gLogFileFailure.clear();
        if (path == nullptr) {
            gLogFileFailure = "no path";
            return QRX_E_POINTER;
        }
        std::string name;
        if (!stringText(path, &name)) {
            gLogFileFailure = "the path object holds no text";
            return QRX_E_INVALIDARG;
        }
        try {
            LogFile file;
            const std::int32_t result = LogFile::open(name, &file, &gLogFileFailure);
            if (result < 0) {
                return result; // the file in use, if any, stays in use
            }
            auto shared = std::make_shared<LogFile>(std::move(file));
            std::lock_guard<SpinLock> guard(_lock);
            if (_shutDown) {
                gLogFileFailure = name + ": the sink is shut down";
                return QRX_E_FAIL;
            }
            // Lines that took the file in use still go there, in the write in progress or in the batch that
            // waits for it; the file closes after them.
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
            std::lock_guard<SpinLock> guard(_lock);
            _shutDown = true;
            file.swap(_file);
        }
        // Closed here unless lines are being written to it or wait for that write: then after them.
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
    /// A call whose line waits in a batch; lives on its caller's stack until the batch is written.
    struct Waiter {
        std::size_t end = 0; ///< the offset just past its line in the batch's bytes
        /// kWaiting until the batch's write has completed, then kWritten or kFailed; set under the lock.
        std::atomic<int> state{kWaiting};
    };
    static constexpr int kWaiting = 0;
    static constexpr int kWritten = 1;
    static constexpr int kFailed = 2;

    /// Lines that go out in one write, in the order their calls took the file, to the file they took.
    struct Batch {
        std::string bytes;
        std::vector<Waiter*> waiters;
        std::shared_ptr<LogFile> file;
    };

    /// 0 when the line was written, 1 when the message was filtered out or there is no file, QRX_E_FAIL
    /// when the write failed.
    template <class Unit>
    std::int32_t write(_qrxDebugLevel level, const Unit* module, const Unit* format, va_list args) {
        const std::uint32_t threshold = _level.load(std::memory_order_relaxed);
        if (threshold == 0 || static_cast<std::uint32_t>(level) > threshold) {
            return 1;
        }
        try {
            // Each thread builds its lines in a buffer of its own, kept from line to line; the lock is
            // taken only once the line is ready.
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
            const std::int32_t result = commit(line);
            if (line.capacity() > kLargestKeptRoom) {
                std::string().swap(line); // a very long line does not keep its room for the thread's life
            }
            return result;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    /// Writes `line` to the file in use, returning once the write that holds it has completed. While no
    /// write is in progress the line is written at once from the caller's buffer; otherwise it joins the
    /// batch that waits for that write, and the call that started the batch writes it for all.
    std::int32_t commit(const std::string& line) {
        std::unique_lock<SpinLock> hold(_lock);
        for (;;) {
            if (!_file) {
                return 1;
            }
            if (_pending.waiters.empty() || _pending.file == _file) {
                break;
            }
            // The waiting batch is for a file switched away from: this line waits for the next batch.
            const std::size_t batches = _batches.load(std::memory_order_relaxed);
            waitUntil(hold, [&] { return _batches.load() != batches; });
        }
        if (!_writing.load(std::memory_order_relaxed) && _pending.waiters.empty()) {
            _writing.store(true, std::memory_order_relaxed);
            _inFlight.file = _file;
            hold.unlock();
            const bool written = _inFlight.file->append(line.data(), line.size()) == line.size();
            hold.lock();
            std::shared_ptr<LogFile> done = std::move(_inFlight.file); // closed after the lock, if the last
            finishWrite(hold);
            return written ? 0 : QRX_E_FAIL;
        }
        // Room first: a failure to grow leaves the batch as it was, and the line is not taken.
        _pending.waiters.reserve(_pending.waiters.size() + 1);
        _pending.bytes += line;
        Waiter me;
        me.end = _pending.bytes.size();
        const bool leads = _pending.waiters.empty();
        if (leads) {
            _pending.file = _file;
        }
        _pending.waiters.push_back(&me);
        if (!leads) {
            waitUntil(hold, [&me] { return me.state.load() != kWaiting; });
            return me.state.load(std::memory_order_relaxed) == kWritten ? 0 : QRX_E_FAIL;
        }
        waitUntil(hold, [this] { return !_writing.load(); });
        _writing.store(true, std::memory_order_relaxed);
        std::swap(_pending, _inFlight);
        _batches.store(_batches.load(std::memory_order_relaxed) + 1);
        hold.unlock();
        wakeSleepers(); // the batch is taken: lines for a new file may start the next one
        const std::size_t written = _inFlight.file->append(_inFlight.bytes.data(), _inFlight.bytes.size());
        hold.lock();
        const int mine = me.end <= written ? kWritten : kFailed;
        for (Waiter* waiter : _inFlight.waiters) {
            // The waiter's call may return at once: it is not touched after this.
            waiter->state.store(waiter->end <= written ? kWritten : kFailed);
        }
        _inFlight.waiters.clear();
        _inFlight.bytes.clear();
        if (_inFlight.bytes.capacity() > kLargestKeptBatch) {
            std::string().swap(_inFlight.bytes);
        }
        std::shared_ptr<LogFile> done = std::move(_inFlight.file);
        finishWrite(hold);
        return mine == kWritten ? 0 : QRX_E_FAIL;
    }

    /// Ends the write in progress, wakes the calls that sleep for it, and unlocks.
    void finishWrite(std::unique_lock<SpinLock>& hold) {
        _writing.store(false);
        hold.unlock();
        wakeSleepers();
    }

    /// Wakes the waits that sleep, after a change that they may wait for.
    void wakeSleepers() {
        // The change was stored in sequential order, and so is a sleeper's count before its check in
        // waitUntil: either the sleeper sees the change, or this sees the sleeper.
        if (_sleepers.load() != 0) {
            { std::lock_guard<std::mutex> sleeping(_sleepLock); }
            _changed.notify_all();
        }
    }

    /// Returns with the lock held once `ready()` holds; `ready` reads atomics that change only under the
    /// lock. A wait lasts about one write: it yields without the lock, and sleeps only when the write takes
    /// long. (Spinning waits were slower: they slow the writing thread down where they share its core.)
    template <class Ready>
    void waitUntil(std::unique_lock<SpinLock>& hold, Ready ready) {
        while (!ready()) {
            hold.unlock();
            for (int round = 0; round < kYieldRounds && !ready(); ++round) {
                std::this_thread::yield();
            }
            if (!ready()) {
                std::unique_lock<std::mutex> sleeping(_sleepLock);
                _sleepers.fetch_add(1);
                while (!ready()) {
                    _changed.wait(sleeping);
                }
                _sleepers.fetch_sub(1);
            }
            hold.lock();
        }
    }

    /// Yields of a wait before it sleeps.
    static constexpr int kYieldRounds = 400;
    /// Room for most lines, so that a thread's buffer rarely grows.
    static constexpr std::size_t kLineRoom = 256;
    /// The most room a thread's line buffer keeps once its line is written.
    static constexpr std::size_t kLargestKeptRoom = 64 * 1024;
    /// The most room a batch's buffer keeps once it is written.
    static constexpr std::size_t kLargestKeptBatch = 1024 * 1024;

    SpinLock _lock; ///< guards everything below but the level and the sleeping waits
    std::shared_ptr<LogFile> _file;
    std::string _path;
    bool _shutDown = false;
    /// A write is in progress (one at a time); changed under the lock, read by waits without it.
    std::atomic<bool> _writing{false};
    Batch _pending;                   ///< the lines that wait for the write in progress
    Batch _inFlight;                  ///< the lines of the write in progress; its buffers are reused
    std::atomic<std::size_t> _batches{0}; ///< batches taken for writing so far; changed under the lock
    std::mutex _sleepLock;                 ///< the waits that sleep
    std::condition_variable _changed;      ///< a write ended or a batch was taken, for the waits that sleep
    std::atomic<unsigned> _sleepers{0};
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

const char* QRXLogFileFailure() {
    return qrx::gLogFileFailure.c_str();
}
