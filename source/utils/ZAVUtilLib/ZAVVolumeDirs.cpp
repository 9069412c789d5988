// ZAVVolume: the directory stack, the full path of the current directory and the directory test.
#include "ZAVVolume.h"

#include "ZAVAssert.h"
#include "ZAVVolumeInternal.h"

#include <cstddef>

namespace UTIL {

using volume::format;
using volume::Text16;

IQRXString* ZAVVolume::GetFullPath() const {
    if (!ZAV_ASSERT(_root != NULL)) {
        return nullptr;
    }
    const ZAVString separator(kUnicodeTypeUTF16, _separator); // ZAV_E_NOSTRING after a failed SetRoot
    const Text16 separatorText = volume::textOf(separator);

    // The root is read, never changed: the volume's own object stays as it is.
    const unsigned short* rootText = nullptr;
    if (_root->GetUTF16String(&rootText) != 0 || rootText == nullptr) {
        _logger.Write(kDebugLevelError, format("Unable to get the proper iterator, %s(%d)"), ZAV_VOLUME_SITE);
        return nullptr;
    }
    Text16 path(rootText);
    if (path.empty() || separatorText.empty() || path.back() != separatorText[0]) {
        path += separatorText;
    }
    if (_dirStack != nullptr) {
        for (const ZAVString& name : _dirStack->names) {
            path += volume::textOf(name);
            path += separatorText;
        }
    }
    // Counted in UTF-16 units, so that a character beyond the basic plane (two units) is kept whole.
    return volume::newString16(path);
}

_qrxBool ZAVVolume::DirExists(IQRXString* dirName) const {
    const ZAVString fullPath(GetFullPath(), 1);
    if (fullPath.IsEmpty() != 0) {
        _logger.Write(kDebugLevelError, format("Failed to get full path, %s(%d)"), ZAV_VOLUME_SITE);
        throw E_POINTER;
    }
    const ZAVString name(kUnicodeTypeUTF16, dirName);
    const Text16 path = volume::textOf(fullPath) + volume::textOf(name);
    std::uint32_t attributes = 0;
    if (fs::getFileAttributes(path.c_str(), attributes) != fs::kErrorSuccess) {
        return kQRXFalse;
    }
    return (attributes & fs::kAttributeDirectory) != 0 ? kQRXTrue : kQRXFalse;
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

    if (name.FindString(_separator, 0) == -1) {
        names.push_back(name); // a copy in its own host object, never the caller's
        return 0;
    }
    const ZAVString separator(kUnicodeTypeUTF16, _separator);
    for (const Text16& level :
         volume::splitDirectoryName(volume::textOf(name), volume::textOf(separator)[0])) {
        ZAVString component;
        component.Assign(kUnicodeTypeUTF16, level.data(), static_cast<std::uint32_t>(level.size()));
        names.push_back(std::move(component));
    }
    return 0;
}

} // namespace UTIL
