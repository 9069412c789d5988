// SPDX-License-Identifier: Apache-2.0
// The recording test host: class object and string objects that note their calls and fail on demand.
#include "RecordingHost.h"

#include "startup/ZAVGlobals.h"

#include <algorithm>
#include <utility>

namespace zavtest {

namespace {

constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80004001u);

char asciiLower(std::uint32_t unit) {
    return static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
}
char asciiUpper(std::uint32_t unit) {
    return static_cast<char>(unit >= 'a' && unit <= 'z' ? unit - ('a' - 'A') : unit);
}

/// The units of `data` up to `count` or its first zero unit.
template <class Unit>
std::vector<std::uint32_t> unitsOf(const Unit* data, std::uint32_t count) {
    std::vector<std::uint32_t> units;
    for (std::uint32_t i = 0; i < count && data[i] != 0; ++i) {
        units.push_back(static_cast<std::uint32_t>(data[i]));
    }
    return units;
}

} // namespace

/// A string object of the recording host.
class RecordingString final : public IQRXString {
public:
    RecordingString(RecordingHost& host, int id, _qrxUnicodeType type, std::vector<std::uint32_t> units)
        : _host(host), _id(id), _type(type), _units(std::move(units)) {
        ++_host._liveStrings;
    }

    int id() const { return _id; }
    std::uint32_t references() const { return _refs; }
    _qrxUnicodeType type() const { return _type; }
    const std::vector<std::uint32_t>& units() const { return _units; }

    std::int32_t QRX_CALL QueryInterface(const QRXID&, void** ppObject) override {
        record("QueryInterface");
        *ppObject = nullptr;
        return kNotImplemented;
    }
    std::uint32_t QRX_CALL AddRef() override {
        record("AddRef");
        return ++_refs;
    }
    std::uint32_t QRX_CALL Release() override {
        record("Release");
        const std::uint32_t left = --_refs;
        if (left == 0) {
            --_host._liveStrings;
            delete this;
        }
        return left;
    }

    std::int32_t QRX_CALL Assign(_qrxUnicodeType type, IQRXString* source) override {
        RecordedCall& call = record("Assign");
        call.type = type;
        call.other = RecordingHost::id(source);
        return finish("Assign", [&] {
            // Read the source before changing anything: it may be this very object.
            std::vector<std::uint32_t> units = static_cast<RecordingString*>(source)->_units;
            _units = std::move(units);
            _type = type;
        });
    }
    std::int32_t QRX_CALL AssignUTF8(_qrxUnicodeType type, const unsigned char* data,
                                     std::uint32_t count) override {
        return assignUnits("AssignUTF8", type, data, count);
    }
    std::int32_t QRX_CALL AssignUTF16(_qrxUnicodeType type, const unsigned short* data,
                                      std::uint32_t count) override {
        return assignUnits("AssignUTF16", type, data, count);
    }
    std::int32_t QRX_CALL AssignUTF32(_qrxUnicodeType type, const std::uint32_t* data,
                                      std::uint32_t count) override {
        return assignUnits("AssignUTF32", type, data, count);
    }
    std::int32_t QRX_CALL AssignWCHAR(_qrxUnicodeType type, const unsigned short* data,
                                      std::uint32_t count) override {
        return assignUnits("AssignWCHAR", type, data, count);
    }

    std::int32_t QRX_CALL ConvertTo(_qrxUnicodeType type) override {
        record("ConvertTo").type = type;
        return finish("ConvertTo", [&] { _type = type; });
    }
    std::int32_t QRX_CALL ToLower() override {
        record("ToLower");
        return finish("ToLower",
                      [&] { std::transform(_units.begin(), _units.end(), _units.begin(), asciiLower); });
    }
    std::int32_t QRX_CALL ToUpper() override {
        record("ToUpper");
        return finish("ToUpper",
                      [&] { std::transform(_units.begin(), _units.end(), _units.begin(), asciiUpper); });
    }

    std::int32_t QRX_CALL Duplicate(_qrxUnicodeType type, IQRXString** ppCopy) override {
        RecordedCall& call = record("Duplicate");
        call.type = type;
        call.data = ppCopy;
        call.pointerPresetNull = *ppCopy == nullptr;
        return finish("Duplicate", [&] { *ppCopy = _host.newString(type, _units); });
    }

    std::int32_t QRX_CALL Append(IQRXString* source) override {
        record("Append").other = RecordingHost::id(source);
        return finish("Append", [&] {
            std::vector<std::uint32_t> units = static_cast<RecordingString*>(source)->_units;
            _units.insert(_units.end(), units.begin(), units.end());
        });
    }
    std::int32_t QRX_CALL AppendUTF8(const unsigned char* data, std::uint32_t count) override {
        return appendUnits("AppendUTF8", data, count);
    }
    std::int32_t QRX_CALL AppendUTF16(const unsigned short* data, std::uint32_t count) override {
        return appendUnits("AppendUTF16", data, count);
    }
    std::int32_t QRX_CALL AppendUTF32(const std::uint32_t* data, std::uint32_t count) override {
        return appendUnits("AppendUTF32", data, count);
    }
    std::int32_t QRX_CALL Reserved5() override { return reserved(); }

