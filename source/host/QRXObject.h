// SPDX-License-Identifier: Apache-2.0
// Reference counting and live-object accounting shared by every object of the reference host.
#pragma once

#include "QRXHost.h"

#include <atomic>
#include <cstdint>

namespace qrx {

/// Adjusts the process-wide live-object count.
void objectCreated();
void objectDestroyed();

/// Implements the three IQRXUnknown operations for a host object of interface `Interface`; the object is
/// deleted when its last reference is released. `iid` is the one interface it answers besides kUnknownIID.
template <class Interface>
class RefCounted : public Interface {
public:
    explicit RefCounted(const QRXID& iid) : _iid(iid) { objectCreated(); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    std::int32_t QRX_CALL QueryInterface(const QRXID& iid, void** ppObject) override {
        if (ppObject == nullptr) {
            return QRX_E_POINTER;
        }
        *ppObject = nullptr;
        if (iid != _iid && iid != kUnknownIID) {
            return QRX_E_NOINTERFACE;
        }
        AddRef();
        *ppObject = static_cast<Interface*>(this);
        return 0;
    }
    std::uint32_t QRX_CALL AddRef() override { return _refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t QRX_CALL Release() override {
        const std::uint32_t left = _refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~RefCounted() { objectDestroyed(); }

private:
    std::atomic<std::uint32_t> _refs{1};
    QRXID _iid;
};

/// Makers of the host's components, each giving one reference or a failure code.
std::int32_t createStringClassObject(IQRXClassFactory** ppClassObject);
/// `mode`: how the sink treats SetLogFile (kQRXLogFileRequired, Optional or Off).
std::int32_t createLogSink(std::uint32_t mode, IQRXLogger** ppSink);

} // namespace qrx
