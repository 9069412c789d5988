// SPDX-License-Identifier: Apache-2.0
// ZAVVolume: a disk volume's root, directory stack, file enumeration and modification dates.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"
#include "ZAVHostRef.h"
#include "ZAVListing.h"
#include "ZAVLogger.h"

#include <cstdint>

namespace UTIL {

/// The kind of the volume that holds a root.
enum _ZAVVolumeType : std::int32_t {
    kVolumeTypeUnknown = -1,  ///< not read yet, or a kind other than the four below
    kVolumeTypeFixed = 0,     ///< fixed disk
    kVolumeTypeRemovable = 1, ///< removable medium
    kVolumeTypeRemote = 2,    ///< network drive
    kVolumeTypeCDROM = 3,     ///< optical drive
};

/// The volume's one iterator record: the search handle of the enumeration in progress (internal).
struct InternalIteratorData;
/// The directory stack: the names below the root, front to back (internal).
struct ZAVDirectoryStack;

/// One directory tree of a disk volume: a root path (resolved against the process current directory when it
/// is set), a stack of directory names below it, one file enumeration and what the system reports about the
/// volume that holds the root (label, serial number, kind). Every path is handled in UTF-16 and built as the
/// root, one backslash unless the root ends with one, then each name of the stack followed by a backslash.
///
/// Failures are thrown as std::int32_t: ZAV_E_INVALIDPATH for a root that cannot be resolved or is not
/// rooted, ZAV_E_NOSTRING for a missing string argument or separator, E_POINTER when no full path can be
/// formed, and every negative host result unchanged. Refusals of the operating system are written to the
/// log under the module name "ZAVUtilLib" and answered with null, 0 or ZAV_E_DIRNOTFOUND as each member says.
///
/// Ownership: the volume owns its root, separator and label strings (one reference each), its iterator
/// record and its directory stack; it never keeps the caller's root object. GetRoot, GetPathSeparator and
/// GetVolumeLabel hand out a new reference to the volume's own object; GetFullPath and the entry names are
/// new objects. The caller releases every string it receives. A volume is used by one thread at a time; only
/// its cookie may travel to other threads (GetNextFile).
class ZAV_API ZAVVolume {
public:
    /// A volume without a root for null, else a volume on `root` as SetRoot sets it. Throws the failure of
    /// resolving the root, ZAV_E_INVALIDPATH for a root that is not rooted, the failure of storing the
    /// label, or E_OUTOFMEMORY when the iterator record or the directory stack cannot be made.
    ZAVVolume(IQRXString* root = nullptr);
    /// Ends a search in progress and frees the record, the three strings and the directory stack.
    ~ZAVVolume();
    /// Makes the target an independent volume on `other`'s root: its own references to `other`'s root,
    /// separator and label, the serial number and kind, copies of the stack's names in order. The target
    /// keeps its own iterator record (its search is ended) and logger. Self-assignment changes nothing.
    ZAVVolume& operator=(const ZAVVolume& other);
    ZAVVolume(const ZAVVolume&) = delete;

    /// Sets a new root and returns to it: the root is read in UTF-16 (the caller's object is left as it is)
    /// and resolved against the process current directory, a root holding ".\" or "..\" markers is
    /// normalised, the directory stack is emptied and the volume information read again. A search in
    /// progress is not touched. A null root reports "root != NULL" and throws E_POINTER, changing nothing.
    /// Throws ZAV_E_INVALIDPATH when the current directory cannot be read, when parent markers climb above
    /// the top of the path, when the result is not rooted (a drive form C:\..., or a leading backslash), or
    /// when the result, set again, would be refused: a root that GetRoot gives back sets the same root.
    void SetRoot(IQRXString* root);

    /// The volume's own root object with a new reference (AddRef); null without a root.
    IQRXString* GetRoot() const;
    /// The volume's own separator object (one backslash) with a new reference; null without a valid root.
    IQRXString* GetPathSeparator() const;
    /// The volume's own label object with a new reference; null when the volume has no label.
    IQRXString* GetVolumeLabel() const;
    /// The volume's 32-bit serial number; 0 when it could not be read.
    std::uint32_t GetVolumeSerialNumber() const;
    /// The volume's kind; kVolumeTypeUnknown until known.
    _ZAVVolumeType GetVolumeType() const;

    /// Moves the current directory: null goes back to the root; a name holding ".." anywhere climbs one
    /// level (never above the root); any other name, which may hold several levels joined by backslashes (a
    /// leading backslash is dropped), goes down into it once it is found to be a directory below the current
    /// one. Returns 0, or ZAV_E_DIRNOTFOUND (logged at level 2) with the stack unchanged. Without a root:
    /// reports "_root != NULL" and throws E_POINTER.
    std::int32_t ChangeDir(IQRXString* dirName);
    /// A new string (the caller's reference) holding the full path of the current directory, ending with
    /// the separator. Null without a root (after the "_root != NULL" report) or when the root's text cannot
    /// be read (logged at level 1). Throws ZAV_E_NOSTRING without a separator.
    IQRXString* GetFullPath() const;
    /// kQRXTrue when the full path followed by `dirName` names an existing directory. An empty name tests
    /// the current directory. Throws ZAV_E_NOSTRING for a null name, E_POINTER when no full path can be
    /// formed (logged at level 1).
    _qrxBool DirExists(IQRXString* dirName) const;