    std::int32_t QRX_CALL GetUTF8String(const unsigned char** ppText) override {
        return getText("GetUTF8String", _utf8, ppText);
    }
    std::int32_t QRX_CALL GetUTF16String(const unsigned short** ppText) override {
        return getText("GetUTF16String", _utf16, ppText);
    }
    std::int32_t QRX_CALL GetUTF32String(const std::uint32_t** ppText) override {
        return getText("GetUTF32String", _utf32, ppText);
    }
    std::int32_t QRX_CALL GetWCHARString(const unsigned short** ppText) override {
        return getText("GetWCHARString", _wchar, ppText);
    }

    std::uint32_t QRX_CALL GetByteCount() override {
        return countValue("GetByteCount", _units.size() + (_type == kUnicodeTypeUTF8 ? 1 : 0));
    }
    std::uint32_t QRX_CALL GetCodePointCount() override {
        return countValue("GetCodePointCount", _units.size());
    }
    std::uint32_t QRX_CALL GetNumCharacters() override {
        return countValue("GetNumCharacters", _units.size());
    }

    std::int32_t QRX_CALL Compare(IQRXString* other, std::int32_t* pResult, std::int32_t mode) override {
        RecordedCall& call = record("Compare");
        call.other = RecordingHost::id(other);
        return compareCall(call, pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF8(const unsigned char* data, std::uint32_t count, std::int32_t* pResult,
                                      std::int32_t mode) override {
        return compareCall(recordData("CompareUTF8", data, count), pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF16(const unsigned short* data, std::uint32_t count, std::int32_t* pResult,
                                       std::int32_t mode) override {
        return compareCall(recordData("CompareUTF16", data, count), pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF32(const std::uint32_t* data, std::uint32_t count, std::int32_t* pResult,
                                       std::int32_t mode) override {
        return compareCall(recordData("CompareUTF32", data, count), pResult, mode);
    }
    std::int32_t QRX_CALL Reserved8() override { return reserved(); }

    std::int32_t QRX_CALL FindString(IQRXString* what, std::int32_t start, std::int32_t* pPosition) override {
        RecordedCall& call = record("FindString");
        call.other = RecordingHost::id(what);
        return findCall(call, start, pPosition);
    }
    std::int32_t QRX_CALL FindStringUTF8(const unsigned char* data, std::uint32_t count, std::int32_t start,
                                         std::int32_t* pPosition) override {
        return findCall(recordData("FindStringUTF8", data, count), start, pPosition);
    }
    std::int32_t QRX_CALL FindStringUTF16(const unsigned short* data, std::uint32_t count, std::int32_t start,
                                          std::int32_t* pPosition) override {
        return findCall(recordData("FindStringUTF16", data, count), start, pPosition);
    }
    std::int32_t QRX_CALL FindStringUTF32(const std::uint32_t* data, std::uint32_t count, std::int32_t start,
                                          std::int32_t* pPosition) override {
        return findCall(recordData("FindStringUTF32", data, count), start, pPosition);
    }
    std::int32_t QRX_CALL Reserved9() override { return reserved(); }

    std::int32_t QRX_CALL FindStringReverse(IQRXString* what, std::int32_t start,
                                            std::int32_t* pPosition) override {
        RecordedCall& call = record("FindStringReverse");
        call.other = RecordingHost::id(what);
        return findCall(call, start, pPosition);
    }
    std::int32_t QRX_CALL FindStringReverseUTF8(const unsigned char* data, std::uint32_t count,
                                                std::int32_t start, std::int32_t* pPosition) override {
        return findCall(recordData("FindStringReverseUTF8", data, count), start, pPosition);
    }
    std::int32_t QRX_CALL FindStringReverseUTF16(const unsigned short* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) override {
        return findCall(recordData("FindStringReverseUTF16", data, count), start, pPosition);
    }
    std::int32_t QRX_CALL FindStringReverseUTF32(const std::uint32_t* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) override {
        return findCall(recordData("FindStringReverseUTF32", data, count), start, pPosition);
    }
    std::int32_t QRX_CALL Reserved10() override { return reserved(); }

    std::int32_t QRX_CALL GetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                           std::uint32_t* pCount) override {
        return characterCall("GetCharacterUTF8", index, buffer, 0, pCount);
    }
    std::int32_t QRX_CALL SetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                           std::uint32_t count) override {
        return characterCall("SetCharacterUTF8", index, buffer, count, nullptr);
    }
    std::int32_t QRX_CALL GetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                            std::uint32_t* pCount) override {
        return characterCall("GetCharacterUTF16", index, buffer, 0, pCount);
    }
    std::int32_t QRX_CALL SetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                            std::uint32_t count) override {
        return characterCall("SetCharacterUTF16", index, buffer, count, nullptr);
    }
    std::int32_t QRX_CALL GetCharacterUTF32(std::int32_t index, std::uint32_t* pCharacter) override {
        RecordedCall& call = record("GetCharacterUTF32");
        call.index = index;
        call.data = pCharacter;
        return finish("GetCharacterUTF32", [&] {
            if (index >= 0 && static_cast<std::size_t>(index) < _units.size()) {
                *pCharacter = _units[static_cast<std::size_t>(index)];
            }
        });
    }
    std::int32_t QRX_CALL SetCharacterUTF32(std::int32_t index, std::uint32_t character) override {
        RecordedCall& call = record("SetCharacterUTF32");
        call.index = index;
        call.value = character;
        return finish("SetCharacterUTF32", [&] {
            if (index >= 0 && static_cast<std::size_t>(index) < _units.size()) {
                _units[static_cast<std::size_t>(index)] = character;
            }
        });
    }
    std::int32_t QRX_CALL Reserved11() override { return reserved(); }

    std::int32_t QRX_CALL SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer,
                                            std::uint32_t size) override {
        RecordedCall& call = record("SetExternalBuffer");
        call.type = type;
        call.data = buffer;
        call.count = size;
        return finish("SetExternalBuffer", [&] { _external = buffer; });
    }
    std::int32_t QRX_CALL RemoveExternalBuffer(unsigned char** ppBuffer) override {
        record("RemoveExternalBuffer").data = ppBuffer;
        return finish("RemoveExternalBuffer", [&] { *ppBuffer = std::exchange(_external, nullptr); });
    }

    _qrxUnicodeType QRX_CALL GetUnicodeType() override {
        record("GetUnicodeType");
        return _type;
    }
    std::int32_t QRX_CALL IsEmpty() override {
        record("IsEmpty");
        return _host.resultFor("IsEmpty").value_or(_units.empty() ? 1 : 0);
    }
    std::int32_t QRX_CALL Clear() override {
        record("Clear");
        return finish("Clear", [&] { _units.clear(); });
    }

private:
    ~RecordingString() = default;

    RecordedCall& record(const std::string& operation) { return _host.record(operation, _id); }

    template <class Unit>
    RecordedCall& recordData(const std::string& operation, const Unit* data, std::uint32_t count) {
        RecordedCall& call = record(operation);
        call.data = data;
        call.count = count;
        return call;
    }

    /// Runs `effect` unless the test chose a failing result, and returns the chosen result or 0.
    template <class Effect>
    std::int32_t finish(const std::string& operation, Effect&& effect) {
        const std::int32_t result = _host.resultFor(operation).value_or(0);
        if (result >= 0) {
            effect();
        }
        return result;
    }

    template <class Unit>
    std::int32_t assignUnits(const std::string& operation, _qrxUnicodeType type, const Unit* data,
                             std::uint32_t count) {
        RecordedCall& call = recordData(operation, data, count);
        call.type = type;
        return finish(operation, [&] {
            _units = unitsOf(data, count);
            _type = type;
        });
    }

    template <class Unit>
    std::int32_t appendUnits(const std::string& operation, const Unit* data, std::uint32_t count) {
        recordData(operation, data, count);
        return finish(operation, [&] {
            std::vector<std::uint32_t> units = unitsOf(data, count);
            _units.insert(_units.end(), units.begin(), units.end());
        });
    }

    template <class Unit>
    std::int32_t getText(const std::string& operation, std::vector<Unit>& buffer, const Unit** ppText) {
        RecordedCall& call = record(operation);
        call.data = ppText;
        call.pointerPresetNull = *ppText == nullptr;
        return finish(operation, [&] {
            buffer.assign(_units.begin(), _units.end());
            buffer.push_back(0);
            *ppText = buffer.data();
        });
    }

    std::uint32_t countValue(const std::string& operation, std::size_t own) {
        record(operation);
        const std::optional<std::int32_t> chosen = _host.resultFor(operation);
        return chosen ? static_cast<std::uint32_t>(*chosen) : static_cast<std::uint32_t>(own);
    }

    std::int32_t compareCall(RecordedCall& call, std::int32_t* pResult, std::int32_t mode) {
        call.mode = mode;
        call.preset = *pResult;
        return finish(call.operation, [&] {
            if (_host._compareResult) {
                *pResult = *_host._compareResult;
            }
        });
    }

    std::int32_t findCall(RecordedCall& call, std::int32_t start, std::int32_t* pPosition) {
        call.start = start;
        call.preset = *pPosition;
        return finish(call.operation, [&] {
            if (_host._foundPosition) {
                *pPosition = *_host._foundPosition;
            }
        });
    }

    template <class Unit>
    std::int32_t characterCall(const std::string& operation, std::int32_t index, Unit* buffer,
                               std::uint32_t count, std::uint32_t* pCount) {
        RecordedCall& call = record(operation);
        call.index = index;
        call.data = buffer;
        call.count = count;
        return finish(operation, [&] {
            if (pCount != nullptr) {
                *pCount = 1;
            }
        });
    }

    std::int32_t reserved() {
        record("Reserved");
        return kNotImplemented;
    }

    RecordingHost& _host;
    int _id;
    std::uint32_t _refs = 1;
    _qrxUnicodeType _type;
    std::vector<std::uint32_t> _units;
    std::vector<unsigned char> _utf8;
    std::vector<unsigned short> _utf16;
    std::vector<std::uint32_t> _utf32;
    std::vector<unsigned short> _wchar;
    unsigned char* _external = nullptr;
};

/// The class object of the recording host; it lives as long as its host.
class RecordingClassObject final : public IQRXClassFactory {
public:
    explicit RecordingClassObject(RecordingHost& host) : _host(host) {}

