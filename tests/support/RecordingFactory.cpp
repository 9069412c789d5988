// SPDX-License-Identifier: Apache-2.0
// A recording component factory for the start-up tests.
#include "RecordingFactory.h"

#include "QRXHost.h"

#include <utility>

namespace zavtest {
namespace {

FactoryCall named(std::string operation) {
    FactoryCall call;
    call.operation = std::move(operation);
    return call;
}

/// Narrow text for the record: ASCII stays, every other unit becomes '?'; UTF-8 bytes are kept as they are.
std::string recordText(const unsigned char* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}
template <class Unit>
std::string recordText(const Unit* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

/// The three IQRXUnknown operations of a recording object named `name` ("Definition", "ClassObject",
/// "Logger"): each recorded; the object deletes itself when its count reaches zero.
template <class Interface>
class Recorded : public Interface {
public:
    Recorded(RecordingFactory& owner, const char* name) : _owner(owner), _name(name) {
        _owner.objectCreated();
    }
    virtual ~Recorded() { _owner.objectDestroyed(); }
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;

    std::int32_t QRX_CALL QueryInterface(const QRXID& iid, void** ppObject) override {
        FactoryCall call;
        call.operation = _name + ".QueryInterface";
        call.iid = iid;
        _owner.record(call);
        if (ppObject != nullptr) {
            *ppObject = nullptr;
        }
        return QRX_E_NOINTERFACE;
    }
    std::uint32_t QRX_CALL AddRef() override {
        _owner.record(named(_name + ".AddRef"));
        return ++_refs;
    }
    std::uint32_t QRX_CALL Release() override {
        _owner.record(named(_name + ".Release"));
        const std::uint32_t left = --_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    RecordingFactory& _owner;
    std::string _name;

private:
    std::uint32_t _refs = 1;
};

class Definition final : public Recorded<IQRXDefinition> {
public:
    Definition(RecordingFactory& owner, IQRXDefinition* real) : Recorded(owner, "Definition"), _real(real) {}
    ~Definition() override { _real->Release(); }

    std::int32_t QRX_CALL Reserved1() override { return QRX_E_NOTIMPL; }
    std::int32_t QRX_CALL Reserved2() override { return QRX_E_NOTIMPL; }
    std::int32_t QRX_CALL GetAttribute(const QRXID& attributeID, const QRXID& typeID, void* buffer,
                                       std::uint32_t size) override {
        FactoryCall call;
        call.operation = "Definition.GetAttribute";
        call.id = attributeID;
        call.iid = typeID;
        call.value = size;
        if (const std::int32_t failure = _owner.enter(call)) {
            return failure;
        }
        return _real->GetAttribute(attributeID, typeID, buffer, size);
    }

private:
    IQRXDefinition* _real;
};

class ClassObject final : public Recorded<IQRXClassFactory> {
public:
    ClassObject(RecordingFactory& owner, IQRXClassFactory* real)
        : Recorded(owner, "ClassObject"), _real(real) {}
    ~ClassObject() override { _real->Release(); }

    std::int32_t QRX_CALL CreateInstance(IQRXUnknown* pFactory, IQRXUnknown* pOuter, const QRXID& iid,
                                         void** ppObject) override {
        FactoryCall call;
        call.operation = "ClassObject.CreateInstance";
        call.iid = iid;
        call.selfFirst = pFactory == static_cast<IQRXUnknown*>(this);
        call.outerNull = pOuter == nullptr;
        call.outPresetNull = ppObject != nullptr && *ppObject == nullptr;
        if (const std::int32_t failure = _owner.enter(call)) {
            if (ppObject != nullptr) {
                *ppObject = nullptr;
            }
            return failure;
        }
        return _real->CreateInstance(_real, pOuter, iid, ppObject);
    }

private:
    IQRXClassFactory* _real;
};

class Sink final : public Recorded<IQRXLogger> {
public:
    explicit Sink(RecordingFactory& owner) : Recorded(owner, "Logger") {}

    std::int32_t QRX_CALL SetLogFile(IQRXString* path) override {
        FactoryCall call;
        call.operation = "Logger.SetLogFile";
        if (path != nullptr && path->GetUnicodeType() == kUnicodeTypeUTF8) {
            const unsigned char* text = nullptr;
            path->GetUTF8String(&text);
            call.text = recordText(text);
        }
        return _owner.enter(call);
    }
    std::int32_t QRX_CALL Shutdown() override { return _owner.enter(named("Logger.Shutdown")); }
    std::int32_t QRX_CALL SetLogLevel(std::uint32_t level) override {
        FactoryCall call;
        call.operation = "Logger.SetLogLevel";
        call.value = level;
        if (const std::int32_t failure = _owner.enter(call)) {
            return failure;
        }
        _owner.sinkLevel() = level;
        return 0;
    }
    std::uint32_t QRX_CALL GetLogLevel() override {
        _owner.enter(named("Logger.GetLogLevel"));
        return _owner.sinkLevel();
    }
    std::int32_t QRX_VARCALL Log(_qrxDebugLevel level, const unsigned char* module,
                                 const unsigned char* format, ...) override {
        return logCall("Logger.Log", level, module, format);
    }
    std::int32_t QRX_CALL Reserved1() override { return QRX_E_NOTIMPL; }
    std::int32_t QRX_CALL Reserved2() override { return QRX_E_NOTIMPL; }
    std::int32_t QRX_CALL LogV(_qrxDebugLevel level, const unsigned char* module, const unsigned char* format,
                               va_list) override {
        return logCall("Logger.LogV", level, module, format);
    }
    std::int32_t QRX_CALL LogVUTF16(_qrxDebugLevel level, const unsigned short* module,
                                    const unsigned short* format, va_list) override {
        return logCall("Logger.LogVUTF16", level, module, format);
    }
    std::int32_t QRX_CALL LogVUTF32(_qrxDebugLevel level, const std::uint32_t* module,
                                    const std::uint32_t* format, va_list) override {
        return logCall("Logger.LogVUTF32", level, module, format);
    }

private:
    template <class Unit>
    std::int32_t logCall(const char* operation, _qrxDebugLevel level, const Unit* module,
                         const Unit* format) {
        FactoryCall call;
        call.operation = operation;
        call.value = level;
        call.module = recordText(module);
        call.moduleNull = module == nullptr;
        call.text = recordText(format);
        call.format = format;
        return _owner.enter(call);
    }
};

} // namespace

class RecordingFactory::Factory final : public IQRXComponentFactory {
public:
    explicit Factory(RecordingFactory& owner) : _owner(owner) {}

    std::int32_t QRX_CALL QueryInterface(const QRXID& iid, void** ppObject) override {
        FactoryCall call;
        call.operation = "Factory.QueryInterface";
        call.iid = iid;
        _owner.record(call);
        if (ppObject != nullptr) {
            *ppObject = nullptr;
        }
        return QRX_E_NOINTERFACE;
    }
    // The factory is only borrowed by the library: its count is recorded but it lives as long as its owner.
    std::uint32_t QRX_CALL AddRef() override {
        _owner.record(named("Factory.AddRef"));
        return 2;
    }
    std::uint32_t QRX_CALL Release() override {
        _owner.record(named("Factory.Release"));
        return 1;
    }

    std::int32_t QRX_CALL CreateComponent(const QRXID& classID, IQRXUnknown* pOuter, const QRXID& iid,
                                          void** ppObject) override {
        FactoryCall call;
        call.operation = "CreateComponent";
        call.id = classID;
        call.iid = iid;
        call.outerNull = pOuter == nullptr;
        call.outPresetNull = ppObject != nullptr && *ppObject == nullptr;
        if (const std::int32_t failure = _owner.enter(call)) {
            *ppObject = nullptr;
            return failure;
        }
        if (_owner.givesNoObject(call.operation)) {
            *ppObject = nullptr;
            return 0;
        }
        auto* sink = new Sink(_owner);
        _owner.noteSink(static_cast<IQRXLogger*>(sink));
        *ppObject = static_cast<IQRXLogger*>(sink);
        return 0;
    }

    std::int32_t QRX_CALL Reserved1() override { return QRX_E_NOTIMPL; }

    std::int32_t QRX_CALL GetClassObject(const QRXID& classID, const QRXID& iid, void** ppObject) override {
        FactoryCall call;
        call.operation = "GetClassObject";
        call.id = classID;
        call.iid = iid;
        call.outPresetNull = ppObject != nullptr && *ppObject == nullptr;
        if (const std::int32_t failure = _owner.enter(call)) {
            *ppObject = nullptr;
            return failure;
        }
        if (_owner.givesNoObject(call.operation)) {
            *ppObject = nullptr;
            return 0;
        }
        IQRXClassFactory* real = nullptr;
        const std::int32_t result =
            _owner.reference()->GetClassObject(classID, iid, reinterpret_cast<void**>(&real));
        if (result < 0) {
            *ppObject = nullptr;
            return result;
        }
        auto* classObject = new ClassObject(_owner, real);
        _owner.noteClassObject(static_cast<IQRXClassFactory*>(classObject));
        *ppObject = static_cast<IQRXClassFactory*>(classObject);
        return 0;
    }

    std::int32_t QRX_CALL GetDefinition(const QRXID& definitionID, const QRXID& iid,
                                        void** ppObject) override {
        FactoryCall call;
        call.operation = "GetDefinition";
        call.id = definitionID;
        call.iid = iid;
        call.outPresetNull = ppObject != nullptr && *ppObject == nullptr;
        if (const std::int32_t failure = _owner.enter(call)) {
            *ppObject = nullptr;
            return failure;
        }
        if (_owner.givesNoObject(call.operation)) {
            *ppObject = nullptr;
            return 0;
        }
        IQRXDefinition* real = nullptr;
        const std::int32_t result =
            _owner.reference()->GetDefinition(definitionID, iid, reinterpret_cast<void**>(&real));
        if (result < 0) {
            *ppObject = nullptr;
            return result;
        }
        *ppObject = static_cast<IQRXDefinition*>(new Definition(_owner, real));
        return 0;
    }

private:
    RecordingFactory& _owner;
};

RecordingFactory::RecordingFactory() : _factory(new Factory(*this)) {
    QRXCreateComponentFactory(&_reference);
}

RecordingFactory::~RecordingFactory() {
    delete _factory;
    if (_reference != nullptr) {
        _reference->Release();
    }
}

IQRXComponentFactory* RecordingFactory::factory() {
    return _factory;
}

std::vector<std::string> RecordingFactory::operations() const {
    std::vector<std::string> names;
    names.reserve(_calls.size());
    for (const FactoryCall& call : _calls) {
        names.push_back(call.operation);
    }
    return names;
}

std::vector<FactoryCall> RecordingFactory::callsOf(const std::string& operation) const {
    std::vector<FactoryCall> found;
    for (const FactoryCall& call : _calls) {
        if (call.operation == operation) {
            found.push_back(call);
        }
    }
    return found;
}

void RecordingFactory::record(FactoryCall call) {
    _calls.push_back(std::move(call));
}

std::int32_t RecordingFactory::enter(FactoryCall call) {
    const auto hook = _hooks.find(call.operation);
    const auto failure = _failures.find(call.operation);
    const std::int32_t result = failure != _failures.end() ? failure->second : 0;
    const std::function<void()> run = hook != _hooks.end() ? hook->second : std::function<void()>();
    if (run) {
        run();
    }
    record(std::move(call));
    return result;
}

} // namespace zavtest
