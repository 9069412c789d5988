// Export macro of the library's API: dllexport/dllimport on Windows, default visibility elsewhere.
#pragma once

#if defined(ZAVUTILLIB_STATIC)
#define ZAV_API
#elif defined(_WIN32)
#if defined(ZAVUTILLIB_BUILDING)
#define ZAV_API __declspec(dllexport)
#else
#define ZAV_API __declspec(dllimport)
#endif
#else
#define ZAV_API __attribute__((visibility("default")))
#endif