    /// Ends the volume's search in progress and starts one on the current directory with `pattern` (the
    /// system's wildcards). Returns the first matching entry's bare name as a new string (the caller's
    /// reference) and writes `cookie`, a nonzero value that designates this volume's iterator record; every
    /// cookie of one volume is the same. Returns null, with `cookie` unchanged, when no search starts
    /// (logged at level 1 with the system error number). Throws ZAV_E_NOSTRING for a null pattern and
    /// E_POINTER when no full path can be formed.
    IQRXString* GetFirstFile(IQRXString* pattern, std::uint32_t& cookie) const;
    /// The next entry's name of the search that `cookie` designates, as a new string; null at the end of
    /// the entries (silently, again on every later call) or on failure (logged at level 1). A cookie of 0,
    /// one never handed out or one whose volume is gone is logged as not set or invalid and gives null.
    /// A cookie may be used from any thread, through any volume, also while its own volume lists, starts a
    /// new search or is destroyed: each call gives the search's next entry to one caller only, or null.
    IQRXString* GetNextFile(std::uint32_t& cookie) const;
    /// The last-write instant of the entry `fileName` in the current directory, in seconds since
    /// 1970-01-01 00:00:00 UTC. 0 when it cannot be read (logged at level 2); all bits set for an instant
    /// before 1970 or after 2106. Throws ZAV_E_NOSTRING for a null name, E_POINTER when no full path can be
    /// formed.
    std::uint32_t GetModificationDate(IQRXString* fileName) const;
    /// The Win32 error number of this volume's last GetFirstFile or GetNextFile: 0 when it gave an entry,
    /// ERROR_FILE_NOT_FOUND (2) when nothing matched, ERROR_NO_MORE_FILES (18) at the end of the entries,
    /// otherwise the system's refusal (ERROR_ACCESS_DENIED, 5, for a directory that may not be read). 0
    /// before any search. It tells an empty listing from one the system refused.
    std::uint32_t GetLastSearchError() const;

    /// Lists the entries of the current directory whose names match `pattern` (the system's wildcards, as
    /// GetFirstFile takes them) into `listing`, replacing what it held: each with its kind and, with
    /// options.details, its attributes, size and times ("." and ".." left out). Returns 0, or 1 when the
    /// directory could not be read: `listing` then holds no entry and one error, whose path is empty, with
    /// the system's error number (ERROR_PATH_NOT_FOUND for a directory that is gone, ERROR_ACCESS_DENIED for
    /// one that may not be read). A pattern that matches nothing gives an empty listing and 0. Throws
    /// ZAV_E_NOSTRING for a null pattern, E_POINTER when no full path can be formed, E_OUTOFMEMORY when the
    /// listing cannot be held; `listing` is then left as it was. Leaves GetFirstFile's search alone.
    std::int32_t ListEntries(IQRXString* pattern, const ZAVListOptions& options, ZAVListing& listing) const;
    /// Walks the tree below the current directory into `listing`, replacing what it held: the entries whose
    /// names match `pattern` (matched as Windows matches a search's names; every directory is entered
    /// whatever its name), a directory's entries before those of its subdirectories, each directory's in
    /// Windows' order, with paths relative to the current directory (dir\name). Links to directories
    /// (reparse points) are listed, not entered, so that no link makes a loop; options.maxDepth bounds the
    /// levels entered; options.threads directories are listed at once, the order the same whatever their
    /// number. A directory that cannot be listed (gone meanwhile, not to be read) is recorded with its
    /// path and the system's error, and the walk goes on. Returns 0, or 1 when an error was recorded. Throws
    /// as ListEntries.
    std::int32_t WalkEntries(IQRXString* pattern, const ZAVListOptions& options, ZAVListing& listing) const;

private:
    void ResolveRootPath(IQRXString* root, IQRXString** out);
    std::int32_t CreatePathSeparator(IQRXString* root, IQRXString** out);
    std::int32_t GetVolumeInfo();
    void DeleteInternalIteratorData(_qrxBool deleteData);
    void ReleaseStrings();

    // The three strings each hold one reference of the volume's own (HostRef: one pointer, as a raw one).
    HostRef<IQRXString> _root;
    mutable ZAVLogger _logger;
    InternalIteratorData* _iteratorData;
    ZAVDirectoryStack* _dirStack;
    HostRef<IQRXString> _separator;
    HostRef<IQRXString> _volumeLabel;
    std::uint32_t _volumeSerialNumber;
    _ZAVVolumeType _volumeType;
};
// Six pointers (the logger is one) and two 32-bit fields: 32 bytes with 32-bit pointers, 56 with 64-bit ones.
static_assert(sizeof(ZAVVolume) == (sizeof(void*) == 8 ? 56 : 32), "a ZAVVolume is six pointers and two fields");

} // namespace UTIL
