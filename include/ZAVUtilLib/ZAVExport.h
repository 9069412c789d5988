// SPDX-License-Identifier: Apache-2.0
// Export macros of the library's API and of the reference host's entry points, written once for both:
// dllexport while a shared library is built and dllimport for its users on Windows, default visibility
// elsewhere.
#pragma once

#if defined(_WIN32)
#define ZAV_DECL_EXPORT __declspec(dllexport)
#define ZAV_DECL_IMPORT __declspec(dllimport)
#else
#define ZAV_DECL_EXPORT __attribute__((visibility("default")))
#define ZAV_DECL_IMPORT __attribute__((visibility("default")))
#endif

// ZAVUtilLib: empty when the library is linked statically (ZAVUTILLIB_STATIC).
#if defined(ZAVUTILLIB_STATIC)
#define ZAV_API
#elif defined(ZAVUTILLIB_BUILDING)
#define ZAV_API ZAV_DECL_EXPORT
#else
#define ZAV_API ZAV_DECL_IMPORT
#endif

// QRXHost, the reference host.
#if defined(QRXHOST_BUILDING)
#define QRX_HOST_API ZAV_DECL_EXPORT
#else
#define QRX_HOST_API ZAV_DECL_IMPORT
#endif
