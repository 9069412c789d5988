"""zavutil: ZAVUtilLib from Python, through its C interface with ctypes.

Timecodes and durations, AAF time stamps, MobIDs, file URLs and names, disk volumes with listings in
Windows' order, and logging into the process's one log file. The library starts on first use with its
default log directory (the TEMP environment variable, else the current directory), or with start(log_dir);
stop() closes every volume and logger still open and stops it.

Failures of the library raise ZAVError (an OSError) with the result `code` and its `name`; bad arguments
raise ValueError or TypeError.
"""

import atexit
import os
from typing import Optional

from . import _native
from ._errors import ZAVError
from ._log import Logger, get_log_level, log_file_path, set_log_level
from ._media import (MobID, TimeStamp, file_name, frames_from_timecode, max_duration, mobid_from_text,
                     path_from_url, rate_timebase, timecode_from_frames, timestamp_from_seconds,
                     timestamp_from_text, url_from_path)
from ._sequences import Sequence
from ._volume import DirEntry, Volume

__version__ = "0.1.0"

#: The version of the loaded library ("0.1.0").
library_version: str = _native.version().decode("ascii")
#: Where the library was loaded from.
library_path: str = _native.library_path


def start(log_dir: Optional[_native.PathArg] = None) -> None:
    """Starts the library with its log in `log_dir` (str, bytes or os.PathLike; None: the library's default). Does nothing when it is
    started already with that directory, or with the default one and `log_dir` None; RuntimeError when it
    is started with another. ZAVError when the start-up fails."""
    _native.start(log_dir)


def stop() -> None:
    """Closes every volume and logger of the package still open and stops the library; it starts again on
    next use. Does nothing when it is not started."""
    _native.stop()


atexit.register(_native.stop)

__all__ = [
    "DirEntry", "Logger", "MobID", "Sequence", "TimeStamp", "Volume", "ZAVError", "file_name", "frames_from_timecode",
    "get_log_level", "library_path", "library_version", "log_file_path", "max_duration", "mobid_from_text",
    "path_from_url", "rate_timebase", "set_log_level", "start", "stop", "timecode_from_frames",
    "timestamp_from_seconds", "timestamp_from_text", "url_from_path",
]