    std::int32_t QRX_CALL QueryInterface(const QRXID&, void** ppObject) override {
        _host.record("QueryInterface", 0);
        *ppObject = nullptr;
        return kNotImplemented;
    }
    std::uint32_t QRX_CALL AddRef() override {
        _host.record("AddRef", 0);
        return 2;
    }
    std::uint32_t QRX_CALL Release() override {
        _host.record("Release", 0);
        return 1;
    }
    std::int32_t QRX_CALL CreateInstance(IQRXUnknown* pFactory, IQRXUnknown* pOuter, const QRXID& iid,
                                         void** ppObject) override {
        RecordedCall& call = _host.record("CreateInstance", 0);
        call.data = ppObject;
        call.pointerPresetNull = *ppObject == nullptr;
        call.standardCreate =
            pFactory == static_cast<IQRXUnknown*>(this) && pOuter == nullptr && iid == kStringIID;
        const std::int32_t result = _host.resultFor("CreateInstance").value_or(0);
        if (result >= 0 && !_host._createGivesNull) {
            *ppObject = _host.newString(kUnicodeTypeUTF8, {});
        }
        return result;
    }

private:
    RecordingHost& _host;
};

RecordingHost::RecordingHost() : _classObject(new RecordingClassObject(*this)) {}

RecordingHost::~RecordingHost() {
    delete static_cast<RecordingClassObject*>(_classObject);
}

IQRXClassFactory* RecordingHost::classObject() {
    return _classObject;
}

IQRXString* RecordingHost::makeString(_qrxUnicodeType type, const std::string& text) {
    return newString(type, std::vector<std::uint32_t>(text.begin(), text.end()));
}

IQRXString* RecordingHost::newString(_qrxUnicodeType type, std::vector<std::uint32_t> units) {
    return new RecordingString(*this, _nextId++, type, std::move(units));
}

std::vector<std::string> RecordingHost::operations() const {
    std::vector<std::string> names;
    for (const RecordedCall& call : _calls) {
        names.push_back(call.operation);
    }
    return names;
}

std::vector<RecordedCall> RecordingHost::callsOf(const std::string& operation) const {
    std::vector<RecordedCall> found;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(found),
                 [&](const RecordedCall& call) { return call.operation == operation; });
    return found;
}

