// SPDX-License-Identifier: Apache-2.0
// HostRef: the one owning handle the library uses for the host objects it holds (services, definitions, the
// strings of a volume). Exactly one pointer wide: a class that holds one keeps the layout of a raw pointer.
#pragma once

#include <cstddef>
#include <utility>

namespace UTIL {

/// Owns one reference to a host object of interface T and releases it exactly once. Move-only; copying a
/// reference is spelled out with `share`. `receive` hands the empty slot to a host call that writes a new
/// reference (it releases what was held first, so a filled slot is never overwritten and leaked).
template <class T>
class HostRef {
public:
    HostRef() = default;
    /// Adopts `object`'s reference (no AddRef).
    explicit HostRef(T* object) : _object(object) {}
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    HostRef(HostRef&& other) noexcept : _object(other.detach()) {}
    HostRef& operator=(HostRef&& other) noexcept {
        if (this != &other) {
            reset(other.detach());
        }
        return *this;
    }
    ~HostRef() { reset(); }

    /// A new reference to `object` (AddRef), or an empty handle for null.
    static HostRef share(T* object) {
        if (object != nullptr) {
            object->AddRef();
        }
        return HostRef(object);
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }
    friend bool operator==(const HostRef& ref, std::nullptr_t) { return ref._object == nullptr; }
    friend bool operator!=(const HostRef& ref, std::nullptr_t) { return ref._object != nullptr; }

    /// Releases the held reference, if any, and adopts `object`.
    void reset(T* object = nullptr) {
        T* old = std::exchange(_object, object);
        if (old != nullptr) {
            old->Release();
        }
    }
    /// Gives up ownership without releasing.
    T* detach() { return std::exchange(_object, nullptr); }
    /// The empty slot for an out-argument that receives one new reference.
    T** receive() {
        reset();
        return &_object;
    }
    /// The slot as void** for QueryInterface-style and CreateInstance-style out-arguments.
    void** receiveVoid() { return reinterpret_cast<void**>(receive()); }

private:
    T* _object = nullptr;
};

static_assert(sizeof(HostRef<void>) == sizeof(void*), "a HostRef is exactly one pointer");

} // namespace UTIL
