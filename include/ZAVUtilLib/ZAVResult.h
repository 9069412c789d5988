// SPDX-License-Identifier: Apache-2.0
// Result codes of the library and the helper that throws a failing one.
#pragma once

#include <cstdint>

// Zero or positive is success, negative is failure. These values hold on every platform. <windows.h>
// defines S_OK and the E_ codes as macros, most with other values: the library's codes are named here with
// the ZAV_ prefix, which no system header takes, and the shared names S_OK, E_OUTOFMEMORY, E_INVALIDARG,
// E_POINTER and E_UNEXPECTED are declared with the same values unless a header included before this one
// made them macros (code that included <windows.h> first compares the library's results with the ZAV_ names).
inline constexpr std::int32_t ZAV_S_OK = 0;
inline constexpr std::int32_t ZAV_E_OUTOFMEMORY =
    static_cast<std::int32_t>(0x80000002u); ///< an allocation failed
inline constexpr std::int32_t ZAV_E_INVALIDARG =
    static_cast<std::int32_t>(0x80000003u); ///< a required argument is null or empty
inline constexpr std::int32_t ZAV_E_POINTER =
    static_cast<std::int32_t>(0x80000005u); ///< no object given, or no full path
inline constexpr std::int32_t ZAV_E_UNEXPECTED =
    static_cast<std::int32_t>(0x8000FFFFu); ///< a non-result exception was caught
inline constexpr std::int32_t ZAV_E_NOSTRING =
    static_cast<std::int32_t>(0xA0000068u); ///< no string object or class object
inline constexpr std::int32_t ZAV_E_INVALIDPATH =
    static_cast<std::int32_t>(0x8AEA0001u); ///< a root cannot be resolved
inline constexpr std::int32_t ZAV_E_DIRNOTFOUND =
    static_cast<std::int32_t>(0x8AEA0002u); ///< a directory does not exist
inline constexpr std::int32_t ZAV_E_BUFFERTOOSMALL =
    static_cast<std::int32_t>(0x8AEA0003u); ///< a caller's buffer cannot hold a result (C interface)

#ifndef S_OK
inline constexpr std::int32_t S_OK = ZAV_S_OK;
#endif
#ifndef E_OUTOFMEMORY
inline constexpr std::int32_t E_OUTOFMEMORY = ZAV_E_OUTOFMEMORY;
#endif
#ifndef E_INVALIDARG
inline constexpr std::int32_t E_INVALIDARG = ZAV_E_INVALIDARG;
#endif
#ifndef E_POINTER
inline constexpr std::int32_t E_POINTER = ZAV_E_POINTER;
#endif
#ifndef E_UNEXPECTED
inline constexpr std::int32_t E_UNEXPECTED = ZAV_E_UNEXPECTED;
#endif

/// Returns a zero or positive `result` and throws a negative one as a std::int32_t.
inline std::int32_t CheckResult(std::int32_t result) {
    if (result < 0) {
        throw result;
    }
    return result;
}

/// The name of a result code of the table above ("ZAV_E_NOSTRING"), or null for any other value.
inline const char* ZAVResultName(std::int32_t result) {
    switch (result) {
    case ZAV_S_OK:
        return "S_OK";
    case ZAV_E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    case ZAV_E_INVALIDARG:
        return "E_INVALIDARG";
    case ZAV_E_POINTER:
        return "E_POINTER";
    case ZAV_E_UNEXPECTED:
        return "E_UNEXPECTED";
    case ZAV_E_NOSTRING:
        return "ZAV_E_NOSTRING";
    case ZAV_E_INVALIDPATH:
        return "ZAV_E_INVALIDPATH";
    case ZAV_E_DIRNOTFOUND:
        return "ZAV_E_DIRNOTFOUND";
    case ZAV_E_BUFFERTOOSMALL:
        return "ZAV_E_BUFFERTOOSMALL";
    default:
        return nullptr;
    }
}
