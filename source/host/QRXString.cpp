// SPDX-License-Identifier: Apache-2.0
// The reference host's string objects and their class object. Each operation of IQRXString checks its
// arguments, then reads or changes the object's state (its text, the forms kept of it, its external buffer)
// through the text of QRXStringText.h and the order and search of QRXStringSearch.h. One file, since every
// operation shares that state and the class object makes these objects alone.
#include "QRXCase.h"
#include "QRXObject.h"
#include "QRXStringSearch.h"
#include "QRXStringText.h"
#include "QRXUnicode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace qrx {
namespace {

using namespace stringtext;

class HostString final : public RefCounted<IQRXString> {
public:
    HostString() : RefCounted(kStringIID) {}

    // Assignment.
    std::int32_t QRX_CALL Assign(_qrxUnicodeType type, IQRXString* source) override {
        Form form;
        if (!formOf(type, &form)) {
            return QRX_E_INVALIDARG;
        }
        if (source == nullptr) {
            return QRX_E_POINTER;
        }
        return withTextOf(source, type, [&](Text& next) { return commit(std::move(next)); });
    }
    std::int32_t QRX_CALL AssignUTF8(_qrxUnicodeType type, const unsigned char* data,
                                     std::uint32_t count) override {
        return assignRaw(type, data, count);
    }
    std::int32_t QRX_CALL AssignUTF16(_qrxUnicodeType type, const unsigned short* data,
                                      std::uint32_t count) override {
        return assignRaw(type, data, count);
    }
    std::int32_t QRX_CALL AssignUTF32(_qrxUnicodeType type, const std::uint32_t* data,
                                      std::uint32_t count) override {
        return assignRaw(type, data, count);
    }
    std::int32_t QRX_CALL AssignWCHAR(_qrxUnicodeType type, const unsigned short* data,
                                      std::uint32_t count) override {
        return assignRaw(type, data, count);
    }

    // Conversion and case.
    std::int32_t QRX_CALL ConvertTo(_qrxUnicodeType type) override {
        return guarded([&] {
            Form form;
            if (!formOf(type, &form)) {
                return QRX_E_INVALIDARG;
            }
            Text next;
            next.type = type;
            copyInto(next);
            return commit(std::move(next));
        });
    }
    std::int32_t QRX_CALL ToLower() override {
        return guarded(
            [&] { return replaceFromUTF16(casemap::toLower(toU16String(view<unsigned short>()))); });
    }
    std::int32_t QRX_CALL ToUpper() override {
        return guarded(
            [&] { return replaceFromUTF16(casemap::toUpper(toU16String(view<unsigned short>()))); });
    }

    std::int32_t QRX_CALL Duplicate(_qrxUnicodeType type, IQRXString** ppCopy) override {
        if (ppCopy == nullptr) {
            return QRX_E_POINTER;
        }
        *ppCopy = nullptr;
        return guarded([&] {
            Form form;
            if (!formOf(type, &form)) {
                return QRX_E_INVALIDARG;
            }
            Text next;
            next.type = type;
            copyInto(next);
            auto* copy = new HostString();
            const std::int32_t result = copy->commit(std::move(next));
            if (result < 0) {
                copy->Release();
                return result;
            }
            *ppCopy = copy;
            return 0;
        });
    }

    // Appending.
    std::int32_t QRX_CALL Append(IQRXString* source) override {
        if (source == nullptr) {
            return QRX_E_POINTER;
        }
        return guarded([&] {
            Text next = copyOfText();
            const std::int32_t result = appendString(next, source);
            return result < 0 ? result : commit(std::move(next));
        });
    }
    std::int32_t QRX_CALL AppendUTF8(const unsigned char* data, std::uint32_t count) override {
        return appendRaw(data, count);
    }
    std::int32_t QRX_CALL AppendUTF16(const unsigned short* data, std::uint32_t count) override {
        return appendRaw(data, count);
    }
    std::int32_t QRX_CALL AppendUTF32(const std::uint32_t* data, std::uint32_t count) override {
        return appendRaw(data, count);
    }
    std::int32_t QRX_CALL Reserved5() override { return QRX_E_NOTIMPL; }

