"""Volumes: a root with its label, serial number and kind, a current directory, and listings taken whole."""

import ctypes
import datetime
import itertools
import threading
from typing import Any, Iterator, List, Optional, Tuple, Union

from . import _native
from ._sequences import Sequence, group
from ._errors import BUFFERTOOSMALL, DIRNOTFOUND, INVALIDARG, ZAVError, check

_KINDS = {-1: "unknown", 0: "fixed", 1: "removable", 2: "remote", 3: "cdrom"}
_LIST_DETAILS = 0x2
_ENTRY_DIRECTORY = 1
_FILE_ATTRIBUTE_REPARSE_POINT = 0x400
# An entry that is gone when its details are read: ERROR_FILE_NOT_FOUND as the library reports system errors.
_FILE_NOT_FOUND = 0x80070002 - (1 << 32)
# A record's fields as 32-bit words (kind, attributes) and as 64-bit words (size, created, accessed, modified).
_RECORD_WORDS = ctypes.sizeof(_native.EntryRecord) // 4
_RECORD_QUADS = ctypes.sizeof(_native.EntryRecord) // 8

_FILETIME_EPOCH = datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc)


def _take(listing: ctypes.c_void_p, what: str) -> Tuple[List[str], memoryview, memoryview]:
    """The names of a listing and its records as 32-bit and 64-bit words, each copied out in one call."""
    needed = ctypes.c_size_t()
    code = _native.listing_names(listing, None, 0, ctypes.byref(needed))
    if code != BUFFERTOOSMALL:
        check(code, what)
    size = needed.value
    buffer = ctypes.create_string_buffer(size)
    check(_native.listing_names(listing, buffer, size, None), what)
    # NUL never occurs inside a name, so the text splits where the names end.
    names = buffer.raw[:size - 1].decode("utf-8", "surrogateescape").split("\0") if size else []
    count = len(names)
    records = bytearray(ctypes.sizeof(_native.EntryRecord) * max(count, 1))
    words = memoryview(records).cast("I")
    words[0] = ctypes.sizeof(_native.EntryRecord)
    written = ctypes.c_size_t()
    if count:
        array = (ctypes.c_char * len(records)).from_buffer(records)
        check(_native.listing_records(listing, 0, array, count, ctypes.byref(written)), what)
        del array
    if written.value != count:
        raise ZAVError(INVALIDARG, what)
    return names, words, memoryview(records).cast("q")


def _list(handle: Any, pattern: bytes, flags: int, what: str) -> Tuple[List[str], memoryview, memoryview]:
    listing = ctypes.c_void_p()
    check(_native.volume_list(handle, pattern, flags, ctypes.byref(listing)), what)
    try:
        return _take(listing, what)
    finally:
        _native.listing_free(listing)


class _Details:
    """The attributes, sizes and times of a listing's entries, in the listing's order."""

    __slots__ = ("attributes", "sizes", "created", "accessed", "modified", "present")

    def __init__(self, names: List[str], found: Tuple[List[str], memoryview, memoryview]) -> None:
        self.present: Optional[List[bool]] = None
        found_names, words, quads = found
        attributes = words[2::_RECORD_WORDS].tolist()
        sizes = quads[2::_RECORD_QUADS].tolist()
        created = quads[3::_RECORD_QUADS].tolist()
        accessed = quads[4::_RECORD_QUADS].tolist()
        modified = quads[5::_RECORD_QUADS].tolist()
        if found_names != names:
            # The directory changed between the listing and now: each entry's details by its name, none for
            # an entry that has gone.
            at = {name: i for i, name in enumerate(found_names)}
            order = [at.get(name, -1) for name in names]
            self.present = [i >= 0 for i in order]
            attributes, sizes, created, accessed, modified = (
                [column[i] if i >= 0 else 0 for i in order]
                for column in (attributes, sizes, created, accessed, modified))
        self.attributes, self.sizes, self.created, self.accessed, self.modified = (
            attributes, sizes, created, accessed, modified)


class _Listing:
    """What the entries of one listing share: the directory, the pattern, the names and kinds as the
    directory read gave them, and the details, read for the whole listing when an entry first needs them."""

    __slots__ = ("directory", "pattern", "names", "kinds", "_details", "_lock")

    def __init__(self, directory: str, pattern: bytes, names: List[str], words: memoryview) -> None:
        self.directory = directory
        self.pattern = pattern
        self.names = names
        self.kinds = words[1::_RECORD_WORDS].tolist()
        self._details: Optional[_Details] = None
        self._lock = threading.Lock()

    def details(self) -> _Details:
        details = self._details
        if details is None:
            with self._lock:
                if self._details is None:
                    self._details = _Details(self.names, self._read())
                details = self._details
        return details

    def _read(self) -> Tuple[List[str], memoryview, memoryview]:
        # A volume of its own on the listing's directory: the caller's volume may be elsewhere by now.
        _native.ensure_started()
        handle = ctypes.c_void_p()
        directory = _native.encode(self.directory, "directory")
        check(_native.volume_open(directory, ctypes.byref(handle)), self.directory)
        try:
            return _list(handle, self.pattern, _LIST_DETAILS, self.directory + _native.decode(self.pattern))
        finally:
            _native.volume_close(handle)


