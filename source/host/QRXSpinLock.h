// The log sink's lock: a spin lock for critical sections of a few instructions, and its hold.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace qrx {
// Included by the sink's unit alone (QRXLogSink.cpp), whose own these are.
namespace {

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
        int round = 0;
        do {
            while (_held.load(std::memory_order_relaxed)) {
                if (round < kSpinRounds) {
                    pause();
                    ++round;
                } else {
                    std::this_thread::yield();
                }
            }
        } while (_held.exchange(true, std::memory_order_acquire));
    }

    static constexpr int kSpinRounds = 16;
    std::atomic<bool> _held{false};
};

/// A hold on a SpinLock that may be let go and taken again, as std::unique_lock, but always inline: a call
/// to unlock made inside the critical section, as the compiler may choose, lengthens every hold of the lock.
class Hold {
public:
    [[gnu::always_inline]] explicit Hold(SpinLock& lock) : _lock(lock) { _lock.lock(); }
    /// Takes over the lock, already held by the caller.
    [[gnu::always_inline]] Hold(SpinLock& lock, std::adopt_lock_t) : _lock(lock) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    [[gnu::always_inline]] ~Hold() {
        if (_owns) {
            _lock.unlock();
        }
    }

    [[gnu::always_inline]] void lock() {
        _lock.lock();
        _owns = true;
    }
    [[gnu::always_inline]] void unlock() {
        _lock.unlock();
        _owns = false;
    }

private:
    SpinLock& _lock;
    bool _owns = true;
};

} // namespace
} // namespace qrx
