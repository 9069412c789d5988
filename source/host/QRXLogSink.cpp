// SPDX-License-Identifier: Apache-2.0
// The reference host's log sink: one line per message, handed to the system before its call returns. One
// concern, the sink's calls and the group commit that carries their lines, kept in one unit with what a
// line's path calls (the file's opening is QRXLogSinkFile.cpp).
//
// Technique: group commit with a leader. Each call builds its line in a buffer of its own thread, then
// takes the sink's spin lock (_lock) for a few instructions. With no write in progress it writes its line
// at once from that buffer (writeAtOnce). Otherwise it adds a Waiter of its own stack, which points at its
// line, to the batch that waits (_pending, at most kMostLines lines) and waits for the write that will carry
// it: the first call of a batch leads it and, once the write before has ended, swaps it into _inFlight,
// gathers its lines and writes them in one append (writeBatches); the other calls only wait.
// One write is in progress at a time (_writing), so a line is in the file before its call returns and lines
// reach the file in the order their calls took the lock.
//
// Waits. Writes are numbered as they start (_started); write n, once complete, stores n in
// _completed[n % 2]. The waiting batch is always write _started + 1, so its calls wait on one word and the
// calls of the write in progress on the other. A wait spins on its word for one or two writes, then yields,
// and after kSpin (many writes) sleeps in the kernel (waitWhileEquals), after setting _sleeping[n % 2]
// under the lock so that the completion, shown under the same lock, wakes it (showCompleted). A leader that
// sleeps sets _pending->leaderAsleep: the thread whose write ends then writes that batch itself, so the file
// never idles for a thread to wake up; an awake caller of the batch may also take it once it has waited
// past its spin (a leader that lost its processor). Before taking a batch a call waits kGather: a caller of
// the write that just ended may come back with its next line meanwhile and write the batch with that line
// in it, one write where there would have been two.
//
// Invariants, the lock held:
// - _writing: at most one thread is writing, either a line at once (to _lineFile) or _inFlight; that
//   slot and the file's LogFile belong to that thread alone until its completion shows.
// - _pending is empty, or it has a leader and goes to _pending->file; it is written only after the write in
//   progress, and some thread always writes it: its leader, an awake caller, or the thread of the write
//   before when its leader sleeps.
// - A Waiter lives on its caller's stack and is touched by the writing thread only before the completion
//   that lets that call return.
// - Switching files never delays lines for the new file behind a file that stalls: while a write or batch
//   of a file switched away from is outstanding, lines for the file in use go aside (writeAside), one at a
//   time, each in a write of its own, and batches resume once those are written.
// - A file switched away from closes when the last line that took it has been written. Three slots hold
//   files (_pending, _inFlight, _lineFile), each keeping its file from write to write so that a count is
//   taken only when the file changes; letGoOfFilesSwitchedFrom, after every switch and at the end of every
//   write, takes the file from each idle slot whose file is no longer in use, so an idle slot holds no
//   file but the one in use. What it takes is closed once the spin lock is let go, never under it.
//
// Costs that shaped it (bench/README.md has the figures): the lock is a spin lock because a sleeping lock
// would wake a thread for nearly every line, and it is held for a few instructions only: nothing is copied,
// allocated or freed under it (a line joins a batch by one pointer; the writing thread gathers the batch's
// lines into room of its own, _gathered, once the lock is let go, and files let go of close after it). A
// line written at once, or alone in its batch, is not copied at all. The batch keeps its file's count from
// write to write, sparing a shared counter's round trip per batch. The file's lock kept through batches
// that follow one another saved three system calls a batch for no change in lines per second: not kept.
//
// Tests see the sink through QRXLogSinkProbe.h: its state under the lock, and a hold on its writes from a
// given number on (one relaxed load per write while none is set).
#include "QRXLogSink.h"
#include "QRXLogSinkProbe.h"
#include "QRXFormat.h"
#include "QRXLogLine.h"
#include "QRXObject.h"
#include "QRXSpinLock.h"
// The printf engine, the line's text and the platform's per-line calls are compiled with the sink: a line's
// work stays within this unit, its common conversions inline into the building of its text, and its write
// into the sink's. Measured (BM_Log, bench/README.md): the engine and the line's text as units of their own
// made 8 threads 50% slower (1,210 ns a line against 802, medians of 8 interleaved runs, ranges 1,128-1,260
// and 785-852 ns) and 1 thread no different (2,347 against 2,308 ns). (The engine and the line's text come
// first, before windows.h and its macros.)
#include "QRXFormat.inc"
#include "QRXLogLine.inc"
#if defined(_WIN32)
#include "Win32/QRXLogSinkWin32.inc"
#else
#include "Posix/QRXLogSinkPosix.inc"
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qrx {
namespace {

/// What the last SetLogFile of a thread says of its file.
struct FileTexts {
    std::string failure; ///< why it failed; empty after a success
    std::string opened;  ///< the file it opened; empty after a failure
};
#if defined(_WIN32)
zav::PerThread<FileTexts> gFileTexts; // see ZAVPerThread.h: no thread_local with a destructor there
FileTexts& fileTexts() {
    return gFileTexts.get();
}
#else
thread_local FileTexts gFileTexts;
FileTexts& fileTexts() {
    return gFileTexts;
}
#endif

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

class LogSink final : public RefCounted<IQRXLogger> {
public:
    explicit LogSink(std::uint32_t mode) : RefCounted(kLoggerIID), _mode(mode) {}

    std::int32_t QRX_CALL SetLogFile(IQRXString* path) override {
        FileTexts* texts = nullptr;
        try {
            texts = &fileTexts();
        } catch (...) {
            return QRX_E_OUTOFMEMORY;
        }
        std::string& failureText = texts->failure;
        std::string& openedText = texts->opened;
        failureText.clear();
        openedText.clear();
        if (path == nullptr) {
            failureText = "no path";
            return QRX_E_POINTER;
        }
        std::string name;
        if (!stringText(path, &name)) {
            failureText = "the path object holds no text";
            return QRX_E_INVALIDARG;
        }
        try {
            if (_mode == kQRXLogFileOff) {
                return 0; // no file: every line is dropped
            }
            LogFile file;
            const std::int32_t result = LogFile::open(name, &file, &failureText);
            if (result < 0) {
                // The file in use, if any, stays in use; an optional log goes on without one.
                return _mode == kQRXLogFileOptional ? 0 : result;
            }
            std::string opened = file.place();
            auto shared = std::make_shared<LogFile>(std::move(file));
            // What the lock lets go of (the file switched away from, when idle) closes once it is let go.
            Released released;
            bool shutDown = false;
            {
                std::lock_guard<SpinLock> guard(_lock);
                shutDown = _shutDown;
                if (!shutDown) {
                    // Lines that took the file in use still go there, in the write in progress or in the
                    // batch that waits for it; the file closes after them.
                    _file.swap(shared);
                    letGoOfFilesSwitchedFrom(released);
                }
            }
            if (shutDown) {
                failureText = name + ": the sink is shut down";
                return QRX_E_FAIL;
            }
            openedText = std::move(opened);
            return 0;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    std::int32_t QRX_CALL Shutdown() override {
        std::shared_ptr<LogFile> file;
        Released released;
        {
            std::lock_guard<SpinLock> guard(_lock);
            _shutDown = true;
            file.swap(_file);
            letGoOfFilesSwitchedFrom(released);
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
        const char* line = nullptr; ///< its line, in its caller's buffer
        std::size_t size = 0;
        /// The call's result when its line failed to reach the file, else 0; set by the writing thread, only
        /// when its write fell short, before the batch's completion shows (so a write that succeeds touches
        /// no waiter).
        std::int32_t failure = 0;
        /// The first line of its batch: the call that writes the batch once the write before it ends.
        bool leads = false;
        bool asleep = false; ///< the leading call sleeps in the kernel; under the lock
    };

    /// The most lines of one batch; a call that finds the batch full waits for the next.
    static constexpr std::uint32_t kMostLines = 64;

    /// Lines that go out in one write, in the order their calls took the file, to the file they took: its
    /// calls' waiters, each line still in its caller's buffer, so that joining a batch stores one pointer
    /// and copies nothing. The pointers are the sink's own memory, not the callers' stacks, which a write
    /// under the lock would take from the processors that spin on them.
    struct Batch {
        Waiter* waiters[kMostLines];
        std::uint32_t count = 0; ///< its lines
        bool empty() const { return count == 0; }
        /// The file its lines go to; kept from write to write while it is the file in use.
        std::shared_ptr<LogFile> file;
        bool leaderAsleep = false; ///< the call that leads it sleeps in the kernel
    };

    /// A word of its own cache line, read by spinning waits while the lock's line changes hands.
    struct alignas(64) Word {
        std::atomic<std::uint32_t> value{0};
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
            // Each thread builds its lines in a buffer of its own; the lock is taken only once the line is
            // ready.
            std::size_t size = 0;
            const char* line = buildLine(static_cast<std::uint32_t>(level), module, format, args, &size);
            const std::int32_t result = commit(line, size);
            trimLineRoom();
            return result;
        } catch (const std::bad_alloc&) {
            return QRX_E_OUTOFMEMORY;
        } catch (...) {
            return QRX_E_FAIL;
        }
    }

    /// Writes the `size` bytes of `line` to the file in use, returning once the write that holds it has
    /// completed. While no write is in progress the line is written at once from the caller's buffer;
    /// otherwise it joins the batch that waits for that write. When a write ends, the waiting batch is
    /// written by the call that leads it (its first line), or by another of its calls that is awake if the
    /// leader is slow to run, or, when the leader sleeps, by the thread that wrote the one before, so that
    /// the file never idles for a thread to wake up.
    ///
    /// Writes are numbered in the order they start (one at a time); write n, once complete, stores n in
    /// _completed[n % 2]. The waiting batch is always the next write, so the calls in it sleep on one word
    /// while the calls of the write in progress sleep on the other, and a completion wakes only its own.
    [[gnu::always_inline]] std::int32_t commit(const char* line, std::size_t size) {
        std::unique_lock<SpinLock> hold(_lock);
        if (_file && _writing == Writing::none && _pending->empty() && _asideWriters == 0) {
            return writeAtOnce(hold, line, size);
        }
        return commitQueued(hold, line, size);
    }

    /// Writes the line at once (the lock held, a file in use, no write in progress, no batch waiting);
    /// unlocks. Kept inline down to the system call, so that few returns follow the write: each costs a
    /// misprediction once the kernel has run.
    [[gnu::always_inline]] std::int32_t writeAtOnce(std::unique_lock<SpinLock>& hold, const char* line, std::size_t size) {
        _writing = Writing::line;
        const std::uint32_t number = ++_started;
        // The slot keeps its file from line to line: a count is taken only when the file changed.
        if (_lineFile != _file) {
            _lineFile = _file; // the slot held no other file (letGoOfFilesSwitchedFrom)
        }
        LogFile* file = _lineFile.get();
        hold.unlock();
        if (__builtin_expect(_holdFrom.load(std::memory_order_relaxed) != 0, 0)) {
            waitWhileHeld(number);
        }
        const bool written = file->append(line, size) == size;
        const std::int32_t result = written ? 0 : writeResult(file->lastError());
        if (!written) {
            noteWriteFailure(*file);
        }
        finishWrite(number);
        return result;
    }

    /// The rest of commit: the line waits for the write in progress, or for a batch of another file.
    [[gnu::noinline]] std::int32_t commitQueued(std::unique_lock<SpinLock>& hold, const char* line, std::size_t size) {
        for (;;) {
            if (!_file) {
                return 1;
            }
            if (_asideWriters != 0 || switchedFromWorkOutstanding()) {
                return writeAside(hold, line, size);
            }
            if (_writing == Writing::none && _pending->empty()) {
                return writeAtOnce(hold, line, size); // the batch of another file was written meanwhile
            }
            if (_pending->count < kMostLines) {
                break;
            }
            // The batch is full: this line goes in a later one, once this one is taken. Its write starts
            // when the write in progress ends, which this call waits for as the batch's calls do.
            if (_writing == Writing::none) {
                writeBatches(hold);
            } else {
                const std::uint32_t inProgress = _started;
                hold.unlock();
                waitForWrite(inProgress, nullptr);
            }
            hold.lock();
        }
        // The line stays in this thread's buffer, which lasts until the call returns: only the waiter is
        // stored here, and the writing thread gathers the lines once the lock is let go.
        Waiter me;
        me.line = line;
        me.size = size;
        if (_pending->empty()) {
            // The batch keeps its file from write to write: taking a count only when the file changed
            // spares a shared counter's round trip between processors for every batch.
            if (_pending->file != _file) {
                _pending->file = _file; // the slot held no other file (letGoOfFilesSwitchedFrom)
            }
            me.leads = true;
        }
        _pending->waiters[_pending->count++] = &me;
        const std::uint32_t number = _started + 1;
        if (_writing == Writing::none) {
            // The write before has ended and nobody has taken the batch yet: this thread writes it.
            writeBatches(hold);
        } else {
            hold.unlock();
            waitForWrite(number, &me);
        }
        return me.failure;
    }

    /// Whether the write in progress or the waiting batch is for a file switched away from (the lock held).
    /// Their lines may wait long (a file that stalls); a line for the file in use does not wait for them.
    bool switchedFromWorkOutstanding() const {
        const bool oldWrite = (_writing == Writing::line && _lineFile != _file) ||
                              (_writing == Writing::batch && _inFlight->file != _file);
        const bool oldBatch = !_pending->empty() && _pending->file != _file;
        return oldWrite || oldBatch;
    }

    /// Writes the line to the file in use beside the writes and batches of a file switched away from (the
    /// lock held; unlocks), one such line at a time, each in a write of its own. Lines go this way until
    /// the last of them is written; then the file in use takes writes and batches again.
    [[gnu::noinline]] std::int32_t writeAside(std::unique_lock<SpinLock>& hold, const char* line, std::size_t size) {
        std::shared_ptr<LogFile> file = _file; // kept open for this write whatever switches meanwhile
        ++_asideWriters;
        hold.unlock();
        std::int32_t result = 0;
        {
            std::lock_guard<std::mutex> aside(_asideLock);
            if (file->append(line, size) != size) {
                result = writeResult(file->lastError());
                noteWriteFailure(*file);
            }
        }
        hold.lock();
        --_asideWriters;
        hold.unlock();
        return result; // the file closes here if it was switched away from meanwhile
    }

    /// Writes the waiting batch (the lock held, no write in progress, the batch not empty) and then the
    /// ones that collect meanwhile, as long as none of their callers is awake to write them. Unlocks.
    void writeBatches(std::unique_lock<SpinLock>& hold) {
        for (;;) {
            _writing = Writing::batch;
            const std::uint32_t number = ++_started;
            std::swap(_pending, _inFlight);
            _pending->leaderAsleep = false;
            // Until the write's completion shows, _inFlight belongs to this thread alone; it holds the file.
            LogFile* file = _inFlight->file.get();
            hold.unlock();
            if (__builtin_expect(_holdFrom.load(std::memory_order_relaxed) != 0, 0)) {
                waitWhileHeld(number);
            }
            writeInFlight(*file);
            hold.lock();
            const bool wake = showCompleted(number);
            // The last write to a file switched away from: closed below, once the lock is let go.
            Released released;
            letGoOfFilesSwitchedFrom(released);
            const bool closing = released.any();
            const bool more = !_pending->empty() && _pending->leaderAsleep;
            if (!more || closing) {
                hold.unlock();
            }
            if (wake) {
                wakeWaiters(_completed[number % 2].value);
            }
            if (!more) {
                return;
            }
            if (closing) {
                released = Released();
                hold.lock();
                if (_writing != Writing::none || _pending->empty()) {
                    hold.unlock(); // taken meanwhile
                    return;
                }
            }
        }
    }

    /// Writes the lines of _inFlight to `file` (the lock not held; the batch is this thread's until its
    /// completion shows), gathered into one append; a line that did not reach the file fails its call. The
    /// callers' buffers last until then: each call waits for this write.
    void writeInFlight(LogFile& file) {
        Waiter* const* const waiters = _inFlight->waiters;
        const std::uint32_t count = _inFlight->count;
        _inFlight->count = 0; // the slot keeps its file
        Waiter* const first = waiters[0];
        if (count == 1) {
            // A batch of one line is written from its caller's buffer.
            if (file.append(first->line, first->size) != first->size) {
                first->failure = writeResult(file.lastError());
                noteWriteFailure(file);
            }
            return;
        }
        bool gathered = true;
        try {
            _gathered.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                _gathered.append(waiters[i]->line, waiters[i]->size);
            }
        } catch (const std::bad_alloc&) {
            gathered = false;
        }
        if (gathered) {
            const std::size_t written = file.append(_gathered.data(), _gathered.size());
            if (written < _gathered.size()) {
                const std::int32_t failure = writeResult(file.lastError());
                noteWriteFailure(file);
                std::size_t end = 0; // just past each line in the gathered bytes
                for (std::uint32_t i = 0; i < count; ++i) {
                    // The waiter's call may return once the completion shows: it is not touched after that.
                    end += waiters[i]->size;
                    if (end > written) {
                        waiters[i]->failure = failure;
                    }
                }
            }
        } else {
            // No room to gather them: line by line, none after the first that fails, so that the lines
            // that reach the file are still those before a failure.
            std::int32_t failure = 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                Waiter* waiter = waiters[i];
                if (failure == 0 && file.append(waiter->line, waiter->size) != waiter->size) {
                    failure = writeResult(file.lastError());
                    noteWriteFailure(file);
                }
                waiter->failure = failure;
            }
        }
        if (_gathered.capacity() > kLargestKeptBatch) {
            std::string().swap(_gathered);
        }
    }

    /// Ends write `number` (the lock held): shows its completion. Returns whether calls sleep for it.
    bool showCompleted(std::uint32_t number) {
        _completed[number % 2].value.store(number, std::memory_order_release);
        _writing = Writing::none;
        const bool wake = _sleeping[number % 2];
        _sleeping[number % 2] = false;
        return wake;
    }

    /// Files that the lock let go of, closed once it is let go: a close may take long.
    struct Released {
        std::shared_ptr<LogFile> files[3];
        bool any() const { return files[0] || files[1] || files[2]; }
    };

    /// The one way a file's use ends (the lock held): each slot that holds a file (the waiting batch, the
    /// batch written last, the line written at once) lets go of it once the slot is idle and the file is
    /// no longer the one in use. Called after every switch of the file and at the end of every write, so
    /// that an idle slot holds no file but the one in use, and a file switched away from closes as soon as
    /// the last line that took it is written.
    void letGoOfFilesSwitchedFrom(Released& released) {
        if (_pending->empty() && _pending->file != _file) {
            released.files[0] = std::move(_pending->file);
        }
        if (_writing != Writing::batch && _inFlight->file != _file) {
            released.files[1] = std::move(_inFlight->file);
        }
        if (_writing != Writing::line && _lineFile != _file) {
            released.files[2] = std::move(_lineFile);
        }
    }

    /// Ends write `number` of a line written at once, and wakes the calls that sleep for it.
    [[gnu::always_inline]] void finishWrite(std::uint32_t number) {
        _lock.lock();
        if (__builtin_expect(_lineFile != _file || !_pending->empty(), 0)) {
            std::unique_lock<SpinLock> hold(_lock, std::adopt_lock);
            finishWriteAfterOthers(hold, number);
            return;
        }
        const bool wake = showCompleted(number);
        _lock.unlock();
        if (__builtin_expect(wake, 0)) {
            wakeWaiters(_completed[number % 2].value);
        }
    }

    /// finishWrite when the file was switched away from during the write, or lines wait for it.
    [[gnu::noinline]] void finishWriteAfterOthers(std::unique_lock<SpinLock>& hold, std::uint32_t number) {
        const bool wake = showCompleted(number);
        // Closed once the lock is let go, if switched away from during the write.
        Released released;
        letGoOfFilesSwitchedFrom(released);
        if (!_pending->empty() && _pending->leaderAsleep) {
            // A batch collected meanwhile, and the call that leads it sleeps: this thread writes it.
            if (wake) {
                wakeWaiters(_completed[number % 2].value);
            }
            writeBatches(hold);
            return;
        }
        hold.unlock();
        if (wake) {
            wakeWaiters(_completed[number % 2].value);
        }
    }

    /// Whether write `number` has completed, by the word that shows it (numbers wrap around).
    bool completed(std::uint32_t number) const {
        return static_cast<std::int32_t>(_completed[number % 2].value.load(std::memory_order_acquire) -
                                         number) >= 0;
    }

    /// Returns once write `number` has completed, the lock not held. `me` is the caller's line in that
    /// write's batch, which waits, or null. A write lasts about a microsecond: the wait spins for about one
    /// first, reading only the words, then yields between readings (a spinning thread would slow the
    /// writing one down where they share a core), and writes the batch itself if the write before ends and
    /// nobody has taken it. Only a wait that outlasts many writes sleeps in the kernel, until the write's
    /// completion wakes it.
    void waitForWrite(std::uint32_t number, Waiter* me) {
        if (completed(number)) {
            return;
        }
        // The call that leads the batch takes it as soon as the write before ends; the others only once
        // they yield, so that the lock is not raced for at every completion, while a batch whose leader
        // has lost its processor still does not wait for it.
        bool mayTake = me != nullptr;
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            for (;;) {
                const auto waited = std::chrono::steady_clock::now() - start;
                const bool spinning = waited < kSpinBeforeYield;
                if (spinning) {
                    pause();
                } else {
                    std::this_thread::yield();
                }
                if (completed(number)) {
                    return;
                }
                if (mayTake && (me->leads || !spinning) && completed(number - 1)) {
                    gatherBeforeTaking();
                    std::unique_lock<SpinLock> hold(_lock);
                    if (_writing == Writing::none && _started + 1 == number) {
                        writeBatches(hold);
                        return;
                    }
                    mayTake = false; // taken by another thread
                }
                if (waited > kSpin) {
                    break;
                }
            }
            std::uint32_t seen = 0;
            {
                std::unique_lock<SpinLock> hold(_lock);
                seen = _completed[number % 2].value.load(std::memory_order_acquire);
                if (static_cast<std::int32_t>(seen - number) >= 0) {
                    return;
                }
                const bool waiting = _started + 1 == number; // the batch is not taken yet
                if (me != nullptr && waiting && _writing == Writing::none) {
                    writeBatches(hold);
                    return;
                }
                // Under the lock: the completion is either shown before, or sees this and wakes; a batch
                // whose leader sleeps is written by the thread whose write ends before it.
                _sleeping[number % 2] = true;
                if (me != nullptr && me->leads && waiting) {
                    me->asleep = true;
                    _pending->leaderAsleep = true;
                }
                _asleep.fetch_add(1, std::memory_order_relaxed);
            }
            waitWhileEquals(_completed[number % 2].value, seen);
            _asleep.fetch_sub(1, std::memory_order_relaxed);
            if (completed(number)) {
                return;
            }
            // Woken early: awake again.
            std::lock_guard<SpinLock> guard(_lock);
            if (me != nullptr && me->asleep) {
                me->asleep = false;
                if (_started + 1 == number) {
                    _pending->leaderAsleep = false;
                }
            }
            mayTake = me != nullptr && _started + 1 == number;
        }
    }

    /// Waits about one write before a call takes the batch whose write before has ended. A call of that
    /// write may come back meanwhile with its next line: it then writes the batch at once with its line in
    /// it (commitQueued), so that the next write carries one more line. Batches that would go out alone
    /// gain most from it, as at two threads.
    static void gatherBeforeTaking() {
        const auto until = std::chrono::steady_clock::now() + kGather;
        while (std::chrono::steady_clock::now() < until) {
            pause();
        }
    }

public:
    /// The sink's state for QRXLogSinkGetState.
    QRXLogSinkState state() {
        std::lock_guard<SpinLock> guard(_lock);
        QRXLogSinkState state{};
        state.writesStarted = _started;
        state.writing = static_cast<std::uint32_t>(_writing);
        state.waiting = _pending->count;
        state.asleep = _asleep.load(std::memory_order_relaxed);
        state.held = _heldWrite.load(std::memory_order_acquire);
        return state;
    }
    /// Holds each write numbered `fromWrite` or later before it starts, until a later call holds from
    /// another number or from 0 (none).
    void holdWrites(std::uint32_t fromWrite) { _holdFrom.store(fromWrite, std::memory_order_release); }

private:
    /// Waits while write `number` is held by holdWrites (the lock not held).
    [[gnu::noinline]] void waitWhileHeld(std::uint32_t number) {
        for (;;) {
            const std::uint32_t from = _holdFrom.load(std::memory_order_acquire);
            if (from == 0 || static_cast<std::int32_t>(number - from) < 0) {
                break;
            }
            _heldWrite.store(number, std::memory_order_release);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        _heldWrite.store(0, std::memory_order_release);
    }

    /// How long a wait spins on the words before it yields between readings: one or two writes (the spin
    /// of 128 pauses that it replaces took as long here).
    static constexpr std::chrono::nanoseconds kSpinBeforeYield{4000};
    /// How long a call waits before it takes a batch: about half a write (32 pauses here, the count that
    /// measured best at 2 and 8 threads).
    static constexpr std::chrono::nanoseconds kGather{1000};
    /// How long a wait spins and yields before it sleeps: many writes, so that a thread sleeps only when
    /// writes stall (a full disk, a slow device) and is not woken for every line.
    static constexpr std::chrono::nanoseconds kSpin{100000};
    /// The most room a batch's buffer keeps once it is written.
    static constexpr std::size_t kLargestKeptBatch = 1024 * 1024;

    const std::uint32_t _mode; ///< how SetLogFile treats a file (kQRXLogFile...)
    alignas(64) SpinLock _lock; ///< guards everything below up to _completed
    std::shared_ptr<LogFile> _file;
    bool _shutDown = false;
    /// The write in progress (one at a time): none, a line written at once, or _inFlight->
    enum class Writing { none, line, batch } _writing = Writing::none;
    std::uint32_t _started = 0; ///< the number of the last write started
    /// Calls sleep for the next completion shown in _completed[i].
    bool _sleeping[2] = {false, false};
    /// The file of the lines written at once; kept from line to line while it is the file in use.
    std::shared_ptr<LogFile> _lineFile;
    Batch _batches[2];
    Batch* _pending = &_batches[0];  ///< the lines that wait for the write in progress
    Batch* _inFlight = &_batches[1]; ///< the lines of the write in progress
    /// The room in which the writing thread gathers a batch's lines; the thread whose write is in progress
    /// alone touches it.
    std::string _gathered;
    /// Calls writing beside a file switched away from (writeAside); the file in use takes no other write
    /// while there are any.
    std::uint32_t _asideWriters = 0;
    /// Keeps those calls' writes one at a time (they share the file's LogFile).
    std::mutex _asideLock;
    /// The number of the last completed write of each parity; read without the lock.
    Word _completed[2];
    alignas(64) std::atomic<std::uint32_t> _level{kDebugLevelInfo};
    /// Read with _level by every write, written only by holdWrites: the first write held, 0 for none. The
    /// line that holds both is only read while the sink runs: a word written beside them (as _asleep is
    /// when calls sleep) made 8 threads half as slow again.
    std::atomic<std::uint32_t> _holdFrom{0};
    alignas(64) std::atomic<std::uint32_t> _asleep{0}; ///< calls asleep in waitWhileEquals
    std::atomic<std::uint32_t> _heldWrite{0};          ///< the write that waits in waitWhileHeld, 0 for none
};

} // namespace

std::int32_t createLogSink(std::uint32_t mode, IQRXLogger** ppSink) {
    *ppSink = nullptr;
    auto* sink = new (std::nothrow) LogSink(mode);
    if (sink == nullptr) {
        return QRX_E_OUTOFMEMORY;
    }
    *ppSink = sink;
    return 0;
}

} // namespace qrx

std::int32_t QRXLogSinkGetState(IQRXLogger* sink, QRXLogSinkState* pState) {
    auto* own = dynamic_cast<qrx::LogSink*>(sink);
    if (own == nullptr || pState == nullptr) {
        return QRX_E_INVALIDARG;
    }
    *pState = own->state();
    return 0;
}

std::int32_t QRXLogSinkHoldWrites(IQRXLogger* sink, std::uint32_t fromWrite) {
    auto* own = dynamic_cast<qrx::LogSink*>(sink);
    if (own == nullptr) {
        return QRX_E_INVALIDARG;
    }
    own->holdWrites(fromWrite);
    return 0;
}

const char* QRXLogFileFailure() {
    try {
        return qrx::fileTexts().failure.c_str();
    } catch (...) {
        return "";
    }
}

const char* QRXLogFileOpened() {
    try {
        return qrx::fileTexts().opened.c_str();
    } catch (...) {
        return "";
    }
}
