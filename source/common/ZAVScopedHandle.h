// SPDX-License-Identifier: Apache-2.0
// ZAVScopedHandle: the one owner of one OS handle (a directory stream, a search, a descriptor), held by value
// and closed when it goes, so that no path that returns early leaves a handle open.
#pragma once

#include <utility>

namespace zav {

/// Owns a handle of the kind `Traits` describes: `Traits::Value` the handle type, `Traits::invalid()` the
/// value that holds nothing, `Traits::close(value)` the call that releases one. Move-only.
template <class Traits>
class ScopedHandle {
public:
    using Value = typename Traits::Value;

    ScopedHandle() noexcept = default;
    /// Takes `value` over (an invalid value makes an empty handle).
    explicit ScopedHandle(Value value) noexcept : _value(value) {}
    ScopedHandle(ScopedHandle&& other) noexcept : _value(std::exchange(other._value, Traits::invalid())) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            _value = std::exchange(other._value, Traits::invalid());
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { reset(); }

    /// The handle, still owned.
    Value get() const noexcept { return _value; }
    /// True while a handle is held.
    explicit operator bool() const noexcept { return _value != Traits::invalid(); }
    /// Closes the handle held, if any.
    void reset() noexcept {
        if (*this) {
            Traits::close(std::exchange(_value, Traits::invalid()));
        }
    }

private:
    Value _value = Traits::invalid();
};

} // namespace zav
