/* SPDX-License-Identifier: Apache-2.0 */
/* QRXHostC: the reference host's entry points in plain C, for callers of any compiler or language. */
#ifndef QRXHOSTC_H
#define QRXHOSTC_H

#include <stdint.h>

#if defined(_WIN32)
#define QRX_C_CALL __cdecl
#if defined(QRXHOST_BUILDING)
#define QRX_C_API __declspec(dllexport)
#else
#define QRX_C_API __declspec(dllimport)
#endif
#else
#define QRX_C_CALL
#define QRX_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Creates a new component factory (an IQRXComponentFactory*) with one reference in `*factory`, for
 * zav_start_with_factory; the caller releases it through the factory's Release. Returns 0 or a negative
 * result code of the host (`*factory` then stays as it was). */
QRX_C_API int32_t QRX_C_CALL qrx_host_create_factory(void** factory);

/** The number of host objects (factories, definitions, class objects, strings, sinks) alive in the process:
 * 0 once every handle is closed and the library is stopped. */
QRX_C_API uint32_t QRX_C_CALL qrx_host_live_objects(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QRXHOSTC_H */
