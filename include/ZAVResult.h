// Result codes of the library and the helper that throws a failing one.
#pragma once

#include <cstdint>

// Zero or positive is success, negative is failure. These values hold on every platform; keep <windows.h>,
// whose E_ macros differ, out of every file that includes this one.
inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t E_OUTOFMEMORY =
    static_cast<std::int32_t>(0x80000002u); ///< an allocation failed
inline constexpr std::int32_t E_INVALIDARG =
    static_cast<std::int32_t>(0x80000003u); ///< a required argument is null or empty
inline constexpr std::int32_t E_POINTER =
    static_cast<std::int32_t>(0x80000005u); ///< no object given, or no full path
inline constexpr std::int32_t E_UNEXPECTED =
    static_cast<std::int32_t>(0x8000FFFFu); ///< a non-result exception was caught
inline constexpr std::int32_t ZAV_E_NOSTRING =
    static_cast<std::int32_t>(0xA0000068u); ///< no string object or class object
inline constexpr std::int32_t ZAV_E_INVALIDPATH =
    static_cast<std::int32_t>(0x8AEA0001u); ///< a root cannot be resolved
inline constexpr std::int32_t ZAV_E_DIRNOTFOUND =
    static_cast<std::int32_t>(0x8AEA0002u); ///< a directory does not exist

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
    case S_OK:
        return "S_OK";
    case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    case E_INVALIDARG:
        return "E_INVALIDARG";
    case E_POINTER:
        return "E_POINTER";
    case E_UNEXPECTED:
        return "E_UNEXPECTED";
    case ZAV_E_NOSTRING:
        return "ZAV_E_NOSTRING";
    case ZAV_E_INVALIDPATH:
        return "ZAV_E_INVALIDPATH";
    case ZAV_E_DIRNOTFOUND:
        return "ZAV_E_DIRNOTFOUND";
    default:
        return nullptr;
    }
}
