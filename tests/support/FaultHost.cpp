// SPDX-License-Identifier: Apache-2.0
// The fault-injecting host: wrappers over the reference host's objects that fail the N-th counted call.
#include "FaultHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace zavtest::fault {
namespace {

std::atomic<std::uint32_t> gCalls{0};
std::atomic<std::uint32_t> gFailAt{0};
std::atomic<bool> gArmed{false};
std::atomic<bool> gInjected{false};
std::atomic<std::int32_t> gCode{kInjectedCode};
std::atomic<const char*> gInjectedCall{""};
std::atomic<std::uint32_t> gLive{0};

std::uint32_t gStep = 0; // the N of the running sweep step, 0 outside a sweep
bool gStepNull = false;  // whether the running sweep gives null objects instead of failures
bool gSawRearm = false;  // whether the operation of the running sweep called rearm()
std::uint32_t gSweptOperations = 0;
std::uint32_t gSweptPoints = 0;
std::uint32_t gNullOperations = 0; // the same for object-less creations
std::uint32_t gNullPoints = 0;

/// Prints, when the test program ends, what its sweeps covered.
class SweepTotals : public testing::Environment {
public:
    void TearDown() override {
        if (gSweptOperations != 0) {
            std::printf("[ SWEPT    ] %u operations, %u injection points\n", gSweptOperations, gSweptPoints);
        }
        if (gNullOperations != 0) {
            std::printf("[ SWEPT    ] %u operations, %u object-less creations\n", gNullOperations,
                        gNullPoints);
        }
    }
};

const testing::Environment* const kSweepTotals = testing::AddGlobalTestEnvironment(new SweepTotals());

std::atomic<bool> gNullMode{false}; // the armed call succeeds without an object instead of failing

enum class Hit { none, fail, null };

/// Counts one call of `name` (`creation` for the calls that give a new object) and says whether it is the
/// armed one and what it does: fail with `*pCode`, or succeed without an object. While null objects are
/// armed only creation calls are counted.
Hit takeHit(const char* name, bool creation, std::int32_t* pCode) {
    const bool nullMode = gNullMode.load(std::memory_order_acquire);
    if (nullMode && !creation) {
        return Hit::none;
    }
    const std::uint32_t n = gCalls.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (gArmed.load(std::memory_order_acquire) && n == gFailAt.load(std::memory_order_acquire)) {
        gInjected.store(true, std::memory_order_release);
        gInjectedCall.store(name, std::memory_order_release);
        *pCode = gCode.load(std::memory_order_acquire);
        return nullMode ? Hit::null : Hit::fail;
    }
    return Hit::none;
}

// Counts the enclosing operation and returns the injected code when it is the armed call.
#define FAULT_POINT(name)                                                                                    \
    do {                                                                                                     \
        std::int32_t injectedCode_ = 0;                                                                      \
        if (takeHit(name, false, &injectedCode_) == Hit::fail) {                                             \
            return injectedCode_;                                                                            \
        }                                                                                                    \
    } while (false)

// The same for a call that gives a new object (its out-argument already null): a null-object hit returns
// success without one.
#define CREATION_POINT(name)                                                                                 \
    do {                                                                                                     \
        std::int32_t injectedCode_ = 0;                                                                      \
        switch (takeHit(name, true, &injectedCode_)) {                                                       \
        case Hit::fail:                                                                                      \
            return injectedCode_;                                                                            \
        case Hit::null:                                                                                      \
            return 0;                                                                                        \
        case Hit::none:                                                                                      \
            break;                                                                                           \
        }                                                                                                    \
    } while (false)

/// The IQRXUnknown part of every wrapper: its own reference count; the wrapped object's one reference is
/// released with the last reference to the wrapper.
template <class Interface>
class Wrapper : public Interface {
public:
    Wrapper(Interface* inner, const QRXID& iid) : _inner(inner), _iid(iid) {
        gLive.fetch_add(1, std::memory_order_relaxed);
    }
    Wrapper(const Wrapper&) = delete;
    Wrapper& operator=(const Wrapper&) = delete;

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

    Interface* inner() const { return _inner; }

protected:
    virtual ~Wrapper() {
        _inner->Release();
        gLive.fetch_sub(1, std::memory_order_relaxed);
    }

