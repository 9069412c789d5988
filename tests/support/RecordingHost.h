// SPDX-License-Identifier: Apache-2.0
// A recording test host: a string class object and string objects that note every call they receive.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavtest {

/// `ascii` as raw text of units `Unit`, with its terminating zero unit.
template <class Unit>
std::vector<Unit> rawText(const std::string& ascii) {
    std::vector<Unit> units(ascii.begin(), ascii.end());
    units.push_back(0);
    return units;
}

/// One call that reached an object of a RecordingHost, with the arguments that tests look at.
struct RecordedCall {
    std::string operation;      ///< the interface operation: "AssignUTF8", "CreateInstance", "Release", ...
    int object = 0;             ///< id of the string called (0: the class object)
    std::int32_t type = 0;      ///< the encoding argument, where there is one
    std::uint32_t count = 0;    ///< the count or size argument, where there is one
    std::int32_t mode = 0;      ///< the comparison mode
    std::int32_t start = 0;     ///< the search start
    std::int32_t index = 0;     ///< the character index
    std::uint32_t value = 0;    ///< the character of SetCharacterUTF32
    int other = 0;              ///< id of a string argument (source, other, what); 0 for none or null
    const void* data = nullptr; ///< the raw data, buffer or out-slot pointer passed
    std::int32_t preset = 0;    ///< what *pResult or *pPosition held when the call came in
    bool pointerPresetNull = true; ///< whether a text or object out-pointer came in null
    bool standardCreate = false;   ///< CreateInstance: itself first, null outer, kStringIID
};

// Kept beside the other host doubles for what they cannot do: a string class of its own, not a wrapper of the
// reference host, so that a test chooses answers the reference host never gives (a Compare result, a found
// position, a positive success, a creation without an object) and sees each call ZAVString makes.
/// An IQRXClassFactory whose IQRXString objects record each call (AddRef and Release included) in call order.
/// Texts are kept one unit per value, whatever the encoding, so tests use ASCII; the getters give the units
/// back in the encoding asked for. A test can make any operation return a chosen result: a negative one is a
/// failure with no effect; a zero or positive one is a success that does its work and returns that value
/// (for the count operations and IsEmpty, the value returned). Compare and the searches write nothing unless
/// told what to write. Objects are counted while alive; the host must outlive every object it made.
class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    /// The class object, to be put in gpStringFactory (not AddRef'ed).
    IQRXClassFactory* classObject();
    /// A new string holding `text` in `type`, with one reference for the caller; not recorded.
    IQRXString* makeString(_qrxUnicodeType type, const std::string& text = std::string());

    const std::vector<RecordedCall>& calls() const { return _calls; }
    /// The operation names of the calls so far, in order.
    std::vector<std::string> operations() const;
    /// The recorded calls of `operation`.
    std::vector<RecordedCall> callsOf(const std::string& operation) const;
    void clearCalls() { _calls.clear(); }

    /// Every later call of `operation` returns `result` (see the class comment).
    void setResult(const std::string& operation, std::int32_t result) { _results[operation] = result; }
    void clearResults() { _results.clear(); }
    /// Every later Compare writes `result`.
    void setCompareResult(std::int32_t result) { _compareResult = result; }
    /// Every later search writes `position`.
    void setFoundPosition(std::int32_t position) { _foundPosition = position; }
    /// CreateInstance succeeds without giving an object.
    void setCreateGivesNull(bool givesNull) { _createGivesNull = givesNull; }

    /// Strings made by this host and still alive.
    std::uint32_t liveStrings() const { return _liveStrings; }

    // Inspecting a string of this host without calling (and so without recording) it.
    static int id(const IQRXString* string);
    static std::uint32_t references(const IQRXString* string);
    static std::string text(const IQRXString* string);
    static _qrxUnicodeType type(const IQRXString* string);

private:
    friend class RecordingString;
    friend class RecordingClassObject;

    RecordedCall& record(const std::string& operation, int object);
    std::optional<std::int32_t> resultFor(const std::string& operation) const;
    IQRXString* newString(_qrxUnicodeType type, std::vector<std::uint32_t> units);

    std::vector<RecordedCall> _calls;
    std::map<std::string, std::int32_t> _results;
    std::optional<std::int32_t> _compareResult;
    std::optional<std::int32_t> _foundPosition;
    bool _createGivesNull = false;
    std::uint32_t _liveStrings = 0;
    int _nextId = 1;
    IQRXClassFactory* _classObject = nullptr;
};

/// A test whose library uses a RecordingHost as its string class object; it ends with no string alive.
class RecordedLibrary : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A wrapper that owns a new recording string holding `text` in `type`.
    UTIL::ZAVString owning(_qrxUnicodeType type, const std::string& text) {
        return UTIL::ZAVString(host.makeString(type, text), 1);
    }

    RecordingHost host;
};

} // namespace zavtest
