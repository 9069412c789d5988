"""Volumes: a root with its label, serial number and kind, a current directory, and listings taken whole."""

import ctypes
import datetime
import struct
import threading
from typing import Any, Iterator, List, Optional, Tuple

from . import _native
from ._errors import DIRNOTFOUND, ZAVError, check

_KINDS = {-1: "unknown", 0: "fixed", 1: "removable", 2: "remote", 3: "cdrom"}
_LIST_DETAILS = 0x2
_ENTRY_DIRECTORY = 1
_BATCH = 4096

# One entry of the library's array as bytes: the native layout of zav_entry, padded to its size.
_ENTRY_FORMAT = "@IIIIQqqqP"
_ENTRY_FORMAT += "x" * (ctypes.sizeof(_native.Entry) - struct.calcsize(_ENTRY_FORMAT))
assert struct.calcsize(_ENTRY_FORMAT) == ctypes.sizeof(_native.Entry)

_FILETIME_EPOCH = datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc)


class DirEntry:
    """One entry of a listing, as the library gave it when the listing was taken.

    `name` is the bare name (a byte that is not UTF-8 comes back as Python's surrogateescape reads it),
    `path` the directory's full path and the name, `size` the size in bytes, `attributes` the Windows
    ``FILE_ATTRIBUTE_`` bits, `modified` (and `created`, `accessed`) the time as a timezone-aware UTC
    datetime, or None when the system gave none."""

    __slots__ = ("name", "path", "size", "attributes", "_directory", "_created", "_accessed", "_modified")

    def __init__(self, name: str, path: str, directory: bool, attributes: int, size: int, created: int,
                 accessed: int, modified: int) -> None:
        self.name = name
        self.path = path
        self._directory = directory
        self.attributes = attributes
        self.size = size
        self._created = created
        self._accessed = accessed
        self._modified = modified

    def is_dir(self) -> bool:
        """Whether the entry is a directory."""
        return self._directory

    def is_file(self) -> bool:
        """Whether the entry is no directory."""
        return not self._directory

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
        return self._time(self._modified)

    @property
    def created(self) -> Optional[datetime.datetime]:
        """The creation time (UTC)."""
        return self._time(self._created)

    @property
    def accessed(self) -> Optional[datetime.datetime]:
        """The last-access time (UTC)."""
        return self._time(self._accessed)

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
        "..", in the order Windows gives them: a listing taken whole at the call. ZAVError
        ZAV_E_DIRNOTFOUND for a directory that may not be read."""
        return iter(self._list(pattern))

    def _list(self, pattern: str) -> List[DirEntry]:
        data = _native.encode(pattern, "pattern")
        handle = self._h()
        directory = self.cwd
        listing = ctypes.c_void_p()
        check(_native.volume_list(handle, data, _LIST_DETAILS, ctypes.byref(listing)), pattern)
        try:
            count = ctypes.c_size_t()
            check(_native.listing_count(listing, ctypes.byref(count)), pattern)
            return _entries(listing, count.value, directory)
        finally:
            _native.listing_free(listing)

    def walk(self, pattern: str = "*") -> Iterator[Tuple[str, List[str], List[str]]]:
        """The tree below the current directory, top down, as os.walk gives it: for each directory its full
        path (ending with a backslash), the names of its subdirectories (prune the list to skip them) and
        the names of its files that match `pattern`, each in listing order. Symbolic links to directories
        are followed. The current directory is the same again after the walk; a directory that goes away
        or may not be read meanwhile is left out."""
        start = self.cwd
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
                    if error.code == DIRNOTFOUND and relative != base:
                        continue
                    raise
                dirs = [entry.name for entry in entries if entry.is_dir()]
                files = [entry.name for entry in matching if not entry.is_dir()]
                yield self.cwd, dirs, files
                prefix = relative + "\\" if relative else ""
                pending.extend(prefix + name for name in reversed(dirs))
        finally:
            if self._handle is not None:
                self.chdir(None)
                if base:
                    self.chdir(base)


def _entries(listing: ctypes.c_void_p, count: int, directory: str) -> List[DirEntry]:
    result: List[DirEntry] = []
    batch = min(count, _BATCH)
    if batch == 0:
        return result
    array = (_native.Entry * batch)()
    written = ctypes.c_size_t()
    raw = memoryview(array).cast("B")
    string_at = ctypes.string_at
    append = result.append
    first = 0
    while first < count:
        array[0].struct_size = ctypes.sizeof(_native.Entry)
        check(_native.listing_entries(listing, first, array, batch, ctypes.byref(written)), "listing")
        if written.value == 0:
            break
        for _, kind, attributes, name_size, size, created, accessed, modified, name in \
                struct.iter_unpack(_ENTRY_FORMAT, raw[:written.value * ctypes.sizeof(_native.Entry)]):
            text = string_at(name, name_size).decode("utf-8", "surrogateescape")
            append(DirEntry(text, directory + text, kind == _ENTRY_DIRECTORY, attributes, size, created,
                            accessed, modified))
        first += written.value
    return result