    Interface* _inner;

private:
    std::atomic<std::uint32_t> _refs{1};
    QRXID _iid;
};

/// Replaces the new reference in `*ppObject` (of interface Inner) by a wrapper of type W holding it. When no
/// wrapper can be allocated the reference is released and the slot emptied, as a host out of memory would.
template <class W, class Inner>
std::int32_t wrapOut(std::int32_t result, void** ppObject) {
    if (result < 0 || ppObject == nullptr || *ppObject == nullptr) {
        return result;
    }
    auto* inner = static_cast<Inner*>(*ppObject);
    auto* wrapper = new (std::nothrow) W(inner);
    if (wrapper == nullptr) {
        inner->Release();
        *ppObject = nullptr;
        return QRX_E_OUTOFMEMORY;
    }
    *ppObject = static_cast<Inner*>(wrapper);
    return result;
}

void clearOut(void** ppObject) {
    if (ppObject != nullptr) {
        *ppObject = nullptr;
    }
}

class FaultString final : public Wrapper<IQRXString> {
public:
    explicit FaultString(IQRXString* inner) : Wrapper(inner, kStringIID) {}

    std::int32_t QRX_CALL Assign(_qrxUnicodeType type, IQRXString* source) override {
        FAULT_POINT("Assign");
        return _inner->Assign(type, unwrap(source));
    }
    std::int32_t QRX_CALL AssignUTF8(_qrxUnicodeType type, const unsigned char* data,
                                     std::uint32_t count) override {
        FAULT_POINT("AssignUTF8");
        return _inner->AssignUTF8(type, data, count);
    }
    std::int32_t QRX_CALL AssignUTF16(_qrxUnicodeType type, const unsigned short* data,
                                      std::uint32_t count) override {
        FAULT_POINT("AssignUTF16");
        return _inner->AssignUTF16(type, data, count);
    }
    std::int32_t QRX_CALL AssignUTF32(_qrxUnicodeType type, const std::uint32_t* data,
                                      std::uint32_t count) override {
        FAULT_POINT("AssignUTF32");
        return _inner->AssignUTF32(type, data, count);
    }
    std::int32_t QRX_CALL AssignWCHAR(_qrxUnicodeType type, const unsigned short* data,
                                      std::uint32_t count) override {
        FAULT_POINT("AssignWCHAR");
        return _inner->AssignWCHAR(type, data, count);
    }
    std::int32_t QRX_CALL ConvertTo(_qrxUnicodeType type) override {
        FAULT_POINT("ConvertTo");
        return _inner->ConvertTo(type);
    }
    std::int32_t QRX_CALL ToLower() override {
        FAULT_POINT("ToLower");
        return _inner->ToLower();
    }
    std::int32_t QRX_CALL ToUpper() override {
        FAULT_POINT("ToUpper");
        return _inner->ToUpper();
    }
    std::int32_t QRX_CALL Duplicate(_qrxUnicodeType type, IQRXString** ppCopy) override {
        if (ppCopy != nullptr) {
            *ppCopy = nullptr;
        }
        CREATION_POINT("Duplicate");
        return wrapOut<FaultString, IQRXString>(_inner->Duplicate(type, ppCopy),
                                                reinterpret_cast<void**>(ppCopy));
    }
    std::int32_t QRX_CALL Append(IQRXString* source) override {
        FAULT_POINT("Append");
        return _inner->Append(unwrap(source));
    }
    std::int32_t QRX_CALL AppendUTF8(const unsigned char* data, std::uint32_t count) override {
        FAULT_POINT("AppendUTF8");
        return _inner->AppendUTF8(data, count);
    }
    std::int32_t QRX_CALL AppendUTF16(const unsigned short* data, std::uint32_t count) override {
        FAULT_POINT("AppendUTF16");
        return _inner->AppendUTF16(data, count);
    }
    std::int32_t QRX_CALL AppendUTF32(const std::uint32_t* data, std::uint32_t count) override {
        FAULT_POINT("AppendUTF32");
        return _inner->AppendUTF32(data, count);
    }
    std::int32_t QRX_CALL Reserved5() override { return _inner->Reserved5(); }
    std::int32_t QRX_CALL GetUTF8String(const unsigned char** ppText) override {
        FAULT_POINT("GetUTF8String");
        return _inner->GetUTF8String(ppText);
    }
    std::int32_t QRX_CALL GetUTF16String(const unsigned short** ppText) override {
        FAULT_POINT("GetUTF16String");
        return _inner->GetUTF16String(ppText);
    }
    std::int32_t QRX_CALL GetUTF32String(const std::uint32_t** ppText) override {
        FAULT_POINT("GetUTF32String");
        return _inner->GetUTF32String(ppText);
    }
    std::int32_t QRX_CALL GetWCHARString(const unsigned short** ppText) override {
        FAULT_POINT("GetWCHARString");
        return _inner->GetWCHARString(ppText);
    }
    std::uint32_t QRX_CALL GetByteCount() override { return _inner->GetByteCount(); }
    std::uint32_t QRX_CALL GetCodePointCount() override { return _inner->GetCodePointCount(); }
    std::uint32_t QRX_CALL GetNumCharacters() override { return _inner->GetNumCharacters(); }
    std::int32_t QRX_CALL Compare(IQRXString* other, std::int32_t* pResult, std::int32_t mode) override {
        FAULT_POINT("Compare");
        return _inner->Compare(unwrap(other), pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF8(const unsigned char* data, std::uint32_t count, std::int32_t* pResult,
                                      std::int32_t mode) override {
        FAULT_POINT("CompareUTF8");
        return _inner->CompareUTF8(data, count, pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF16(const unsigned short* data, std::uint32_t count, std::int32_t* pResult,
                                       std::int32_t mode) override {
        FAULT_POINT("CompareUTF16");
        return _inner->CompareUTF16(data, count, pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF32(const std::uint32_t* data, std::uint32_t count, std::int32_t* pResult,
                                       std::int32_t mode) override {
        FAULT_POINT("CompareUTF32");
        return _inner->CompareUTF32(data, count, pResult, mode);
    }
    std::int32_t QRX_CALL Reserved8() override { return _inner->Reserved8(); }
    std::int32_t QRX_CALL FindString(IQRXString* what, std::int32_t start, std::int32_t* pPosition) override {
        FAULT_POINT("FindString");
        return _inner->FindString(unwrap(what), start, pPosition);
    }
    std::int32_t QRX_CALL FindStringUTF8(const unsigned char* data, std::uint32_t count, std::int32_t start,
                                         std::int32_t* pPosition) override {
        FAULT_POINT("FindStringUTF8");
        return _inner->FindStringUTF8(data, count, start, pPosition);
    }
    std::int32_t QRX_CALL FindStringUTF16(const unsigned short* data, std::uint32_t count, std::int32_t start,
                                          std::int32_t* pPosition) override {
        FAULT_POINT("FindStringUTF16");
        return _inner->FindStringUTF16(data, count, start, pPosition);
    }
    std::int32_t QRX_CALL FindStringUTF32(const std::uint32_t* data, std::uint32_t count, std::int32_t start,
                                          std::int32_t* pPosition) override {
        FAULT_POINT("FindStringUTF32");
        return _inner->FindStringUTF32(data, count, start, pPosition);
    }
    std::int32_t QRX_CALL Reserved9() override { return _inner->Reserved9(); }
    std::int32_t QRX_CALL FindStringReverse(IQRXString* what, std::int32_t start,
                                            std::int32_t* pPosition) override {
        FAULT_POINT("FindStringReverse");
        return _inner->FindStringReverse(unwrap(what), start, pPosition);
    }
    std::int32_t QRX_CALL FindStringReverseUTF8(const unsigned char* data, std::uint32_t count,
                                                std::int32_t start, std::int32_t* pPosition) override {
        FAULT_POINT("FindStringReverseUTF8");
        return _inner->FindStringReverseUTF8(data, count, start, pPosition);
    }
    std::int32_t QRX_CALL FindStringReverseUTF16(const unsigned short* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) override {
        FAULT_POINT("FindStringReverseUTF16");
        return _inner->FindStringReverseUTF16(data, count, start, pPosition);
    }
    std::int32_t QRX_CALL FindStringReverseUTF32(const std::uint32_t* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) override {
        FAULT_POINT("FindStringReverseUTF32");
        return _inner->FindStringReverseUTF32(data, count, start, pPosition);
    }
    std::int32_t QRX_CALL Reserved10() override { return _inner->Reserved10(); }
    std::int32_t QRX_CALL GetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                           std::uint32_t* pCount) override {
        FAULT_POINT("GetCharacterUTF8");
        return _inner->GetCharacterUTF8(index, buffer, pCount);
    }
    std::int32_t QRX_CALL SetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                           std::uint32_t count) override {
        FAULT_POINT("SetCharacterUTF8");
        return _inner->SetCharacterUTF8(index, buffer, count);
    }
    std::int32_t QRX_CALL GetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                            std::uint32_t* pCount) override {
        FAULT_POINT("GetCharacterUTF16");
        return _inner->GetCharacterUTF16(index, buffer, pCount);
    }
    std::int32_t QRX_CALL SetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                            std::uint32_t count) override {
        FAULT_POINT("SetCharacterUTF16");
        return _inner->SetCharacterUTF16(index, buffer, count);
    }
    std::int32_t QRX_CALL GetCharacterUTF32(std::int32_t index, std::uint32_t* pCharacter) override {
        FAULT_POINT("GetCharacterUTF32");
        return _inner->GetCharacterUTF32(index, pCharacter);
    }
    std::int32_t QRX_CALL SetCharacterUTF32(std::int32_t index, std::uint32_t character) override {
        FAULT_POINT("SetCharacterUTF32");
        return _inner->SetCharacterUTF32(index, character);
    }
    std::int32_t QRX_CALL Reserved11() override { return _inner->Reserved11(); }
    std::int32_t QRX_CALL SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer,
                                            std::uint32_t size) override {
        FAULT_POINT("SetExternalBuffer");
        return _inner->SetExternalBuffer(type, buffer, size);
    }
    std::int32_t QRX_CALL RemoveExternalBuffer(unsigned char** ppBuffer) override {
        FAULT_POINT("RemoveExternalBuffer");
        return _inner->RemoveExternalBuffer(ppBuffer);
    }
    _qrxUnicodeType QRX_CALL GetUnicodeType() override { return _inner->GetUnicodeType(); }
    std::int32_t QRX_CALL IsEmpty() override { return _inner->IsEmpty(); }
    std::int32_t QRX_CALL Clear() override {
        FAULT_POINT("Clear");
        return _inner->Clear();
    }
};

class FaultClassFactory final : public Wrapper<IQRXClassFactory> {
public:
    explicit FaultClassFactory(IQRXClassFactory* inner) : Wrapper(inner, kClassFactoryIID) {}

