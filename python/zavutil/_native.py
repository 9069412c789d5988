"""The shared library found and loaded, its C functions declared for ctypes, and the library's start-up."""

import ctypes
import os
import sys
import threading
import weakref
from typing import Any, Callable, List, Mapping, Optional, Tuple, Union

from ._errors import ZAVError, check

#: The environment variable naming a directory that holds the library, as a build tree does
#: (``build/release/lib`` on Linux, ``build/mingw-x86_64/bin`` for Windows).
LIBRARY_DIR_VARIABLE = "ZAVUTIL_LIBRARY_DIR"

from ._errors import BUFFERTOOSMALL as RESULT_BUFFERTOOSMALL

if sys.platform == "win32":
    LIBRARY_NAME = "ZAVUtilLib.dll"
    HOST_NAME = "QRXHost.dll"
else:
    LIBRARY_NAME = "libZAVUtilLib.so.0"
    HOST_NAME = "libQRXHost.so.0"


def candidates(platform: str, package_dir: str, environ: Mapping[str, str]) -> List[str]:
    """The places to load the library from, in order: the directory that the environment variable names
    (then only there), else on Windows the package's own directory, the one holding it and the ``bin``
    folder of the Windows ZIP's layout, and last the bare name (the system's search: the installed Debian
    package, or on Windows the directories given with ``os.add_dll_directory``, not ``PATH``)."""
    name = "ZAVUtilLib.dll" if platform == "win32" else "libZAVUtilLib.so.0"
    given = environ.get(LIBRARY_DIR_VARIABLE)
    if given:
        return [os.path.join(given, name)]
    places = []
    if platform == "win32":
        parent = os.path.dirname(package_dir)
        places = [os.path.join(package_dir, name), os.path.join(parent, name),
                  os.path.join(os.path.dirname(parent), "bin", name)]
    return places + [name]


def _load() -> Tuple[ctypes.CDLL, str]:
    tried = []
    for place in candidates(sys.platform, os.path.dirname(os.path.abspath(__file__)), os.environ):
        if os.path.dirname(place) and not os.path.isfile(place):
            tried.append(place + " (no such file)")
            continue
        try:
            return ctypes.CDLL(place), place
        except OSError as error:
            tried.append("%s (%s)" % (place, error))
    raise ImportError("zavutil: the library %s cannot be loaded; tried %s. Install the libzavutillib0 package, "
                      "put the DLLs beside the package or on a directory given with os.add_dll_directory, or "
                      "name a build's library directory in %s"
                      % (LIBRARY_NAME, "; ".join(tried), LIBRARY_DIR_VARIABLE))


lib, library_path = _load()

c_int32 = ctypes.c_int32
c_uint32 = ctypes.c_uint32
c_size_t = ctypes.c_size_t
c_char_p = ctypes.c_char_p
c_void_p = ctypes.c_void_p
P = ctypes.POINTER


class Timestamp(ctypes.Structure):
    _fields_ = [("struct_size", c_uint32), ("year", c_int32), ("month", c_uint32), ("day", c_uint32),
                ("hour", c_uint32), ("minute", c_uint32), ("second", c_uint32), ("fraction", c_uint32)]


class MobID(ctypes.Structure):
    _fields_ = [("struct_size", c_uint32), ("smpte_label", ctypes.c_uint8 * 12), ("length", ctypes.c_uint8),
                ("instance_high", ctypes.c_uint8), ("instance_mid", ctypes.c_uint8),
                ("instance_low", ctypes.c_uint8), ("data1", c_uint32), ("data2", ctypes.c_uint16),
                ("data3", ctypes.c_uint16), ("data4", ctypes.c_uint8 * 8)]


class Entry(ctypes.Structure):
    _fields_ = [("struct_size", c_uint32), ("kind", c_uint32), ("attributes", c_uint32), ("name_size", c_uint32),
                ("size", ctypes.c_uint64), ("created", ctypes.c_int64), ("accessed", ctypes.c_int64),
                ("modified", ctypes.c_int64), ("name", c_void_p), ("path", c_void_p), ("path_size", c_uint32),
                ("depth", c_uint32)]


class EntryRecord(ctypes.Structure):
    _fields_ = [("struct_size", c_uint32), ("kind", c_uint32), ("attributes", c_uint32), ("name_size", c_uint32),
                ("size", ctypes.c_uint64), ("created", ctypes.c_int64), ("accessed", ctypes.c_int64),
                ("modified", ctypes.c_int64)]


