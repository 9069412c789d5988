// SPDX-License-Identifier: Apache-2.0
// ZAV_PER_THREAD: an object of the calling thread's own that has a destructor, kept from call to call. A
// thread_local everywhere but on Windows, where mingw-w64's emulated thread-locals may free their storage at
// a thread's end before the destructor of the object in it runs; that destructor then frees memory that
// another thread has taken since, and the heap breaks. There the object lives in a fiber-local slot whose
// callback deletes it when the thread ends (and, for every thread, when the module is unloaded).
#pragma once

#if defined(_WIN32)

#include <memory>
#include <new>

// The fiber-local calls, declared as <windows.h> declares them, so that this header does not bring in
// <windows.h> (whose E_POINTER and other macros would take the place of the library's own codes).
extern "C" {
__declspec(dllimport) unsigned long __stdcall FlsAlloc(void(__stdcall* callback)(void* value));
__declspec(dllimport) void* __stdcall FlsGetValue(unsigned long slot);
__declspec(dllimport) int __stdcall FlsSetValue(unsigned long slot, void* value);
__declspec(dllimport) int __stdcall FlsFree(unsigned long slot);
}

namespace zav {

/// One object of type `T` a thread, made on its first `get()`.
template <class T>
class PerThread {
public:
    PerThread() : _slot(FlsAlloc(&PerThread::destroy)) {}
    /// At the module's unloading: freeing the slot deletes each thread's object.
    ~PerThread() {
        if (_slot != kNoSlot) {
            FlsFree(_slot);
        }
    }
    PerThread(const PerThread&) = delete;
    PerThread& operator=(const PerThread&) = delete;

    /// The calling thread's object; throws std::bad_alloc when it cannot be made.
    T& get() {
        if (_slot == kNoSlot) {
            throw std::bad_alloc();
        }
        if (void* mine = FlsGetValue(_slot)) {
            return *static_cast<T*>(mine);
        }
        std::unique_ptr<T> made(new T());
        if (!FlsSetValue(_slot, made.get())) {
            throw std::bad_alloc();
        }
        return *made.release();
    }

private:
    static constexpr unsigned long kNoSlot = 0xFFFFFFFFul; ///< FlsAlloc's failure (FLS_OUT_OF_INDEXES)
    static void __stdcall destroy(void* object) { delete static_cast<T*>(object); }

    unsigned long _slot;
};

} // namespace zav

/// Declares `name` in a function body: the calling thread's own `Type`, made on first use.
#define ZAV_PER_THREAD(Type, name)                                                                            \
    static ::zav::PerThread<Type> name##OfEachThread;                                                         \
    Type& name = name##OfEachThread.get()

#else

#define ZAV_PER_THREAD(Type, name) thread_local Type name

#endif