    std::int32_t QRX_CALL CreateInstance(IQRXUnknown* pFactory, IQRXUnknown* pOuter, const QRXID& iid,
                                         void** ppObject) override {
        clearOut(ppObject);
        CREATION_POINT("CreateInstance");
        // The caller names this wrapper as the class object; the wrapped host expects itself.
        IQRXUnknown* self = static_cast<IQRXClassFactory*>(this);
        IQRXUnknown* factory = pFactory == self ? _inner : pFactory;
        const std::int32_t result = _inner->CreateInstance(factory, pOuter, iid, ppObject);
        return iid == kStringIID ? wrapOut<FaultString, IQRXString>(result, ppObject) : result;
    }
};

class FaultLogger final : public Wrapper<IQRXLogger> {
public:
    explicit FaultLogger(IQRXLogger* inner) : Wrapper(inner, kLoggerIID) {}

    std::int32_t QRX_CALL SetLogFile(IQRXString* path) override {
        FAULT_POINT("SetLogFile");
        return _inner->SetLogFile(unwrap(path));
    }
    std::int32_t QRX_CALL Shutdown() override {
        FAULT_POINT("Shutdown");
        return _inner->Shutdown();
    }
    std::int32_t QRX_CALL SetLogLevel(std::uint32_t level) override {
        FAULT_POINT("SetLogLevel");
        return _inner->SetLogLevel(level);
    }
    std::uint32_t QRX_CALL GetLogLevel() override { return _inner->GetLogLevel(); }
    std::int32_t QRX_VARCALL Log(_qrxDebugLevel level, const unsigned char* module,
                                 const unsigned char* format, ...) override {
        FAULT_POINT("Log");
        va_list args;
        va_start(args, format);
        const std::int32_t result = _inner->LogV(level, module, format, args);
        va_end(args);
        return result;
    }
    std::int32_t QRX_CALL Reserved1() override { return _inner->Reserved1(); }
    std::int32_t QRX_CALL Reserved2() override { return _inner->Reserved2(); }
    std::int32_t QRX_CALL LogV(_qrxDebugLevel level, const unsigned char* module, const unsigned char* format,
                               va_list args) override {
        FAULT_POINT("LogV");
        return _inner->LogV(level, module, format, args);
    }
    std::int32_t QRX_CALL LogVUTF16(_qrxDebugLevel level, const unsigned short* module,
                                    const unsigned short* format, va_list args) override {
        FAULT_POINT("LogVUTF16");
        return _inner->LogVUTF16(level, module, format, args);
    }
    std::int32_t QRX_CALL LogVUTF32(_qrxDebugLevel level, const std::uint32_t* module,
                                    const std::uint32_t* format, va_list args) override {
        FAULT_POINT("LogVUTF32");
        return _inner->LogVUTF32(level, module, format, args);
    }
};

class FaultDefinition final : public Wrapper<IQRXDefinition> {
public:
    explicit FaultDefinition(IQRXDefinition* inner) : Wrapper(inner, kDefinitionIID) {}