# The package reads arrays of records as 32- and 64-bit words: the layout is the same in every build.
assert ctypes.sizeof(EntryRecord) == 48


class Sequence(ctypes.Structure):
    _fields_ = [("struct_size", c_uint32), ("is_sequence", c_uint32), ("padding", c_uint32), ("reserved", c_uint32),
                ("first", ctypes.c_int64), ("last", ctypes.c_int64), ("count", ctypes.c_uint64),
                ("missing", ctypes.c_uint64), ("name", c_char_p), ("prefix", c_char_p), ("suffix", c_char_p),
                ("frames", c_char_p), ("pattern", c_char_p)]


def _declare(name: str, restype: Any, *argtypes: Any) -> Callable[..., Any]:
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    declared: Callable[..., Any] = function
    return declared


TEXT_OUT = (ctypes.c_char_p, c_size_t, P(c_size_t))

result_name = _declare("zav_result_name", c_char_p, c_int32)
version = _declare("zav_version", c_char_p)
zav_start = _declare("zav_start", c_int32, c_char_p)
zav_stop = _declare("zav_stop", None)
logger_open = _declare("zav_logger_open", c_int32, c_char_p, P(c_void_p))
logger_close = _declare("zav_logger_close", None, c_void_p)
logger_write = _declare("zav_logger_write", c_int32, c_void_p, c_uint32, c_char_p)
log_level = _declare("zav_log_level", c_int32, P(c_uint32))
set_log_level = _declare("zav_set_log_level", c_int32, c_uint32)
log_file_path = _declare("zav_log_file_path", c_int32, *TEXT_OUT)
frames_from_label = _declare("zav_frames_from_label", c_int32, c_char_p, c_uint32, ctypes.c_int, P(c_uint32))
frames_to_timecode = _declare("zav_frames_to_timecode", c_int32, c_uint32, c_uint32, ctypes.c_int,
                              ctypes.c_char_p, c_size_t)
max_duration = _declare("zav_max_duration", c_int32, c_uint32, ctypes.c_int, P(c_uint32))
timestamp_from_seconds = _declare("zav_timestamp_from_seconds", c_int32, ctypes.c_int64, P(Timestamp))
timestamp_to_text = _declare("zav_timestamp_to_text", c_int32, P(Timestamp), ctypes.c_char_p, c_size_t)
timestamp_to_seconds = _declare("zav_timestamp_to_seconds", c_int32, P(Timestamp), P(ctypes.c_int64))
mobid_from_text = _declare("zav_mobid_from_text", c_int32, c_char_p, P(MobID))
mobid_to_text = _declare("zav_mobid_to_text", c_int32, P(MobID), ctypes.c_char_p, c_size_t)
url_from_path = _declare("zav_url_from_path", c_int32, c_char_p, *TEXT_OUT)
path_from_url = _declare("zav_path_from_url", c_int32, c_char_p, *TEXT_OUT)
file_name_from_path = _declare("zav_file_name_from_path", c_int32, c_char_p, *TEXT_OUT)
volume_open = _declare("zav_volume_open", c_int32, c_char_p, P(c_void_p))
volume_close = _declare("zav_volume_close", None, c_void_p)
volume_root = _declare("zav_volume_root", c_int32, c_void_p, *TEXT_OUT)
volume_label = _declare("zav_volume_label", c_int32, c_void_p, *TEXT_OUT)
volume_serial = _declare("zav_volume_serial", c_int32, c_void_p, P(c_uint32))
volume_kind = _declare("zav_volume_kind", c_int32, c_void_p, P(c_int32))
volume_change_dir = _declare("zav_volume_change_dir", c_int32, c_void_p, c_char_p)
volume_pop_dir = _declare("zav_volume_pop_dir", c_int32, c_void_p)
volume_full_path = _declare("zav_volume_full_path", c_int32, c_void_p, *TEXT_OUT)
volume_dir_exists = _declare("zav_volume_dir_exists", c_int32, c_void_p, c_char_p, P(ctypes.c_int))
volume_list = _declare("zav_volume_list", c_int32, c_void_p, c_char_p, c_uint32, P(c_void_p))
listing_count = _declare("zav_listing_count", c_int32, c_void_p, P(c_size_t))
listing_entries = _declare("zav_listing_entries", c_int32, c_void_p, c_size_t, P(Entry), c_size_t, P(c_size_t))
listing_names = _declare("zav_listing_names", c_int32, c_void_p, c_void_p, c_size_t, P(c_size_t))
listing_records = _declare("zav_listing_records", c_int32, c_void_p, c_size_t, c_void_p, c_size_t, P(c_size_t))
listing_free = _declare("zav_listing_free", None, c_void_p)
sequences_group = _declare("zav_sequences_group", c_int32, P(c_char_p), c_size_t, P(c_void_p))
sequences_count = _declare("zav_sequences_count", c_int32, c_void_p, P(c_size_t))
sequences_entries = _declare("zav_sequences_entries", c_int32, c_void_p, c_size_t, P(Sequence), c_size_t,
                             P(c_size_t))
