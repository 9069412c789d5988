// SPDX-License-Identifier: Apache-2.0
// The reference host's C entry points: the factory and the live-object count behind a C name.
#include "QRXHostC.h"

#include "QRXHost.h"

extern "C" {

int32_t QRX_C_CALL qrx_host_create_factory(void** factory) {
    if (factory == nullptr) {
        return QRX_E_POINTER;
    }
    IQRXComponentFactory* made = nullptr;
    const std::int32_t result = QRXCreateComponentFactory(&made);
    if (result >= 0) {
        *factory = made;
    }
    return result;
}

uint32_t QRX_C_CALL qrx_host_live_objects(void) {
    return QRXHostLiveObjectCount();
}

} // extern "C"