    std::int32_t QRX_CALL Reserved1() override { return _inner->Reserved1(); }
    std::int32_t QRX_CALL Reserved2() override { return _inner->Reserved2(); }
    std::int32_t QRX_CALL GetAttribute(const QRXID& attributeID, const QRXID& typeID, void* buffer,
                                       std::uint32_t size) override {
        FAULT_POINT("GetAttribute");
        return _inner->GetAttribute(attributeID, typeID, buffer, size);
    }
};

class FaultComponentFactory final : public Wrapper<IQRXComponentFactory> {
public:
    explicit FaultComponentFactory(IQRXComponentFactory* inner) : Wrapper(inner, kUnknownIID) {}

    std::int32_t QRX_CALL CreateComponent(const QRXID& classID, IQRXUnknown* pOuter, const QRXID& iid,
                                          void** ppObject) override {
        clearOut(ppObject);
        CREATION_POINT("CreateComponent");
        const std::int32_t result = _inner->CreateComponent(classID, pOuter, iid, ppObject);
        return iid == kLoggerIID ? wrapOut<FaultLogger, IQRXLogger>(result, ppObject) : result;
    }
    std::int32_t QRX_CALL Reserved1() override { return _inner->Reserved1(); }
    std::int32_t QRX_CALL GetClassObject(const QRXID& classID, const QRXID& iid, void** ppObject) override {
        clearOut(ppObject);
        CREATION_POINT("GetClassObject");
        const std::int32_t result = _inner->GetClassObject(classID, iid, ppObject);
        return iid == kClassFactoryIID ? wrapOut<FaultClassFactory, IQRXClassFactory>(result, ppObject)
                                       : result;
    }
    std::int32_t QRX_CALL GetDefinition(const QRXID& definitionID, const QRXID& iid,
                                        void** ppObject) override {
        clearOut(ppObject);
        CREATION_POINT("GetDefinition");
        const std::int32_t result = _inner->GetDefinition(definitionID, iid, ppObject);
        return iid == kDefinitionIID ? wrapOut<FaultDefinition, IQRXDefinition>(result, ppObject) : result;
    }
};

} // namespace

void arm(std::uint32_t n, std::int32_t code) {
    gArmed.store(false, std::memory_order_release);
    gNullMode.store(false, std::memory_order_release);
    gCode.store(code, std::memory_order_release);
    gFailAt.store(n, std::memory_order_release);
    gInjected.store(false, std::memory_order_release);
    gInjectedCall.store("", std::memory_order_release);
    gCalls.store(0, std::memory_order_release);
    gArmed.store(true, std::memory_order_release);
}

void armNullObject(std::uint32_t n) {
    arm(n, 0);
    gNullMode.store(true, std::memory_order_release);
}

void disarm() {
    gArmed.store(false, std::memory_order_release);
}

std::uint32_t calls() {
    return gCalls.load(std::memory_order_acquire);
}

void resetCount() {
    gCalls.store(0, std::memory_order_release);
}

bool injected() {
    return gInjected.load(std::memory_order_acquire);
}

const char* injectedCall() {
    return gInjectedCall.load(std::memory_order_acquire);
}

std::uint32_t liveObjects() {
    return gLive.load(std::memory_order_relaxed);
}

std::int32_t createFactory(IQRXComponentFactory** ppFactory) {
    if (ppFactory == nullptr) {
        return QRX_E_POINTER;
    }
    *ppFactory = nullptr;
    IQRXComponentFactory* inner = nullptr;
    const std::int32_t result = QRXCreateComponentFactory(&inner);
    void* slot = inner;
    const std::int32_t wrapped = wrapOut<FaultComponentFactory, IQRXComponentFactory>(result, &slot);
    if (wrapped < 0) {
        return wrapped;
    }
    *ppFactory = static_cast<IQRXComponentFactory*>(slot);
    return wrapped;
}

IQRXString* unwrap(IQRXString* string) {
    auto* wrapper = dynamic_cast<FaultString*>(string);
    return wrapper != nullptr ? wrapper->inner() : string;
}

void rearm() {
    gSawRearm = true;
    if (gStep != 0 && gStepNull) {
        armNullObject(gStep);
    } else if (gStep != 0) {
        arm(gStep, kInjectedCode);
    }
}

std::uint32_t sweep(const std::string& name, const std::function<void()>& operation, const Outcome& outcome) {
    // Far more than any operation makes; a sweep that gets here never completes.
    constexpr std::uint32_t kMaxSteps = 100000;
    const std::uint32_t hostBefore = QRXHostLiveObjectCount();
    const std::uint32_t wrappersBefore = liveObjects();
    std::uint32_t points = 0;
    // A first run without injection: it must succeed, and it tells whether the operation has a setup of its
    // own (it calls rearm()), which then runs without injection in every step.
    {
        SCOPED_TRACE(name + ", no failure injected");
        gStep = 0;
        gSawRearm = false;
        disarm();
        std::int32_t code = 0;
        try {
            operation();
        } catch (std::int32_t thrown) {
            code = thrown;
        } catch (...) {
            ADD_FAILURE() << "an exception other than a result code escaped";
        }
        EXPECT_EQ(code, 0) << "the operation fails without an injected failure";
        EXPECT_EQ(QRXHostLiveObjectCount(), hostBefore) << "host objects leaked";
        EXPECT_EQ(liveObjects(), wrappersBefore) << "wrapper objects leaked";
    }
    const bool hasSetup = gSawRearm;
    for (std::uint32_t n = 1; n <= kMaxSteps; ++n) {
        SCOPED_TRACE(name + (outcome.nullObjects ? ", object-less creation " : ", failing call ") +
                     std::to_string(n));
        gStep = n;
        gStepNull = outcome.nullObjects;
        if (hasSetup) {
            disarm();
            gInjected.store(false, std::memory_order_release);
            gInjectedCall.store("", std::memory_order_release);
        } else if (outcome.nullObjects) {
            armNullObject(n);
        } else {
            arm(n);
        }
        std::int32_t code = 0;
        bool other = false;
        try {
            operation();
        } catch (std::int32_t thrown) {
            code = thrown;
        } catch (...) {
            other = true;
        }
        disarm();
        gStep = 0;
        gStepNull = false;
        const bool reached = injected();
        const std::string call = injectedCall();
        EXPECT_FALSE(other) << "an exception other than a result code escaped (failing " << call << ")";
        EXPECT_EQ(QRXHostLiveObjectCount(), hostBefore) << "host objects leaked (failing " << call << ")";
        EXPECT_EQ(liveObjects(), wrappersBefore) << "wrapper objects leaked (failing " << call << ")";
        if (!reached) {
            EXPECT_EQ(code, 0) << "failed without an injected failure";
            break;
        }
        ++points;
        bool ignored = false;
        for (const char* each : outcome.ignoredCalls) {
            ignored = ignored || call == each;
        }
        if (outcome.nullObjects) {
            for (const NullOutcome& each : outcome.nullOutcomes) {
                if (call == each.call) {
                    EXPECT_EQ(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(each.code))
                        << call << " succeeded without an object";
                }
            }
        } else if (ignored) {
            EXPECT_EQ(code, 0) << "the failure of " << call << " is ignored by design";
        } else {
            bool stated = false;
            for (std::int32_t each : outcome.stated) {
                stated = stated || code == each;
            }
            if (!stated) {
                EXPECT_EQ(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(kInjectedCode))
                    << "the injected failure of " << call << " did not reach the caller";
            }
        }
        if (testing::Test::HasFatalFailure() || n == kMaxSteps) {
            ADD_FAILURE() << "the sweep did not complete";
            break;
        }
    }
    if (outcome.nullObjects) {
        ++gNullOperations;
        gNullPoints += points;
    } else {
        ++gSweptOperations;
        gSweptPoints += points;
    }
    std::printf("[ SWEPT    ] %s: %u %s\n", name.c_str(), points,
                outcome.nullObjects ? "object-less creations" : "injection points");
    return points;
}

std::uint32_t sweptOperations() {
    return gSweptOperations;
}

std::uint32_t sweptPoints() {
    return gSweptPoints;
}

} // namespace zavtest::fault
