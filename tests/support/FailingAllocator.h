// Allocation failure on demand for the media conversion tests: replaces the program's global operator new.
// Include it in exactly one source file of a test program.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace zavtest::alloc {

// Counting is armed only around the operation under test, never around GoogleTest's own allocations.
inline std::atomic<bool> gArmed{false};
inline std::atomic<bool> gFailed{false};
inline std::atomic<std::uint64_t> gCount{0};
inline std::atomic<std::uint64_t> gFailAt{0};
inline std::atomic<std::int64_t> gLive{0};

inline void* allocate(std::size_t size, bool nothrow) {
    if (gArmed.load() && gCount.fetch_add(1) + 1 == gFailAt.load()) {
        gFailed.store(true);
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
    gLive.fetch_add(1);
    return block;
}

inline void release(void* block) {
    if (block != nullptr) {
        gLive.fetch_sub(1);
        std::free(block);
    }
}

/// Stops failing allocations for the rest of the run: for the operation's checks and clean-up.
inline void disarm() {
    gArmed.store(false);
}

/// Runs `operation` with its 1st, 2nd ... allocation failing, until a run makes no failed allocation. The
/// operation checks its own outcome and may let std::bad_alloc out; each run must leave no heap block
/// behind. Allocations made inside a DLL (the host's, the C++ runtime's) do not pass through this
/// replacement on Windows, so the number of failure points may differ between the builds; what each point
/// may give does not. Returns the number of runs that met a failed allocation.
inline std::uint32_t sweep(const std::string& name, const std::function<void()>& operation) {
    std::uint32_t points = 0;
    for (std::uint64_t n = 1; n < 100000; ++n) {
        SCOPED_TRACE(name + ", failing allocation " + std::to_string(n));
        const std::int64_t liveBefore = gLive.load();
        bool badAlloc = false;
        gFailed.store(false);
        gCount.store(0);
        gFailAt.store(n);
        gArmed.store(true);
        try {
            operation();
        } catch (const std::bad_alloc&) {
            badAlloc = true;
        }
        gArmed.store(false);
        EXPECT_EQ(gLive.load(), liveBefore) << "heap blocks leaked";
        if (!gFailed.load()) {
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
