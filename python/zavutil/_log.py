"""Logging: module loggers writing into the process's one log file, the log level and the file's path."""

import ctypes
import operator
import threading
from typing import Optional

from . import _native
from ._errors import check


def _level(level: int) -> int:
    value = operator.index(level)
    if not 0 <= value <= 0xFFFFFFFF:
        raise ValueError("level out of range (0 to 4294967295): %d" % value)
    return value


class Logger:
    """A logger writing under the module name `module` (not empty) into the process's log file.

    Use it as a context manager, or close() it; stop() closes every logger still open."""

    def __init__(self, module: str) -> None:
        data = _native.encode(module, "module")
        if not data:
            raise ValueError("module is empty")
        _native.ensure_started()
        self._lock = threading.Lock()
        handle = ctypes.c_void_p()
        check(_native.logger_open(data, ctypes.byref(handle)), module)
        self._handle: Optional[int] = handle.value
        self.module = module
        _native.register(self)

    def write(self, level: int, message: str) -> None:
        """Writes `message` as one line at `level` (written when `level` is at or below the log level);
        a "%" in it is written as it stands."""
        value = _level(level)
        data = _native.encode(message, "message")
        handle = self._handle
        if handle is None:
            raise ValueError("operation on a closed logger")
        check(_native.logger_write(handle, value, data), self.module)

    def close(self) -> None:
        """Closes the logger (again: nothing)."""
        with self._lock:
            handle, self._handle = self._handle, None
        if handle is not None:
            _native.logger_close(handle)

    @property
    def closed(self) -> bool:
        """Whether the logger is closed."""
        return self._handle is None

    def __enter__(self) -> "Logger":
        if self._handle is None:
            raise ValueError("operation on a closed logger")
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None and _native.started:
            self.close()

    def __repr__(self) -> str:
        return "<zavutil.Logger %r%s>" % (self.module, " closed" if self._handle is None else "")


def get_log_level() -> int:
    """The log level of the process: a message is written when its level is at or below it."""
    _native.ensure_started()
    value = ctypes.c_uint32()
    check(_native.log_level(ctypes.byref(value)), "log level")
    return value.value


def set_log_level(level: int) -> None:
    """Sets the log level of the process."""
    value = _level(level)
    _native.ensure_started()
    check(_native.set_log_level(value), "log level")


def log_file_path() -> str:
    """The path of the process's log file (on Linux the native path where it is written)."""
    _native.ensure_started()
    return _native.text_result(_native.log_file_path, what="log file")
