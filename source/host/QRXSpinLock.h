// SPDX-License-Identifier: Apache-2.0
// The log sink's lock: a spin lock for critical sections of a few instructions.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace qrx {
// Included by the sink's unit alone (QRXLogSink.cpp), whose own these are.
namespace {

/// A hint to the processor inside a spin (a core's other hardware thread runs meanwhile); how long a spin
/// lasts is measured by the clock, never in these.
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
    /// One exchange inline wherever the lock is taken; the wait for a held lock is out of line, which keeps
    /// the path of a line written at once short.
    [[gnu::always_inline]] void lock() {
        if (__builtin_expect(_held.exchange(true, std::memory_order_acquire), 0)) {
            waitAndLock();
        }
    }
    [[gnu::always_inline]] void unlock() { _held.store(false, std::memory_order_release); }

private:
    /// Reads the lock until it is let go before each new exchange: an exchange would take the lock's cache
    /// line from the thread that holds it, and delay its unlock.
    [[gnu::noinline]] void waitAndLock() {
        const auto start = std::chrono::steady_clock::now();
        bool spinning = true;
        do {
            while (_held.load(std::memory_order_relaxed)) {
                if (spinning) {
                    pause();
                    spinning = std::chrono::steady_clock::now() - start < kSpinFor;
                } else {
                    std::this_thread::yield();
                }
            }
        } while (_held.exchange(true, std::memory_order_acquire));
    }

    /// How long a wait spins before it yields between readings: a few critical sections.
    static constexpr std::chrono::nanoseconds kSpinFor{500};
    std::atomic<bool> _held{false};
};

} // namespace
} // namespace qrx
