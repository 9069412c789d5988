// The reference host: the component factory that a host application hands to ZAVInitialize.
#pragma once

#include "QRXInterfaces.h"

#include <cstdint>

#if defined(_WIN32)
#if defined(QRXHOST_BUILDING)
#define QRX_HOST_API __declspec(dllexport)
#else
#define QRX_HOST_API __declspec(dllimport)
#endif
#else
#define QRX_HOST_API __attribute__((visibility("default")))
#endif

/// Result codes of the reference host's own failures (all negative).
inline constexpr std::int32_t QRX_E_NOTIMPL = static_cast<std::int32_t>(0x80004001u); ///< a reserved slot
inline constexpr std::int32_t QRX_E_NOINTERFACE =
    static_cast<std::int32_t>(0x80004002u);                                           ///< unknown identifier
inline constexpr std::int32_t QRX_E_POINTER = static_cast<std::int32_t>(0x80004003u); ///< a null out-argument
inline constexpr std::int32_t QRX_E_INVALIDARG = static_cast<std::int32_t>(0x80070057u); ///< a bad argument
inline constexpr std::int32_t QRX_E_OUTOFMEMORY =
    static_cast<std::int32_t>(0x8007000Eu);                                        ///< allocation failed
inline constexpr std::int32_t QRX_E_FAIL = static_cast<std::int32_t>(0x80004005u); ///< any other failure
inline constexpr std::int32_t QRX_E_CLASSNOTREG = static_cast<std::int32_t>(0x80040154u); ///< unknown class

/// Creates a new component factory with one reference in `*ppFactory`.
/// GetDefinition(kStringDefinitionID, kDefinitionIID) gives the string component's definition, whose
/// kClassIDAttributeID attribute (16 bytes, type kClassIDAttributeTypeID) names the string class;
/// GetClassObject(that class, kClassFactoryIID) gives the string class object;
/// CreateComponent(kLoggerClassID, null, kLoggerIID) gives a new log sink.
/// Unknown identifiers give QRX_E_CLASSNOTREG or QRX_E_NOINTERFACE and leave the out-argument null.
extern "C++" QRX_HOST_API std::int32_t QRXCreateComponentFactory(IQRXComponentFactory** ppFactory);

/// The number of host objects (factories, definitions, class objects, strings, sinks) alive in the process.
extern "C++" QRX_HOST_API std::uint32_t QRXHostLiveObjectCount();