    // Text.
    std::int32_t QRX_CALL GetUTF8String(const unsigned char** ppText) override {
        if (ppText == nullptr) {
            return QRX_E_POINTER;
        }
        *ppText = nullptr;
        return guarded([&] {
            *ppText = view<unsigned char>().text();
            return 0;
        });
    }
    std::int32_t QRX_CALL GetUTF16String(const unsigned short** ppText) override {
        if (ppText == nullptr) {
            return QRX_E_POINTER;
        }
        *ppText = nullptr;
        return guarded([&] {
            *ppText = view<unsigned short>().text();
            return 0;
        });
    }
    std::int32_t QRX_CALL GetUTF32String(const std::uint32_t** ppText) override {
        if (ppText == nullptr) {
            return QRX_E_POINTER;
        }
        *ppText = nullptr;
        return guarded([&] {
            *ppText = view<std::uint32_t>().text();
            return 0;
        });
    }
    std::int32_t QRX_CALL GetWCHARString(const unsigned short** ppText) override {
        return GetUTF16String(ppText);
    }

    // Counts: on UTF-8 the bytes with the terminating zero; on UTF-16, WCHAR and UTF-32 the units before it.
    std::uint32_t QRX_CALL GetByteCount() override { return heldCount(); }
    std::uint32_t QRX_CALL GetCodePointCount() override { return heldCount(); }
    std::uint32_t QRX_CALL GetNumCharacters() override { return heldCount(); }

    // Comparison.
    std::int32_t QRX_CALL Compare(IQRXString* other, std::int32_t* pResult, std::int32_t mode) override {
        if (pResult == nullptr || other == nullptr) {
            return QRX_E_POINTER;
        }
        return withTextOf(other, _text.type,
                          [&](Text& theirs) { return compareWith(theirs, pResult, mode); });
    }
    std::int32_t QRX_CALL CompareUTF8(const unsigned char* data, std::uint32_t count, std::int32_t* pResult,
                                      std::int32_t mode) override {
        return compareRaw(data, count, pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF16(const unsigned short* data, std::uint32_t count, std::int32_t* pResult,
                                       std::int32_t mode) override {
        return compareRaw(data, count, pResult, mode);
    }
    std::int32_t QRX_CALL CompareUTF32(const std::uint32_t* data, std::uint32_t count, std::int32_t* pResult,
                                       std::int32_t mode) override {
        return compareRaw(data, count, pResult, mode);
    }
    std::int32_t QRX_CALL Reserved8() override { return QRX_E_NOTIMPL; }

    // Search.
    std::int32_t QRX_CALL FindString(IQRXString* what, std::int32_t start, std::int32_t* pPosition) override {
        return findObject(what, start, pPosition, false);
    }
    std::int32_t QRX_CALL FindStringUTF8(const unsigned char* data, std::uint32_t count, std::int32_t start,
                                         std::int32_t* pPosition) override {
        return findRaw(data, count, start, pPosition, false);
    }
    std::int32_t QRX_CALL FindStringUTF16(const unsigned short* data, std::uint32_t count, std::int32_t start,
                                          std::int32_t* pPosition) override {
        return findRaw(data, count, start, pPosition, false);
    }
    std::int32_t QRX_CALL FindStringUTF32(const std::uint32_t* data, std::uint32_t count, std::int32_t start,
                                          std::int32_t* pPosition) override {
        return findRaw(data, count, start, pPosition, false);
    }
    std::int32_t QRX_CALL Reserved9() override { return QRX_E_NOTIMPL; }

    std::int32_t QRX_CALL FindStringReverse(IQRXString* what, std::int32_t start,
                                            std::int32_t* pPosition) override {
        return findObject(what, start, pPosition, true);
    }
    std::int32_t QRX_CALL FindStringReverseUTF8(const unsigned char* data, std::uint32_t count,
                                                std::int32_t start, std::int32_t* pPosition) override {
        return findRaw(data, count, start, pPosition, true);
    }
    std::int32_t QRX_CALL FindStringReverseUTF16(const unsigned short* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) override {
        return findRaw(data, count, start, pPosition, true);
    }
    std::int32_t QRX_CALL FindStringReverseUTF32(const std::uint32_t* data, std::uint32_t count,
                                                 std::int32_t start, std::int32_t* pPosition) override {
        return findRaw(data, count, start, pPosition, true);
    }
    std::int32_t QRX_CALL Reserved10() override { return QRX_E_NOTIMPL; }

    // Single characters.
    std::int32_t QRX_CALL GetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                           std::uint32_t* pCount) override {
        return getCharacter(index, buffer, pCount);
    }
    std::int32_t QRX_CALL SetCharacterUTF8(std::int32_t index, unsigned char* buffer,
                                           std::uint32_t count) override {
        return setCharacterRaw(index, buffer, count);
    }
    std::int32_t QRX_CALL GetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                            std::uint32_t* pCount) override {
        return getCharacter(index, buffer, pCount);
    }
    std::int32_t QRX_CALL SetCharacterUTF16(std::int32_t index, unsigned short* buffer,
                                            std::uint32_t count) override {
        return setCharacterRaw(index, buffer, count);
    }
    std::int32_t QRX_CALL GetCharacterUTF32(std::int32_t index, std::uint32_t* pCharacter) override {
        if (pCharacter == nullptr) {
            return QRX_E_POINTER;
        }
        std::uint32_t c = 0;
        std::size_t offset = 0;
        std::size_t used = 0;
        const std::int32_t result = characterAt(_text, index, &c, &offset, &used);
        if (result == 0) {
            *pCharacter = c;
        }
        return result;
    }
    std::int32_t QRX_CALL SetCharacterUTF32(std::int32_t index, std::uint32_t character) override {
        if (character == 0) {
            return QRX_E_INVALIDARG;
        }
        return setCharacter(index, isScalarValue(character) ? character : kReplacementCharacter);
    }
    std::int32_t QRX_CALL Reserved11() override { return QRX_E_NOTIMPL; }

