// SPDX-License-Identifier: Apache-2.0
// A recording component factory: the start-up's host calls in order, with their arguments, and failures on
// demand.
#pragma once

#include "QRXInterfaces.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zavtest {

/// One call that reached the recording factory or one of the objects it gave out.
struct FactoryCall {
    std::string
        operation; ///< "GetDefinition", "Definition.GetAttribute", "Logger.SetLogFile", "Logger.Release"...
    QRXID id{};    ///< the class, definition or attribute identifier passed
    QRXID iid{};   ///< the interface or attribute type identifier passed
    std::uint32_t value =
        0;                 ///< the buffer size of GetAttribute, the level of SetLogLevel and of the Log forms
    bool outerNull = true; ///< CreateComponent and CreateInstance: the outer object was null
    bool selfFirst = false;       ///< CreateInstance: the class object passed itself first
    bool outPresetNull = true;    ///< the out-argument held null when the call came in
    std::string text;             ///< SetLogFile: the path's UTF-8 text; the Log forms: the format as UTF-8
    std::string module;           ///< the Log forms: the module name as UTF-8
    bool moduleNull = false;      ///< the Log forms: the module name was null
    const void* format = nullptr; ///< the Log forms: the format pointer itself
};

// Kept beside the other host doubles for what they cannot do: the start-up's calls listed in order with their
// arguments, failures and hooks chosen by operation name, and a sink that keeps the library's messages
// (FaultHost fails the N-th call of any operation and lists nothing; RecordingHost has no factory, definition
// or sink).
/// An IQRXComponentFactory that hands out a recording definition, a recording string class object and a
/// recording log sink and notes every call they receive, AddRef and Release included, in call order. The
/// definition and the class object forward to the reference host (so the string objects they lead to are
/// real); the sink only records. A test can make any operation fail, succeed without an object, or run a
/// hook first (a hook may throw, or call ZAVInitialize again). The objects are counted while alive; the
/// factory must outlive every object it gave out.
class RecordingFactory {
public:
    RecordingFactory();
    ~RecordingFactory();
    RecordingFactory(const RecordingFactory&) = delete;
    RecordingFactory& operator=(const RecordingFactory&) = delete;

    /// The factory to pass to ZAVInitialize (owned by this object; not AddRef'ed).
    IQRXComponentFactory* factory();

    const std::vector<FactoryCall>& calls() const { return _calls; }
    /// The operation names of the calls so far, in order.
    std::vector<std::string> operations() const;
    /// The recorded calls of `operation`.
    std::vector<FactoryCall> callsOf(const std::string& operation) const;
    void clearCalls() { _calls.clear(); }

    /// Every later call of `operation` fails with `result` (negative) and gives no object.
    void setFailure(const std::string& operation, std::int32_t result) { _failures[operation] = result; }
    /// Every later call of `operation` (GetDefinition, GetClassObject, CreateComponent) reports success
    /// without giving an object.
    void setGivesNoObject(const std::string& operation) { _givesNoObject.insert(operation); }
    /// `hook` runs at the start of every later call of `operation`, before it is recorded.
    void setHook(const std::string& operation, std::function<void()> hook) {
        _hooks[operation] = std::move(hook);
    }
    void clearHooks() { _hooks.clear(); }

    /// Every later GetLogLevel of the sink returns `level`; SetLogLevel changes it too.
    void setSinkLevel(std::uint32_t level) { _sinkLevel = level; }

    /// The objects this factory made that are still alive (the factory itself not included).
    std::uint32_t liveObjects() const { return _liveObjects; }
    /// The string class object and sink last given out (for comparing with gpStringFactory and gpLogger).
    const void* lastClassObject() const { return _lastClassObject; }
    const void* lastSink() const { return _lastSink; }

    // Used by the recording objects.
    void record(FactoryCall call);
    /// Runs the hook of `operation`, records it, and gives the failure set for it (0 for none).
    std::int32_t enter(FactoryCall call);
    bool givesNoObject(const std::string& operation) const { return _givesNoObject.count(operation) != 0; }
    void objectCreated() { ++_liveObjects; }
    void objectDestroyed() { --_liveObjects; }
    IQRXComponentFactory* reference() { return _reference; }
    std::uint32_t& sinkLevel() { return _sinkLevel; }
    void noteClassObject(const void* object) { _lastClassObject = object; }
    void noteSink(const void* object) { _lastSink = object; }

private:
    class Factory;
    Factory* _factory;
    IQRXComponentFactory* _reference = nullptr;
    std::vector<FactoryCall> _calls;
    std::map<std::string, std::int32_t> _failures;
    std::set<std::string> _givesNoObject;
    std::map<std::string, std::function<void()>> _hooks;
    std::uint32_t _liveObjects = 0;
    std::uint32_t _sinkLevel = 0;
    const void* _lastClassObject = nullptr;
    const void* _lastSink = nullptr;
};

} // namespace zavtest
