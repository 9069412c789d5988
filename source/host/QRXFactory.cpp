// SPDX-License-Identifier: Apache-2.0
// The reference host's component factory and the definition record of its string component.
#include "QRXObject.h"

#include <atomic>
#include <cstring>
#include <new>

namespace qrx {
namespace {

std::atomic<std::uint32_t> gLiveObjects{0};

/// Class identifier of the reference string implementation, published through the string definition.
constexpr QRXID kStringClassID = {
    0x5a415601, 0x0100, 0x4d51, {0x9a, 0x10, 0x51, 0x52, 0x58, 0x01, 0x00, 0x00}};

class StringDefinition final : public RefCounted<IQRXDefinition> {
public:
    StringDefinition() : RefCounted(kDefinitionIID) {}

    std::int32_t QRX_CALL Reserved1() override { return QRX_E_NOTIMPL; }
    std::int32_t QRX_CALL Reserved2() override { return QRX_E_NOTIMPL; }

    std::int32_t QRX_CALL GetAttribute(const QRXID& attributeID, const QRXID& typeID, void* buffer,
                                       std::uint32_t size) override {
        if (attributeID != kClassIDAttributeID || typeID != kClassIDAttributeTypeID) {
            return QRX_E_INVALIDARG;
        }
        if (buffer == nullptr || size < sizeof(QRXID)) {
            return QRX_E_POINTER;
        }
        std::memcpy(buffer, &kStringClassID, sizeof(QRXID));
        return 0;
    }
};

class ComponentFactory final : public RefCounted<IQRXComponentFactory> {
public:
    explicit ComponentFactory(std::uint32_t logMode) : RefCounted(kUnknownIID), _logMode(logMode) {}

    std::int32_t QRX_CALL CreateComponent(const QRXID& classID, IQRXUnknown* pOuter, const QRXID& iid,
                                          void** ppObject) override {
        if (ppObject == nullptr) {
            return QRX_E_POINTER;
        }
        *ppObject = nullptr;
        if (classID != kLoggerClassID) {
            return QRX_E_CLASSNOTREG;
        }
        if (pOuter != nullptr || (iid != kLoggerIID && iid != kUnknownIID)) {
            return QRX_E_NOINTERFACE;
        }
        IQRXLogger* sink = nullptr;
        const std::int32_t result = createLogSink(_logMode, &sink);
        if (result < 0) {
            return result;
        }
        *ppObject = sink;
        return 0;
    }

    std::int32_t QRX_CALL Reserved1() override { return QRX_E_NOTIMPL; }

    std::int32_t QRX_CALL GetClassObject(const QRXID& classID, const QRXID& iid, void** ppObject) override {
        if (ppObject == nullptr) {
            return QRX_E_POINTER;
        }
        *ppObject = nullptr;
        if (classID != kStringClassID) {
            return QRX_E_CLASSNOTREG;
        }
        if (iid != kClassFactoryIID && iid != kUnknownIID) {
            return QRX_E_NOINTERFACE;
        }
        IQRXClassFactory* classObject = nullptr;
        const std::int32_t result = createStringClassObject(&classObject);
        if (result < 0) {
            return result;
        }
        *ppObject = classObject;
        return 0;
    }

    std::int32_t QRX_CALL GetDefinition(const QRXID& definitionID, const QRXID& iid,
                                        void** ppObject) override {
        if (ppObject == nullptr) {
            return QRX_E_POINTER;
        }
        *ppObject = nullptr;
        if (definitionID != kStringDefinitionID) {
            return QRX_E_CLASSNOTREG;
        }
        if (iid != kDefinitionIID && iid != kUnknownIID) {
            return QRX_E_NOINTERFACE;
        }
        auto* definition = new (std::nothrow) StringDefinition();
        if (definition == nullptr) {
            return QRX_E_OUTOFMEMORY;
        }
        *ppObject = static_cast<IQRXDefinition*>(definition);
        return 0;
    }

private:
    const std::uint32_t _logMode; ///< given to every sink it makes
};

} // namespace

void objectCreated() {
    gLiveObjects.fetch_add(1, std::memory_order_relaxed);
}
void objectDestroyed() {
    gLiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace qrx

std::int32_t QRXCreateComponentFactory(IQRXComponentFactory** ppFactory) {
    if (ppFactory == nullptr) {
        return QRX_E_POINTER;
    }
    *ppFactory = new (std::nothrow) qrx::ComponentFactory(kQRXLogFileRequired);
    return *ppFactory != nullptr ? 0 : QRX_E_OUTOFMEMORY;
}

std::int32_t QRXCreateComponentFactoryWithLogMode(std::uint32_t logMode, IQRXComponentFactory** ppFactory) {
    if (ppFactory == nullptr) {
        return QRX_E_POINTER;
    }
    *ppFactory = nullptr;
    if (logMode > kQRXLogFileOff) {
        return QRX_E_INVALIDARG;
    }
    *ppFactory = new (std::nothrow) qrx::ComponentFactory(logMode);
    return *ppFactory != nullptr ? 0 : QRX_E_OUTOFMEMORY;
}

std::uint32_t QRXHostLiveObjectCount() {
    return qrx::gLiveObjects.load(std::memory_order_relaxed);
}