    // External buffers.
    std::int32_t QRX_CALL SetExternalBuffer(_qrxUnicodeType type, unsigned char* buffer,
                                            std::uint32_t size) override {
        Form form;
        if (!formOf(type, &form)) {
            return QRX_E_INVALIDARG;
        }
        if (buffer == nullptr) {
            return QRX_E_POINTER;
        }
        if (size < unitSize(form)) {
            return QRX_E_BUFFERTOOSMALL;
        }
        return guarded([&] {
            const std::int32_t result = writeMirror(_text, type, buffer, size);
            if (result == 0) {
                _external = buffer;
                _externalSize = size;
                _externalType = type;
            }
            return result;
        });
    }
    std::int32_t QRX_CALL RemoveExternalBuffer(unsigned char** ppBuffer) override {
        if (ppBuffer == nullptr) {
            return QRX_E_POINTER;
        }
        *ppBuffer = _external;
        _external = nullptr;
        _externalSize = 0;
        return 0;
    }

    _qrxUnicodeType QRX_CALL GetUnicodeType() override { return _text.type; }
    std::int32_t QRX_CALL IsEmpty() override { return heldSize() == 0 ? 1 : 0; }
    std::int32_t QRX_CALL Clear() override {
        return guarded([&] {
            Text next;
            next.type = _text.type;
            return commit(std::move(next));
        });
    }

private:
    static std::size_t unitSize(Form form) { return form == Form::utf8 ? 1 : (form == Form::utf16 ? 2 : 4); }

    std::size_t heldSize() {
        return withUnits(_text, [](const auto& units) { return units.size(); });
    }

    std::uint32_t heldCount() {
        const std::size_t size = heldSize();
        return static_cast<std::uint32_t>(formOf(_text.type) == Form::utf8 ? size + 1 : size);
    }

    /// The text in the form of `Unit`: the held units, or a conversion kept until the text changes.
    template <class Unit>
    const Units<Unit>& view() {
        Units<Unit>& units = unitsOf<Unit>(_text);
        constexpr Form form = kFormOfUnit<Unit>;
        if (formOf(_text.type) != form && !kept(form)) {
            units.clear();
            withUnits(_text, [&](const auto& held) { appendConverted(units, held.text(), held.size()); });
            kept(form) = true;
        }
        return units;
    }

    /// Whether the units of `form` hold a kept conversion of the text (never true of the held form).
    bool& kept(Form form) { return _kept[static_cast<std::size_t>(form)]; }

    /// Appends this object's text to `next`, in `next`'s encoding.
    void copyInto(Text& next) {
        withUnits(_text, [&](const auto& units) { appendTo(next, units.text(), units.size()); });
    }

    /// Appends this object's text to `next`, in `next`'s encoding, from a kept form when there is one.
    void appendOwnText(Text& next) {
        const Form target = formOf(next.type);
        if (formOf(_text.type) != target && kept(target)) {
            withUnits(next, [&](auto& out) {
                const auto& units = unitsOf<UnitOf<decltype(out)>>(_text);
                appendConverted(out, units.text(), units.size());
            });
            return;
        }
        copyInto(next);
    }

    Text copyOfText() {
        Text next;
        next.type = _text.type;
        copyInto(next);
        return next;
    }

