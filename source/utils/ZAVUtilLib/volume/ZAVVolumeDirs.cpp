// SPDX-License-Identifier: Apache-2.0
// ZAVVolume: the directory stack, the full path of the current directory and the directory test.
#include "ZAVVolume.h"

#include "core/ZAVAssert.h"
#include "volume/ZAVVolumeInternal.h"
#include "ZAVPerThread.h"

#include <cstddef>
#include <string>

namespace UTIL {

using volume::format;
using volume::Text16;

namespace {

// The longest path whose storage DirExists keeps for its next call.
constexpr std::size_t kKeptPathUnits = 4096;

} // namespace

namespace volume {

bool fullPathText(IQRXString* root, IQRXString* separator, const ZAVDirectoryStack* stack, ZAVLogger& logger,
                  Text16& out) {
    if (separator == nullptr) {
        throw ZAV_E_NOSTRING; // after a failed SetRoot
    }
    const unsigned short* separatorText = nullptr;
    CheckResult(separator->GetUTF16String(&separatorText));
    // The root is read, never changed: the volume's own object stays as it is.
    const unsigned short* rootText = nullptr;
    if (root->GetUTF16String(&rootText) != 0 || rootText == nullptr) {
        logger.Write(kDebugLevelError, format("Unable to get the proper iterator, %s(%d)"), ZAV_VOLUME_SITE);
        return false;
    }
    using Traits = std::char_traits<unsigned short>;
    const std::size_t separatorLength = separatorText != nullptr ? Traits::length(separatorText) : 0;
    const std::size_t rootLength = Traits::length(rootText);
    // Room for the whole path and a name after it, so that the text is allocated once.
    constexpr std::size_t kNameRoom = 256;
    std::size_t room = rootLength + separatorLength + kNameRoom;
    if (stack != nullptr) {
        room += stack->names.size() * (separatorLength + 16);
    }
    out.clear();
    out.reserve(room);
    out.append(rootText, rootLength);
    if (out.empty() || separatorLength == 0 || out.back() != separatorText[0]) {
        out.append(separatorText, separatorLength);
    }
    if (stack != nullptr) {
        for (const ZAVString& name : stack->names) {
            out += name.GetUTF16String();
            out.append(separatorText, separatorLength);
        }
    }
    return true;
}

void appendName(Text16& path, IQRXString* name) {
    // A UTF-16 name, the common case, is read in place; any other is viewed through a UTF-16 copy.
    if (name != nullptr && name->GetUnicodeType() == kUnicodeTypeUTF16) {
        const unsigned short* text = nullptr;
        CheckResult(name->GetUTF16String(&text));
        if (text != nullptr) {
            path += text;
        }
        return;
    }
    const ZAVString view(kUnicodeTypeUTF16, name);
    path += view.GetUTF16String();
}

} // namespace volume

IQRXString* ZAVVolume::GetFullPath() const {
    Text16 path;
    if (!ZAV_ASSERT(_root != NULL) ||
        !volume::fullPathText(_root.get(), _separator.get(), _dirStack, _logger, path)) {
        return nullptr;
    }
    // Counted in UTF-16 units, so that a character beyond the basic plane (two units) is kept whole.
    return volume::newString16(path);
}

_qrxBool ZAVVolume::DirExists(IQRXString* dirName) const {
    ZAV_PER_THREAD(Text16, path); // its storage reused from call to call
    if (path.capacity() > kKeptPathUnits) {
        Text16().swap(path);
    }
    if (!ZAV_ASSERT(_root != NULL) ||
        !volume::fullPathText(_root.get(), _separator.get(), _dirStack, _logger, path)) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    volume::appendName(path, dirName);
    return fs::pathIsDirectory(path.c_str()) ? kQRXTrue : kQRXFalse;
}

std::int32_t ZAVVolume::ChangeDir(IQRXString* dirName) {
    if (!ZAV_ASSERT(_root != NULL)) {
        throw E_POINTER;
    }
    std::vector<ZAVString>& names = _dirStack->names;
    if (dirName == nullptr) {
        names.clear();
        return 0;
    }
    const ZAVString name(kUnicodeTypeUTF16, dirName);

    // Any name holding two dots in a row climbs exactly one level, untested: ..\.. climbs one, not two.
    const unsigned short parent[] = {u'.', u'.', 0};
    if (name.FindString(parent, 0) != -1) {
        if (!names.empty()) {
            names.pop_back();
        }
        return 0;
    }

    // The whole name is tested at once, relative to the current directory, before anything is pushed.
    if (DirExists(dirName) == kQRXFalse) {
        _logger.Write(kDebugLevelWarning, format("The directory %S does not exist, %s(%d)"),
                      name.GetUTF16String(), ZAV_VOLUME_SITE);
        return ZAV_E_DIRNOTFOUND;
    }

    if (name.FindString(_separator.get(), 0) == -1) {
        names.push_back(name); // a copy in its own host object, never the caller's
        return 0;
    }
    const ZAVString separator(kUnicodeTypeUTF16, _separator.get());
    for (const Text16& level :
         volume::splitDirectoryName(volume::textOf(name), volume::textOf(separator)[0])) {
        ZAVString component;
        component.Assign(kUnicodeTypeUTF16, level.data(), static_cast<std::uint32_t>(level.size()));
        names.push_back(std::move(component));
    }
    return 0;
}

} // namespace UTIL
