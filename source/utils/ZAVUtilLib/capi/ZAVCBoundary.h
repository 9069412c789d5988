// SPDX-License-Identifier: Apache-2.0
// The C interface's boundary: handles that are checked before use, text between UTF-8 and the library's
// UTF-16, results written into the caller's buffers, and the one catch that keeps exceptions inside.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVResult.h"
#include "ZAVUtilLibC.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace UTIL::capi {

/// UTF-16 text as the library handles it.
using Text16 = std::basic_string<unsigned short>;

/// Runs `body` and returns its result code; no exception leaves: a thrown result code is returned, a failed
/// allocation is E_OUTOFMEMORY, anything else E_UNEXPECTED.
template <class Body>
std::int32_t boundary(Body&& body) noexcept {
    try {
        return body();
    } catch (std::int32_t code) {
        return code < 0 ? code : E_UNEXPECTED;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

/// A fresh handle value: never 0, never given twice in the process (one counter for every kind of handle,
/// so a handle of one kind is never valid as another).
std::uintptr_t nextHandleValue();

/// The live objects of one kind of handle. A handle is a number, not an address: a closed or foreign one is
/// looked up and refused, never dereferenced. Lookups hand out shared ownership, so a close from another
/// thread frees the object only once the calls using it have ended.
template <class Object>
class HandleTable {
public:
    std::uintptr_t add(std::shared_ptr<Object> object) {
        std::lock_guard<std::mutex> hold(_lock);
        const std::uintptr_t handle = nextHandleValue();
        _live.emplace(handle, std::move(object));
        return handle;
    }
    std::shared_ptr<Object> find(const void* handle) {
        std::lock_guard<std::mutex> hold(_lock);
        const auto found = _live.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == _live.end() ? nullptr : found->second;
    }
    /// Takes the object out of the table; the caller's reference is the last one unless a call is using it.
    std::shared_ptr<Object> remove(const void* handle) {
        std::lock_guard<std::mutex> hold(_lock);
        const auto found = _live.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == _live.end()) {
            return nullptr;
        }
        std::shared_ptr<Object> object = std::move(found->second);
        _live.erase(found);
        return object;
    }
    /// The table of this kind: made once and never destroyed, so that a handle closed during the process's
    /// exit still finds it.
    static HandleTable& instance() {
        static HandleTable* table = new HandleTable();
        return *table;
    }

private:
    std::mutex _lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> _live;
};

/// The units of NUL-terminated UTF-8 text: well-formed sequences decoded, every other byte kept as
/// U+DC00 + byte, so that a native name that is not UTF-8 keeps its bytes.
Text16 unitsOf(const char* text);

/// A directory name or relative path as the library reads it. On Linux each component (between backslashes
/// or slashes) is taken as a name on disk: its characters that Windows refuses in a name, and its final
/// period or space, become U+F000 + code as a listing gives them; "." and ".." stay. Elsewhere unitsOf.
Text16 nameUnitsOf(const char* text);

/// A path as the library reads it: on Linux an absolute native path (starting with "/") in the Windows form
/// of the drive that holds it; on Windows with its slashes made backslashes, as Win32 reads them; any other
/// text as unitsOf gives it.
Text16 pathUnitsOf(const char* text);

/// UTF-8 of `units` (NUL-terminated; null is empty): U+DC80..U+DCFF give back their byte, other lone
/// surrogates U+FFFD. With `asName` on Linux, U+F000 + a refused character, period or space gives that
/// character, as the name has it on disk.
std::string textOf(const unsigned short* units, bool asName);

/// textOf appended to `out`, without a string of its own.
void appendText(std::string& out, const unsigned short* units, bool asName);

/// Writes `text` and its NUL into `out` (`size` bytes) and the bytes needed into `*needed` (when given).
/// E_INVALIDARG for a null `out` with a nonzero size; ZAV_E_BUFFERTOOSMALL when it does not fit, `out`
/// untouched.
std::int32_t writeText(const std::string& text, char* out, std::size_t size, std::size_t* needed);

/// The same in 16-bit units.
std::int32_t writeUnits(const unsigned short* units, std::size_t count, std::uint16_t* out, std::size_t size,
                        std::size_t* needed);

/// The units of a host string that the caller's reference hands over (null is empty): adopted and released.
Text16 takeUnits(IQRXString* object);

/// True while the library is started (its string class object and sink exist).
bool libraryStarted();

} // namespace UTIL::capi