RecordedCall& RecordingHost::record(const std::string& operation, int object) {
    RecordedCall call;
    call.operation = operation;
    call.object = object;
    _calls.push_back(call);
    return _calls.back();
}

std::optional<std::int32_t> RecordingHost::resultFor(const std::string& operation) const {
    const auto found = _results.find(operation);
    if (found == _results.end()) {
        return std::nullopt;
    }
    return found->second;
}

int RecordingHost::id(const IQRXString* string) {
    return string != nullptr ? static_cast<const RecordingString*>(string)->id() : 0;
}

std::uint32_t RecordingHost::references(const IQRXString* string) {
    return static_cast<const RecordingString*>(string)->references();
}

std::string RecordingHost::text(const IQRXString* string) {
    const std::vector<std::uint32_t>& units = static_cast<const RecordingString*>(string)->units();
    return std::string(units.begin(), units.end());
}

_qrxUnicodeType RecordingHost::type(const IQRXString* string) {
    return static_cast<const RecordingString*>(string)->type();
}

void RecordedLibrary::SetUp() {
    gpStringFactory = host.classObject();
}

void RecordedLibrary::TearDown() {
    gpStringFactory = nullptr;
    EXPECT_EQ(host.liveStrings(), 0u) << "a test left recording strings alive";
}

} // namespace zavtest
