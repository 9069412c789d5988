// SPDX-License-Identifier: Apache-2.0
// A fault-injecting host: wraps the reference host and makes the N-th host call fail on demand; a fixture
// that gives the library its string class object.
#pragma once

#include "QRXHost.h"
#include "ZAVString.h"
#include "ZAVTestSupport.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zavtest::fault {

// Kept beside the other host doubles for what they cannot do: it wraps every object of the reference host,
// strings included, and fails the N-th call whatever it is, so that a sweep reaches each failure point of an
// operation without naming it (RecordingFactory fails and lists named start-up calls; RecordingHost is a
// string class of its own that gives answers the reference host never gives).

/// The code an injected failure returns unless another one is chosen; no host or library code has this value.
inline constexpr std::int32_t kInjectedCode = static_cast<std::int32_t>(0x8FA17001u);

/// Counted calls are every host operation that returns a result code: on the factory CreateComponent,
/// GetClassObject and GetDefinition; GetAttribute on the definition; CreateInstance on the class object;
/// every string operation except AddRef/Release/QueryInterface and the ones that return a value
/// (GetByteCount, GetCodePointCount, GetNumCharacters, GetUnicodeType, IsEmpty); every sink operation except
/// GetLogLevel. A failing call is not forwarded: it returns the chosen code and leaves object out-arguments
/// null.
///
/// The counter is process-wide and atomic; `arm` resets it.

/// From now on the `n`-th counted call (n >= 1) fails with `code`; the count starts again at zero.
void arm(std::uint32_t n, std::int32_t code = kInjectedCode);
/// From now on the `n`-th call that gives a new object (CreateInstance, Duplicate, CreateComponent,
/// GetClassObject, GetDefinition) succeeds without giving one: it returns 0 and leaves the out-argument
/// null. Only those calls are counted meanwhile.
void armNullObject(std::uint32_t n);
/// Stops injecting (the armed call, if not reached, never fails). Calls are still counted.
void disarm();
/// Counted calls since the last `arm` or `resetCount`.
std::uint32_t calls();
/// Sets the call count to zero without arming.
void resetCount();
/// Whether the armed failure was injected since the last `arm`.
bool injected();
/// The name of the operation that received the injected failure ("AssignUTF8"), or "" when none did.
const char* injectedCall();

/// The wrapper objects alive in the process (each holds one reference to the host object it wraps, so a
/// leaked wrapper also shows in QRXHostLiveObjectCount()).
std::uint32_t liveObjects();

/// Creates a new reference-host component factory and hands back, with one reference in `*ppFactory`, a
/// wrapper around it. Everything obtained through the wrapper (definitions, class objects, strings, sinks)
/// is wrapped as well. Returns the reference host's result; this call itself is never counted.
std::int32_t createFactory(IQRXComponentFactory** ppFactory);

/// The host object behind a wrapper string, or `string` itself when it is not one of ours. No reference.
IQRXString* unwrap(IQRXString* string);

/// Arms the failure at call `n` for the lifetime of the guard and disarms it on destruction.
class Armed {
public:
    explicit Armed(std::uint32_t n, std::int32_t code = kInjectedCode) { arm(n, code); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    ~Armed() { disarm(); }
};

/// What an operation gives when one creation call succeeds without an object.
struct NullOutcome {
    const char* call;  ///< a creation call: "CreateInstance", "GetDefinition" ...
    std::int32_t code; ///< what the operation gives when that call succeeds without an object (0: success)
};

/// What a sweep accepts from an operation whose call `injectedCall` failed with the injected code: by default
/// only that code thrown or returned. `ignoredCalls` names the calls whose failure the operation ignores by
/// design (their failure then ends in success, 0). A plain value: tables of cases keep their outcomes.
struct Outcome {
    std::vector<const char*> ignoredCalls = {};
    /// Sweep object-less successes of the creation calls (armNullObject) instead of failures; the outcome
    /// for a call listed in `nullOutcomes` must be its code, for any other call it is left open (only no
    /// crash and no leak are checked).
    bool nullObjects = false;
    std::vector<NullOutcome> nullOutcomes = {};
    /// Codes that the operation may give for an injected failure besides the injected one: the results by
    /// which it reports a failure as its interface states (ZAV_E_DIRNOTFOUND, a null result ...).
    std::vector<std::int32_t> stated = {};
};

/// Runs `operation` once without injection (it must succeed), then once for each N = 1, 2, 3 ... with the
/// N-th counted call failing, until a run completes without reaching the failure. An operation with a setup
/// of its own calls `rearm()` where the operation under test begins: the setup then runs without injection
/// and counting starts there. `disarm()` before a cleanup keeps the cleanup from failing. The operation
/// reports its outcome by returning normally (0), by throwing a std::int32_t, or by throwing a returned
/// code. Each run is checked (GoogleTest expectations): the outcome is the injected code, or 0 when an
/// ignored call failed; the wrapper and host live-object counts are back where they were. Returns the
/// number of runs that reached an injected failure and adds the operation to the totals.
std::uint32_t sweep(const std::string& name, const std::function<void()>& operation,
                    const Outcome& outcome = {});

/// Marks where the operation under test begins: the step's failure comes at the N-th call from here.
void rearm();

/// The operations swept and the injection points reached so far in this process.
std::uint32_t sweptOperations();
std::uint32_t sweptPoints();

/// Sets gpStringFactory to the fault host's (wrapped) string class object, without starting the library,
/// and checks at the end that no wrapped object is left alive.
class StringClassTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(createFactory(&_factory), 0);
        ASSERT_EQ(stringClassObject(_factory, &gpStringFactory), 0);
    }
    void TearDown() override {
        if (gpStringFactory != nullptr) {
            gpStringFactory->Release();
            gpStringFactory = nullptr;
        }
        if (_factory != nullptr) {
            _factory->Release();
        }
        EXPECT_EQ(liveObjects(), 0u);
    }

    IQRXComponentFactory* _factory = nullptr;
};

/// A new host string (through the library's string class object) holding ASCII `text` in `type`, made with
/// injection off.
inline IQRXString* hostString(_qrxUnicodeType type, const char* text) {
    disarm();
    IQRXString* string = nullptr;
    UTIL::ZAVString::CreateString(&string);
    CheckResult(string->AssignUTF8(type, reinterpret_cast<const unsigned char*>(text),
                                   static_cast<std::uint32_t>(std::strlen(text) + 1)));
    return string;
}

} // namespace zavtest::fault