    /// Appends the text of another string object (possibly this one) to `next`, read in `next`'s form.
    static std::int32_t appendString(Text& next, IQRXString* source) {
        // An object of this host is read in place: its text in `next`'s form when it has it at hand, else
        // converted straight from its own form (no kept copy is made in the source); an object never holds
        // a zero unit, so no getter call and no scan for the end are needed.
        // (HostString is final: an object of exactly that type is one of ours.)
        if (typeid(*source) == typeid(HostString)) {
            static_cast<HostString*>(source)->appendOwnText(next);
            return 0;
        }
        // Another host's object is read through the getter of `next`'s form, up to the zero unit.
        return withUnits(next, [&](auto& units) {
            const UnitOf<decltype(units)>* text = nullptr;
            const std::int32_t result = textOf(source, &text);
            if (result >= 0 && text != nullptr) {
                appendConverted(units, text, textLength(text, kNoRoom));
            }
            return result < 0 ? result : 0;
        });
    }

    // The getter of each form.
    static std::int32_t textOf(IQRXString* source, const unsigned char** ppText) {
        return source->GetUTF8String(ppText);
    }
    static std::int32_t textOf(IQRXString* source, const unsigned short** ppText) {
        return source->GetUTF16String(ppText);
    }
    static std::int32_t textOf(IQRXString* source, const std::uint32_t** ppText) {
        return source->GetUTF32String(ppText);
    }

    /// Makes `next` the object's text, after writing it into the external buffer when there is one. A text
    /// that does not fit that buffer is refused and the object keeps its text.
    std::int32_t commit(Text&& next) {
        if (_external != nullptr) {
            const std::int32_t result = writeMirror(next, _externalType, _external, _externalSize);
            if (result < 0) {
                return result;
            }
        }
        _text = std::move(next);
        _kept.fill(false);
        return 0;
    }

    /// Writes `text` in encoding `type` with its terminating zero into `buffer` of `size` bytes.
    static std::int32_t writeMirror(Text& text, _qrxUnicodeType type, unsigned char* buffer,
                                    std::uint32_t size) {
        Text mirror;
        mirror.type = type;
        Text* source = &text;
        if (formOf(type) != formOf(text.type)) {
            withUnits(text, [&](const auto& units) { appendTo(mirror, units.text(), units.size()); });
            source = &mirror;
        }
        return withUnits(*source, [&](const auto& units) {
            const std::size_t bytes = (units.size() + 1) * sizeof(*units.text());
            if (bytes > size) {
                return QRX_E_BUFFERTOOSMALL;
            }
            std::memcpy(buffer, units.text(), bytes);
            return 0;
        });
    }

    /// Replaces the text by a mapping result, kept in the object's encoding; a zero unit ends it.
    std::int32_t replaceFromUTF16(const std::u16string& text) {
        const std::size_t length = std::min(text.size(), text.find(u'\0'));
        Units16 units;
        unsigned short* out = units.grow(length);
        for (std::size_t i = 0; i < length; ++i) {
            out[i] = text[i];
        }
        units.commit(length);
        Text next;
        next.type = _text.type;
        appendTo(next, units.text(), units.size());
        return commit(std::move(next));
    }

    /// Reads the text of string object `source` into a new text of encoding `type` and gives it to `f`;
    /// the source's failure, or what `f` returns.
    template <class F>
    static std::int32_t withTextOf(IQRXString* source, _qrxUnicodeType type, F&& f) {
        return guarded([&] {
            Text text;
            text.type = type;
            const std::int32_t result = appendString(text, source);
            return result < 0 ? result : f(text);
        });
    }

    /// Checks raw text, reads it into a new text of encoding `type` and gives it to `f`; the check's failure,
    /// or what `f` returns.
    template <class In, class F>
    static std::int32_t withRawText(const In* data, std::uint32_t count, _qrxUnicodeType type, F&& f) {
        std::size_t length = 0;
        const std::int32_t checked = checkedLength(data, count, &length);
        if (checked < 0) {
            return checked;
        }
        return guarded([&] {
            Text text;
            text.type = type;
            appendTo(text, data, length);
            return f(text);
        });
    }

    template <class In>
    std::int32_t assignRaw(_qrxUnicodeType type, const In* data, std::uint32_t count) {
        Form form;
        if (!formOf(type, &form)) {
            return QRX_E_INVALIDARG;
        }
        return withRawText(data, count, type, [&](Text& next) { return commit(std::move(next)); });
    }

    template <class In>
    std::int32_t appendRaw(const In* data, std::uint32_t count) {
        std::size_t length = 0;
        const std::int32_t checked = checkedLength(data, count, &length);
        if (checked < 0) {
            return checked;
        }
        return guarded([&] {
            Text next = copyOfText();
            appendTo(next, data, length);
            return commit(std::move(next));
        });
    }

    /// Compares this text with `theirs`, which holds the other text in this object's form.
    std::int32_t compareWith(Text& theirs, std::int32_t* pResult, std::int32_t mode) {
        if (mode == kQRXCompareOrdinal) {
            *pResult = compareOrdinal(_text, theirs);
            return 0;
        }
        if (mode == kQRXCompareIgnoreCase) {
            *pResult = compareIgnoringCase(view<unsigned short>(), theirs);
            return 0;
        }
        return QRX_E_INVALIDARG;
    }

