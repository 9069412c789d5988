// SPDX-License-Identifier: Apache-2.0
// Allocation failure on demand: replaces the program's global operator new and delete with ones that can
// fail the N-th allocation and that count the heap blocks alive. Include it in exactly one source file of a
// test program; every other program keeps the C++ runtime's (and the sanitizers') allocator. Allocations
// made inside a DLL (the host's, the C++ runtime's) do not pass through this replacement on Windows, so the
// number of failure points of an operation may differ between the builds; what each point may give does not.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace zavtest::alloc {

namespace detail {
// Counting is armed only around the operation under test, never around GoogleTest's own allocations.
inline std::atomic<bool> gArmed{false};
inline std::atomic<bool> gFailed{false};
inline std::atomic<std::uint64_t> gCount{0};
inline std::atomic<std::uint64_t> gFailAt{0};
inline std::atomic<std::int64_t> gLive{0};
} // namespace detail

/// From now on the `n`-th allocation fails (n = 0: none does); the count starts again at zero and no failure
/// is recorded.
inline void arm(std::uint64_t n) {
    detail::gArmed.store(false);
    detail::gCount.store(0);
    detail::gFailAt.store(n);
    detail::gFailed.store(false);
    detail::gArmed.store(true);
}

/// Stops failing allocations: for an operation's checks and clean-up, and after it.
inline void disarm() {
    detail::gArmed.store(false);
}

/// Whether the armed allocation failed since the last `arm`.
inline bool failed() {
    return detail::gFailed.load();
}

/// The heap blocks alive in the program.
inline std::int64_t liveBlocks() {
    return detail::gLive.load();
}

inline void* allocate(std::size_t size, bool nothrow) {
    if (detail::gArmed.load() && detail::gCount.fetch_add(1) + 1 == detail::gFailAt.load()) {
        detail::gFailed.store(true);
        if (nothrow) {
            return nullptr;
        }
        throw std::bad_alloc();
    }
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        if (nothrow) {
            return nullptr;
        }
        throw std::bad_alloc();
    }
    detail::gLive.fetch_add(1);
    return block;
}

inline void release(void* block) {
    if (block != nullptr) {
        detail::gLive.fetch_sub(1);
        std::free(block);
    }
}

/// Runs `operation` with its 1st, 2nd ... allocation failing, until a run makes no failed allocation. The
/// operation checks its own outcome and may let std::bad_alloc out; each run must leave no heap block
/// behind. Returns the number of runs that met a failed allocation.
inline std::uint32_t sweep(const std::string& name, const std::function<void()>& operation) {
    std::uint32_t points = 0;
    for (std::uint64_t n = 1; n < 100000; ++n) {
        SCOPED_TRACE(name + ", failing allocation " + std::to_string(n));
        const std::int64_t liveBefore = liveBlocks();
        bool badAlloc = false;
        arm(n);
        try {
            operation();
        } catch (const std::bad_alloc&) {
            badAlloc = true;
        }
        disarm();
        EXPECT_EQ(liveBlocks(), liveBefore) << "heap blocks leaked";
        if (!failed()) {
            EXPECT_FALSE(badAlloc) << "std::bad_alloc without a failed allocation";
            break;
        }
        ++points;
        if (testing::Test::HasFailure()) {
            break;
        }
    }
    return points;
}

} // namespace zavtest::alloc

void* operator new(std::size_t size) {
    return zavtest::alloc::allocate(size, false);
}
void* operator new[](std::size_t size) {
    return zavtest::alloc::allocate(size, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return zavtest::alloc::allocate(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return zavtest::alloc::allocate(size, true);
}
void operator delete(void* block) noexcept {
    zavtest::alloc::release(block);
}
void operator delete[](void* block) noexcept {
    zavtest::alloc::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    zavtest::alloc::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    zavtest::alloc::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    zavtest::alloc::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    zavtest::alloc::release(block);
}
