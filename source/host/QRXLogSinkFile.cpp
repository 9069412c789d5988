// SPDX-License-Identifier: Apache-2.0
// The log file's opening and closing (LogFile::open, its moves, close), the system's error texts and the
// results and record of failed writes: what is done once per file or per failure, apart from the sink's
// per-line path. The platform's part is a backend of its own.
#include "QRXLogSink.h"

#if defined(_WIN32)
#include "Win32/QRXLogSinkFileWin32.inc"
#else
#include "Posix/QRXLogSinkFilePosix.inc"
#endif

#include <atomic>
#include <string>
#include <utility>

namespace qrx {

LogFile::LogFile(LogFile&& other) noexcept
    : _handle(std::exchange(other._handle, kClosed)), _knownEnd(std::exchange(other._knownEnd, -1)),
      _endsInLineEnd(std::exchange(other._endsInLineEnd, true)), _error(std::exchange(other._error, 0)),
      _place(std::move(other._place)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
    if (this != &other) {
        close();
        _handle = std::exchange(other._handle, kClosed);
        _knownEnd = std::exchange(other._knownEnd, -1);
        _endsInLineEnd = std::exchange(other._endsInLineEnd, true);
        _error = std::exchange(other._error, 0);
        _place = std::move(other._place);
    }
    return *this;
}

LogFile::~LogFile() {
    close();
}

namespace {
/// Why the first line of the process that could not be written failed: set once, then only read.
std::string gWriteFailure;
/// 0 while every line was written, 1 while gWriteFailure is being set, 2 once it is set.
std::atomic<int> gWriteFailureState{0};
} // namespace

std::int32_t writeResult(int error) {
#if defined(_WIN32)
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        return QRX_E_DISKFULL;
    }
    if (error == ERROR_FILE_TOO_LARGE) {
        return QRX_E_FILETOOLARGE;
    }
#else
    if (error == ENOSPC || error == EDQUOT) {
        return QRX_E_DISKFULL;
    }
    if (error == EFBIG) {
        return QRX_E_FILETOOLARGE;
    }
#endif
    return QRX_E_FAIL;
}

void noteWriteFailure(const LogFile& file) {
    int expected = 0;
    if (!gWriteFailureState.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        return;
    }
    try {
        gWriteFailure = file.place() + ": a line cannot be written: " + systemErrorText(file.lastError());
    } catch (...) {
        gWriteFailure.clear();
    }
    gWriteFailureState.store(2, std::memory_order_release);
}

} // namespace qrx

const char* QRXLogWriteFailure() {
    return qrx::gWriteFailureState.load(std::memory_order_acquire) == 2 ? qrx::gWriteFailure.c_str() : "";
}