sequences_free = _declare("zav_sequences_free", None, c_void_p)
frames_from_range_text = _declare("zav_frames_from_range_text", c_int32, c_char_p, P(ctypes.c_int64), c_size_t,
                                  P(c_size_t))


def encode(text: str, what: str) -> bytes:
    """`text` as the library takes it: UTF-8, a surrogate-escaped byte as itself. TypeError for what is no str,
    ValueError for text holding a NUL (the library's text ends there)."""
    if not isinstance(text, str):
        raise TypeError("%s must be str, not %s" % (what, type(text).__name__))
    if "\0" in text:
        raise ValueError("%s holds a NUL character" % what)
    return text.encode("utf-8", "surrogateescape")


def decode(data: bytes) -> str:
    """The library's UTF-8 as Python reads native names: a byte that is not UTF-8 as U+DC80..U+DCFF."""
    return data.decode("utf-8", "surrogateescape")


#: What the package takes as a path: text, a native name's bytes, or an os.PathLike of either.
PathArg = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def fspath(path: Any) -> str:
    """A path argument (str, bytes or os.PathLike) as text. Bytes are a native name's bytes: on Windows read
    as the file system reads them (UTF-8), elsewhere as decode() reads the library's text, so that each byte
    reaches the library as itself whatever the locale's encoding."""
    try:
        value: "str | bytes" = os.fspath(path)
    except TypeError:
        raise TypeError("path must be str or os.PathLike, not %s" % type(path).__name__) from None
    if not isinstance(value, bytes):
        return value
    return os.fsdecode(value) if sys.platform == "win32" else decode(value)


TIMESTAMP_SIZE = 20


def text_result(function: Callable[..., int], *args: Any, what: str = "", invalid: Optional[str] = None) -> str:
    """The text that `function` writes into a buffer (grown once to what the library says it needs)."""
    size = 256
    needed = c_size_t(0)
    while True:
        buffer = ctypes.create_string_buffer(size)
        code = function(*args, buffer, size, ctypes.byref(needed))
        if code != RESULT_BUFFERTOOSMALL:
            check(code, what, invalid)
            return decode(buffer.value)
        size = max(needed.value, size * 2)


# ---- Start-up -------------------------------------------------------------------------------------------

_lock = threading.RLock()
started = False
_log_dir: Optional[str] = None
# Every open handle of the package, closed by stop() so that the library stops with nothing held.
_handles: "weakref.WeakSet[Any]" = weakref.WeakSet()


def start(log_dir: Any = None) -> None:
    global started, _log_dir
    if log_dir is not None:
        log_dir = fspath(log_dir)
    with _lock:
        if started:
            if log_dir is not None and log_dir != _log_dir:
                raise RuntimeError("zavutil is started already with another log directory; stop() it first")
            return
        argument = None if log_dir is None else encode(log_dir, "log_dir")
        check(zav_start(argument), "start")
        started = True
        _log_dir = log_dir


def stop() -> None:
    global started, _log_dir
    with _lock:
        if not started:
            return
        for handle in list(_handles):
            handle.close()
        zav_stop()
        started = False
        _log_dir = None


def ensure_started() -> None:
    """Starts the library with its default log directory when it is not started."""
    if not started:
        start()


def register(handle: Any) -> None:
    _handles.add(handle)


def host_live_objects() -> int:
    """The number of the reference host's live objects (the host loaded from beside the library)."""
    directory = os.path.dirname(library_path)
    host = ctypes.CDLL(os.path.join(directory, HOST_NAME) if directory else HOST_NAME)
    count = host.qrx_host_live_objects
    count.restype = c_uint32
    count.argtypes = []
    return int(count())


__all__ = ["ZAVError"]