class DirEntry:
    """One entry of a listing.

    `name` is the bare name (a byte that is not UTF-8 comes back as Python's surrogateescape reads it),
    `path` the directory's full path and the name; `is_dir()` and `is_file()` come from the directory read.
    `size` (bytes), `attributes` (the Windows ``FILE_ATTRIBUTE_`` bits), `modified`, `created` and
    `accessed` (timezone-aware UTC datetimes, or None when the system gave none) are read for the whole
    listing when an entry is first asked for one of them, as os.DirEntry.stat() reads when first called;
    ZAVError (0x80070002) for an entry that has gone by then."""

    __slots__ = ("name", "_listing", "_index")

    def __init__(self, name: str, listing: _Listing, index: int) -> None:
        self.name = name
        self._listing = listing
        self._index = index

    @property
    def path(self) -> str:
        """The full path: the listed directory's and the name."""
        return self._listing.directory + self.name

    def is_dir(self) -> bool:
        """Whether the entry is a directory."""
        return self._listing.kinds[self._index] == _ENTRY_DIRECTORY

    def is_file(self) -> bool:
        """Whether the entry is no directory."""
        return self._listing.kinds[self._index] != _ENTRY_DIRECTORY

    def _details(self) -> _Details:
        details = self._listing.details()
        if details.present is not None and not details.present[self._index]:
            raise ZAVError(_FILE_NOT_FOUND, self.path)
        return details

    @property
    def size(self) -> int:
        """The size in bytes."""
        return self._details().sizes[self._index]

    @property
    def attributes(self) -> int:
        """The Windows FILE_ATTRIBUTE_ bits."""
        return self._details().attributes[self._index]

    @staticmethod
    def _time(ticks: int) -> Optional[datetime.datetime]:
        # Windows file times: 100-nanosecond ticks since 1601-01-01 UTC; datetime keeps microseconds.
        if ticks <= 0:
            return None
        try:
            return _FILETIME_EPOCH + datetime.timedelta(microseconds=ticks // 10)
        except OverflowError:  # past year 9999, which datetime cannot hold
            return None

    @property
    def modified(self) -> Optional[datetime.datetime]:
        """The last-write time (UTC)."""
        return self._time(self._details().modified[self._index])

    @property
    def created(self) -> Optional[datetime.datetime]:
        """The creation time (UTC)."""
        return self._time(self._details().created[self._index])

    @property
    def accessed(self) -> Optional[datetime.datetime]:
        """The last-access time (UTC)."""
        return self._time(self._details().accessed[self._index])

    def __repr__(self) -> str:
        return "<zavutil.DirEntry %r>" % self.name


class Volume:
    """A volume opened on `root`: a Windows-form root (``C:\\media``), or on Linux a native path
    (``/srv/media``) mapped to its drive as the zavutil tool maps it; str or os.PathLike. The current
    directory starts at the root. ZAVError ZAV_E_INVALIDPATH for a root that cannot be resolved.

    Use it as a context manager, or close() it; stop() closes every volume still open."""

    def __init__(self, root: Any) -> None:
        data = _native.encode(_native.fspath(root), "root")
        if not data:
            raise ValueError("root is empty")
        _native.ensure_started()
        self._lock = threading.Lock()
        handle = ctypes.c_void_p()
        check(_native.volume_open(data, ctypes.byref(handle)), _native.decode(data))
        self._handle: Optional[int] = handle.value
        _native.register(self)

    def _h(self) -> int:
        handle = self._handle
        if handle is None:
            raise ValueError("operation on a closed volume")
        return handle

    def close(self) -> None:
        """Closes the volume (again: nothing)."""
        with self._lock:
            handle, self._handle = self._handle, None
        if handle is not None:
            _native.volume_close(handle)

    @property
    def closed(self) -> bool:
        """Whether the volume is closed."""
        return self._handle is None

    def __enter__(self) -> "Volume":
        self._h()
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None and _native.started:
            self.close()

    def __repr__(self) -> str:
        return "<zavutil.Volume closed>" if self._handle is None else "<zavutil.Volume %r>" % self.root

    @property
    def root(self) -> str:
        """The root as resolved (``Z:\\srv\\media``)."""
        return _native.text_result(_native.volume_root, self._h(), what="root")

    @property
    def label(self) -> str:
        """The label of the volume holding the root (empty when it has none)."""
        return _native.text_result(_native.volume_label, self._h(), what="label")

    @property
    def serial(self) -> int:
        """The volume's serial number (0 when it cannot be read)."""
        value = ctypes.c_uint32()
        check(_native.volume_serial(self._h(), ctypes.byref(value)), "serial")
        return value.value

    @property
    def kind(self) -> str:
        """The volume's kind: "fixed", "removable", "remote", "cdrom" or "unknown"."""
        value = ctypes.c_int32()
        check(_native.volume_kind(self._h(), ctypes.byref(value)), "kind")
        return _KINDS.get(value.value, "unknown")

    @property
    def cwd(self) -> str:
        """The full path of the current directory, ending with a backslash."""
        return _native.text_result(_native.volume_full_path, self._h(), what="cwd")

    def chdir(self, name: Optional[str]) -> None:
        """Goes down into `name` (one or more levels joined by backslashes) below the current directory;
        ".." one level up, never above the root; None back to the root. ZAVError ZAV_E_DIRNOTFOUND when it
        is no directory (the current directory stays)."""
        data = None if name is None else _native.encode(name, "name")
        check(_native.volume_change_dir(self._h(), data), "" if name is None else name)

    def scandir(self, pattern: str = "*") -> Iterator[DirEntry]:
        """The entries of the current directory that match `pattern` (Windows' wildcards), without "." and
        "..", in the order Windows gives them: a listing taken whole at the call. ZAVError with the
        system's error for a directory that may not be read (0x80070005) or is gone (0x80070003)."""
        return iter(self._list(pattern))

    def _list(self, pattern: str) -> List[DirEntry]:
        data = _native.encode(pattern, "pattern")
        handle = self._h()
        directory = self.cwd
        names, words, _ = _list(handle, data, 0, directory + pattern)
        listing = _Listing(directory, data, names, words)
        return list(map(DirEntry, names, itertools.repeat(listing), range(len(names))))

    def sequences(self, pattern: str = "*") -> List[Union[Sequence, DirEntry]]:
        """The entries of the current directory that match `pattern`, their files grouped into image
        sequences (as ``zavutil ls -S`` groups them): a Sequence in the place of its first name, and the
        DirEntry of each file that belongs to none and of each directory, in the listing's order."""
        directory = self.cwd
        return group(self._list(pattern), directory)

    def walk(self, pattern: str = "*") -> Iterator[Tuple[str, List[str], List[str]]]:
        """The tree below the current directory, top down, as os.walk gives it: for each directory its full
        path (ending with a backslash), the names of its subdirectories (prune the list to skip them) and
        the names of its files that match `pattern`, each in listing order. Links to directories (symbolic
        links, junctions) are named among the subdirectories but not entered, as os.walk does by default, so
        that no link makes a loop. The current directory is the same again after the walk; a directory that goes away
        or may not be read meanwhile is left out."""
        start = self.cwd
        # A current directory that is gone fails the walk before it moves: the volume stays where it was.
        exists = ctypes.c_int()
        check(_native.volume_dir_exists(self._h(), b"", ctypes.byref(exists)), start)
        if not exists.value:
            raise ZAVError(DIRNOTFOUND, start)
        self.chdir(None)
        base = start[len(self.cwd):].rstrip("\\")
        pending = [base]
        try:
            while pending:
                relative = pending.pop()
                try:
                    self.chdir(None)
                    if relative:
                        self.chdir(relative)
                    entries = self._list("*")
                    matching = entries if pattern == "*" else self._list(pattern)
                except ZAVError as error:
                    # A subdirectory that has gone, or that the system refuses to list, is left out; the
                    # walked directory itself must be there.
                    if relative != base and (error.code == DIRNOTFOUND or _is_system_error(error.code)):
                        continue
                    raise
                dirs = [entry.name for entry in entries if entry.is_dir()]
                links = {entry.name for entry in entries if entry.is_dir() and _not_entered(entry)}
                files = [entry.name for entry in matching if not entry.is_dir()]
                yield self.cwd, dirs, files
                prefix = relative + "\\" if relative else ""
                pending.extend(prefix + name for name in reversed(dirs) if name not in links)
        finally:
            if self._handle is not None:
                self.chdir(None)
                if base:
                    self.chdir(base)


def _is_system_error(code: int) -> bool:
    """Whether `code` is a refusal of the system (a Win32 error number as 0x8007xxxx)."""
    return (code & 0xFFFF0000) == 0x80070000


def _not_entered(entry: DirEntry) -> bool:
    """Whether a walk leaves directory `entry` alone: a link (its details read for the listing when a walk
    first meets a subdirectory there), or gone since the listing."""
    try:
        return bool(entry.attributes & _FILE_ATTRIBUTE_REPARSE_POINT)
    except ZAVError:
        return True
