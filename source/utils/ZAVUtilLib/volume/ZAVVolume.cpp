// SPDX-License-Identifier: Apache-2.0
// ZAVVolume: construction, root resolution, volume information, copy assignment and the accessors.
#include "ZAVVolume.h"

#include "core/ZAVAssert.h"
#include "ZAVHostRef.h"
#include "volume/ZAVVolumeInternal.h"

#include <cstddef>
#include <new>
#include <utility>

namespace UTIL {

using volume::format;
using volume::Text16;

namespace volume {

void createString(IQRXString** slot) {
    ZAVString::CreateString(slot);
    if (*slot == nullptr) {
        throw E_POINTER;
    }
}

IQRXString* newString16(const Text16& text) {
    HostRef<IQRXString> string;
    createString(string.receive());
    const std::int32_t result =
        string->AssignUTF16(kUnicodeTypeUTF16, text.data(), static_cast<std::uint32_t>(text.size()));
    if (result != 0) {
        throw result;
    }
    return string.detach();
}

Text16 textOf(const ZAVString& string) {
    return text16(string.GetUTF16String());
}

_ZAVVolumeType volumeTypeOf(std::uint32_t driveType) {
    switch (driveType) {
    case fs::kDriveRemovable:
        return kVolumeTypeRemovable;
    case fs::kDriveFixed:
        return kVolumeTypeFixed;
    case fs::kDriveRemote:
        return kVolumeTypeRemote;
    case fs::kDriveCdrom:
        return kVolumeTypeCDROM;
    default:
        return kVolumeTypeUnknown;
    }
}

} // namespace volume

namespace {

/// A new reference to the volume's own string (null for none), for a caller who releases it.
IQRXString* shared(const HostRef<IQRXString>& string) {
    return HostRef<IQRXString>::share(string.get()).detach();
}

} // namespace

ZAVVolume::ZAVVolume(IQRXString* root)
    : _root(), _logger(), _iteratorData(nullptr), _dirStack(nullptr), _separator(), _volumeLabel(),
      _volumeSerialNumber(0), _volumeType(kVolumeTypeUnknown) {
    _logger.SetName(ZAVString(format("ZAVUtilLib")).InArg());

    // The constructor's body owns what it made so far: the destructor does not run for a throwing one.
    if (root != nullptr) {
        try {
            ResolveRootPath(root, _root.receive());
            std::int32_t result = CreatePathSeparator(_root.get(), _separator.receive());
            if (result == 0) {
                result = GetVolumeInfo();
            }
            if (result != 0) {
                throw result;
            }
        } catch (...) {
            ReleaseStrings();
            throw;
        }
    }

    _iteratorData = new (std::nothrow) InternalIteratorData();
    if (_iteratorData != nullptr) {
        try {
            _iteratorData->_cookie = volume::registerIterator(_iteratorData);
        } catch (const std::bad_alloc&) {
            delete _iteratorData;
            _iteratorData = nullptr;
        }
    }
    if (_iteratorData == nullptr) {
        _logger.Write(kDebugLevelError, format("Unable to create the internal iterator, %s(%d)"),
                      ZAV_VOLUME_SITE);
        ReleaseStrings();
        throw E_OUTOFMEMORY;
    }

    _dirStack = new (std::nothrow) ZAVDirectoryStack();
    if (_dirStack == nullptr) {
        _logger.Write(kDebugLevelError, format("Unable to create for the LIFO queue, %s(%d)"),
                      ZAV_VOLUME_SITE);
        DeleteInternalIteratorData(kQRXTrue);
        ReleaseStrings();
        throw E_OUTOFMEMORY;
    }
}

ZAVVolume::~ZAVVolume() {
    DeleteInternalIteratorData(kQRXTrue);
    ReleaseStrings();
    delete _dirStack;
}

ZAVVolume& ZAVVolume::operator=(const ZAVVolume& other) {
    if (this == &other) {
        return *this;
    }
    // The copies of the names are made first: if one fails, the target is left as it was.
    std::vector<ZAVString> names;
    if (other._dirStack != nullptr) {
        names = other._dirStack->names;
    }

    DeleteInternalIteratorData(kQRXFalse);
    ReleaseStrings();
    _root = HostRef<IQRXString>::share(other._root.get());
    _separator = HostRef<IQRXString>::share(other._separator.get());
    _volumeLabel = HostRef<IQRXString>::share(other._volumeLabel.get());
    _volumeSerialNumber = other._volumeSerialNumber;
    _volumeType = other._volumeType;
    if (_dirStack != nullptr) {
        _dirStack->names.swap(names);
    }
    return *this;
}

void ZAVVolume::SetRoot(IQRXString* root) {
    if (!ZAV_ASSERT(root != NULL)) {
        throw E_POINTER;
    }
    ResolveRootPath(root, _root.receive());
    CheckResult(CreatePathSeparator(_root.get(), _separator.receive()));
    if (_dirStack != nullptr) {
        _dirStack->names.clear();
    }
    CheckResult(GetVolumeInfo());
}

IQRXString* ZAVVolume::GetRoot() const {
    return shared(_root);
}

IQRXString* ZAVVolume::GetPathSeparator() const {
    return shared(_separator);
}

IQRXString* ZAVVolume::GetVolumeLabel() const {
    return shared(_volumeLabel);
}

std::uint32_t ZAVVolume::GetVolumeSerialNumber() const {
    return _volumeSerialNumber;
}

_ZAVVolumeType ZAVVolume::GetVolumeType() const {
    return _volumeType;
}

void ZAVVolume::ResolveRootPath(IQRXString* root, IQRXString** out) {
    if (root == nullptr || out == nullptr) {
        return;
    }
    // A view in UTF-16: shares a UTF-16 root, converts a copy of any other; the caller's object is untouched.
    const ZAVString view(kUnicodeTypeUTF16, root);
    const Text16 rootText = volume::textOf(view);

    // The current directory is read for every root, so that a root is refused alike wherever it points when
    // the process has none.
    Text16 currentDir;
    if (fs::getCurrentDirectory(currentDir) != fs::kErrorSuccess) {
        throw ZAV_E_INVALIDPATH;
    }

    if (rootText.empty() || !volume::holdsRelativeMarker(rootText)) {
        CheckResult(root->Duplicate(kUnicodeTypeUTF16, out));
        return;
    }
    Text16 resolved;
    CheckResult(volume::resolveRootText(rootText, currentDir, resolved));
    *out = volume::newString16(resolved);
}

std::int32_t ZAVVolume::CreatePathSeparator(IQRXString* root, IQRXString** out) {
    HostRef<IQRXString>(std::exchange(*out, nullptr)).reset(); // the separator held so far goes first
    if (root == nullptr) {
        return ZAV_E_INVALIDPATH;
    }
    const unsigned short* rootText = nullptr;
    const std::int32_t read = root->GetUTF16String(&rootText);
    if (read != 0) {
        return read;
    }
    HostRef<IQRXString> separator;
    volume::createString(separator.receive());
    if (!volume::isRootedText(rootText)) {
        return ZAV_E_INVALIDPATH;
    }
    const unsigned short backslash = volume::kSeparator;
    const std::int32_t result = separator->AssignUTF16(kUnicodeTypeUTF16, &backslash, 1);
    if (result != 0) {
        return result;
    }
    *out = separator.detach();
    return 0;
}

std::int32_t ZAVVolume::GetVolumeInfo() {
    _volumeLabel.reset();
    if (_root == nullptr) {
        throw E_POINTER;
    }
    const unsigned short* rootText = nullptr;
    CheckResult(_root->GetUTF16String(&rootText));
    const Text16 rootName = volume::rootDirectoryName(rootText);

    _volumeSerialNumber = 0;
    fs::VolumeInfo info;
    const std::uint32_t error = fs::getVolumeInformation(rootName.c_str(), info);
    if (error == fs::kErrorSuccess) {
        _volumeSerialNumber = info.serialNumber;
    } else {
        info.label.clear();
        // A drive without a medium is an ordinary state, not worth a message.
        if (error != fs::kErrorNotReady) {
            ZAVString root8;
            root8 = _root.get();
            root8.ConvertTo(kUnicodeTypeUTF8);
            _logger.Write(kDebugLevelWarning,
                          format("Failed to get volume information on %s, err = %d, %s(%d)"),
                          root8.GetUTF8String(), static_cast<int>(error), ZAV_VOLUME_SITE);
        }
    }

    if (!info.label.empty()) {
        volume::createString(_volumeLabel.receive());
        const std::int32_t result = _volumeLabel->AssignUTF16(kUnicodeTypeUTF16, info.label.data(),
                                                              static_cast<std::uint32_t>(info.label.size()));
        if (result != 0) {
            return result;
        }
    }
    _volumeType = volume::volumeTypeOf(fs::getDriveType(rootName.c_str()));
    return 0;
}

void ZAVVolume::ReleaseStrings() {
    _root.reset();
    _separator.reset();
    _volumeLabel.reset();
}

void ZAVVolume::DeleteInternalIteratorData(_qrxBool deleteData) {
    if (_iteratorData == nullptr) {
        return;
    }
    if (deleteData != kQRXFalse) {
        // Out of the table first: no new hold can be taken, and a call that already holds the record finds it
        // retired once it gets the lock.
        volume::unregisterIterator(_iteratorData->_cookie);
    }
    {
        std::lock_guard<std::mutex> guard(_iteratorData->_lock);
        fs::findClose(_iteratorData->_searchHandle);
        _iteratorData->_retired = deleteData != kQRXFalse;
    }
    if (deleteData != kQRXFalse) {
        volume::releaseIterator(_iteratorData);
        _iteratorData = nullptr;
    }
}

} // namespace UTIL