    template <class In>
    std::int32_t compareRaw(const In* data, std::uint32_t count, std::int32_t* pResult, std::int32_t mode) {
        if (pResult == nullptr) {
            return QRX_E_POINTER;
        }
        return withRawText(data, count, _text.type,
                           [&](Text& theirs) { return compareWith(theirs, pResult, mode); });
    }

    std::int32_t findObject(IQRXString* what, std::int32_t start, std::int32_t* pPosition, bool reverse) {
        if (pPosition == nullptr || what == nullptr) {
            return QRX_E_POINTER;
        }
        return withTextOf(what, _text.type,
                          [&](Text& needle) { return findText(_text, needle, start, pPosition, reverse); });
    }

    template <class In>
    std::int32_t findRaw(const In* data, std::uint32_t count, std::int32_t start, std::int32_t* pPosition,
                         bool reverse) {
        if (pPosition == nullptr) {
            return QRX_E_POINTER;
        }
        return withRawText(data, count, _text.type,
                           [&](Text& needle) { return findText(_text, needle, start, pPosition, reverse); });
    }

    template <class Unit>
    std::int32_t getCharacter(std::int32_t index, Unit* buffer, std::uint32_t* pCount) {
        if (pCount == nullptr) {
            return QRX_E_POINTER;
        }
        std::uint32_t c = 0;
        std::size_t offset = 0;
        std::size_t used = 0;
        const std::int32_t result = characterAt(_text, index, &c, &offset, &used);
        if (result < 0) {
            return result;
        }
        Unit units[4];
        const std::size_t length = encodeAt(c, units);
        if (buffer == nullptr || *pCount < length) {
            *pCount = static_cast<std::uint32_t>(length);
            return QRX_E_BUFFERTOOSMALL;
        }
        std::copy(units, units + length, buffer);
        if (*pCount > length) {
            buffer[length] = 0;
        }
        *pCount = static_cast<std::uint32_t>(length);
        return 0;
    }

    template <class In>
    std::int32_t setCharacterRaw(std::int32_t index, const In* buffer, std::uint32_t count) {
        if (buffer == nullptr) {
            return QRX_E_POINTER;
        }
        const std::size_t length = textLength(buffer, count);
        if (length == 0) {
            return QRX_E_INVALIDARG;
        }
        std::size_t used = 0;
        const std::uint32_t c = decodeAt(buffer, length, &used);
        if (used != length) {
            return QRX_E_INVALIDARG;
        }
        return setCharacter(index, c);
    }

    /// Replaces the character at `index` by the scalar value `c`.
    std::int32_t setCharacter(std::int32_t index, std::uint32_t c) {
        std::uint32_t old = 0;
        std::size_t offset = 0;
        std::size_t used = 0;
        const std::int32_t result = characterAt(_text, index, &old, &offset, &used);
        if (result < 0) {
            return result;
        }
        return guarded([&] {
            Text next;
            next.type = _text.type;
            appendReplaced(_text, offset, used, c, next);
            return commit(std::move(next));
        });
    }

    Text _text;
    std::array<bool, 3> _kept{}; // by Form
    unsigned char* _external = nullptr;
    std::uint32_t _externalSize = 0;
    _qrxUnicodeType _externalType = kUnicodeTypeUTF8;
};

class StringClassObject final : public RefCounted<IQRXClassFactory> {
public:
    StringClassObject() : RefCounted(kClassFactoryIID) {}

    std::int32_t QRX_CALL CreateInstance(IQRXUnknown* /*pFactory*/, IQRXUnknown* pOuter, const QRXID& iid,
                                         void** ppObject) override {
        if (ppObject == nullptr) {
            return QRX_E_POINTER;
        }
        *ppObject = nullptr;
        if (pOuter != nullptr || (iid != kStringIID && iid != kUnknownIID)) {
            return QRX_E_NOINTERFACE;
        }
        auto* string = new (std::nothrow) HostString();
        if (string == nullptr) {
            return QRX_E_OUTOFMEMORY;
        }
        *ppObject = static_cast<IQRXString*>(string);
        return 0;
    }
};

} // namespace

std::int32_t createStringClassObject(IQRXClassFactory** ppClassObject) {
    *ppClassObject = new (std::nothrow) StringClassObject();
    return *ppClassObject != nullptr ? 0 : QRX_E_OUTOFMEMORY;
}

} // namespace qrx
