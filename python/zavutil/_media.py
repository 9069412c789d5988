"""Conversions: timecodes and durations, AAF time stamps, MobIDs, file URLs and file names."""

import ctypes
import operator
import re
from typing import Optional, Union

from . import _native
from ._errors import check

MAX_RATE = 9942  # the highest rate whose 120 hours fit a 32-bit frame count

Rate = Union[int, float, str]

_RATE_TEXT = re.compile(r"([0-9]+)(?:\.([0-9]{1,3}))?\Z")


def _rate_error(rate: object) -> ValueError:
    return ValueError("rate must be a whole number of frames per second from 1 to %d, an NTSC rate such as "
                      "23.976, 29.97 or 59.94, or a fraction N/D such as 30000/1001: %r" % (MAX_RATE, rate))


def _rate_of_fraction(text: str, given: object) -> int:
    # N/D as media probes write a rate: a whole number of frames per second (50/2), or exactly an NTSC rate
    # T x 1000/1001 (30000/1001), which counts as T.
    numerator, _, denominator = text.partition("/")
    if not (numerator.isdigit() and denominator.isdigit() and numerator.isascii() and denominator.isascii()):
        raise _rate_error(given)
    n, d = int(numerator), int(denominator)
    if d == 0:
        raise _rate_error(given)
    if n % d == 0:
        timebase = n // d
    elif (n * 1001) % (1000 * d) == 0:
        timebase = n * 1001 // (1000 * d)
    else:
        raise _rate_error(given)
    if not 1 <= timebase <= MAX_RATE:
        raise _rate_error(given)
    return timebase


def _rate_of_text(text: str, given: object) -> int:
    if "/" in text:
        return _rate_of_fraction(text, given)
    match = _RATE_TEXT.match(text)
    if match is None:
        raise _rate_error(given)
    whole, fraction = int(match.group(1)), match.group(2)
    if fraction is None or int(fraction) == 0:
        if not 1 <= whole <= MAX_RATE:
            raise _rate_error(given)
        return whole
    # The text is V / scale; the NTSC rate N x 1000/1001, rounded to the text's decimals, must be V.
    scale = 10 ** len(fraction)
    value = whole * scale + int(fraction)
    timebase: int = (value * 1001 + 500 * scale) // (1000 * scale)
    rounded = (timebase * 1000 * scale * 2 + 1001) // (2 * 1001)
    if len(fraction) < 2 or not 1 <= timebase <= MAX_RATE or rounded != value:
        raise _rate_error(given)
    return timebase


def rate_timebase(rate: Rate) -> int:
    """The integer timebase of `rate`, as the zavutil tool reads ``--rate``: a whole number from 1 to 9942,
    or an NTSC rate with two or three decimals (23.976, 23.98, 29.97, 59.94, 119.88, ...; 29.97 is 30),
    given as int, float or str, or as text N/D as media probes write it (30000/1001 is 30, 25/1 is 25). TypeError for another type, ValueError for another rate."""
    if isinstance(rate, bool):
        raise TypeError("rate must be int, float or str, not bool")
    if isinstance(rate, int):
        if not 1 <= rate <= MAX_RATE:
            raise _rate_error(rate)
        return rate
    if isinstance(rate, float):
        if rate != rate or rate in (float("inf"), float("-inf")):
            raise _rate_error(rate)
        if rate.is_integer():
            return _rate_of_text(str(int(rate)), rate)
        # The exact NTSC value N * 1000 / 1001 (30000 / 1001) too, besides its written forms (29.97).
        timebase = round(rate * 1001 / 1000)
        if 1 <= timebase <= MAX_RATE and abs(rate - timebase * 1000 / 1001) <= 1e-9 * rate:
            return timebase
        return _rate_of_text(repr(rate), rate)
    if isinstance(rate, str):
        return _rate_of_text(rate, rate)
    raise TypeError("rate must be int, float or str, not %s" % type(rate).__name__)


def _flag(value: object, what: str) -> bool:
    if not isinstance(value, bool):
        raise TypeError("%s must be bool, not %s" % (what, type(value).__name__))
    return value


def frames_from_timecode(label: str, rate: Rate, drop: Optional[bool] = None) -> int:
    """The frame count from 00:00:00:00 to the timecode `label` ("HH:MM:SS:FF", or "HH:MM:SS;FF" for drop
    frame) at `rate` (see rate_timebase). `drop` None: drop frame when the label has ``;`` before the frames;
    True: drop frame (at the timebases 30 and 60; every frame counts at other rates); False: every frame,
    which a ``;`` label contradicts. ValueError for a malformed label, a field out of range (hours below
    120, minutes and seconds below 60, frames below the rate) or a label that drop frame leaves out."""
    data = _native.encode(label, "label")
    timebase = rate_timebase(rate)
    if drop is None:
        mode = -1
    else:
        mode = 1 if _flag(drop, "drop") else 0
        if mode == 0 and ";" in label:
            raise ValueError("the semicolon of %r means drop frame, drop=False not" % label)
    count = ctypes.c_uint32()
    check(_native.frames_from_label(data, timebase, mode, ctypes.byref(count)), label,
          invalid="not a timecode HH:MM:SS:FF or HH:MM:SS;FF within 120 hours at rate %d: %r" % (timebase, label))
    return count.value


def timecode_from_frames(count: int, rate: Rate, drop: bool = False) -> str:
    """The timecode label of frame `count` (0 to one below max_duration(rate, drop)) at `rate`, with ``;``
    before the frames when counted in drop frame (`drop` at the timebases 30 and 60). ValueError for a count
    out of that range."""
    count = operator.index(count)
    timebase = rate_timebase(rate)
    drop = _flag(drop, "drop")
    if count < 0 or count > 0xFFFFFFFF:
        raise ValueError("frame count out of range (0 to %d): %d" % (max_duration(timebase, drop) - 1, count))
    label = ctypes.create_string_buffer(16)
    check(_native.frames_to_timecode(count, timebase, int(drop), label, 16), str(count),
          invalid="frame count out of range (0 to %d): %d" % (max_duration(timebase, drop) - 1, count))
    return label.value.decode("ascii")


def max_duration(rate: Rate, drop: bool = False) -> int:
    """The frames in 120 hours at `rate`: counted in drop frame with `drop` at the timebases 30 and 60, every
    frame otherwise."""
    timebase = rate_timebase(rate)
    count = ctypes.c_uint32()
    check(_native.max_duration(timebase, int(_flag(drop, "drop")), ctypes.byref(count)), str(rate))
    return count.value


# ---- Paths and URLs -------------------------------------------------------------------------------------

def url_from_path(path: _native.PathArg) -> str:
    """The ``file:///`` URL of `path` (Windows form, or on Linux a native absolute path through the drive
    mapping): backslashes become slashes, reserved and control characters and bytes that are not UTF-8
    (surrogate-escaped) are escaped. ValueError for an empty path."""
    text = _native.fspath(path)
    data = _native.encode(text, "path")
    if not data:
        raise ValueError("path is empty")
    _native.ensure_started()
    return _native.text_result(_native.url_from_path, data, what=text)


def path_from_url(url: str) -> str:
    """The path of a ``file:///`` URL, url_from_path undone (an escaped byte that is not UTF-8 comes back
    surrogate-escaped). ValueError for text that is no such URL or has malformed escapes."""
    data = _native.encode(url, "url")
    _native.ensure_started()
    return _native.text_result(_native.path_from_url, data, what=url, invalid="not a file:/// URL: %r" % url)


def file_name(path: _native.PathArg) -> str:
    """The file name of `path` without drive, directory and extension (possibly empty)."""
    text = _native.fspath(path)
    data = _native.encode(text, "path")
    _native.ensure_started()
    return _native.text_result(_native.file_name_from_path, data, what=text)


# ---- MobIDs ---------------------------------------------------------------------------------------------

_HEX64 = re.compile(r"[0-9A-Fa-f]{64}\Z")


class MobID:
    """An AAF MobID: the SMPTE label, length, instance number and material identifier. ``str()`` gives its
    64 upper-case hexadecimal digits; MobIDs compare and hash by value."""

    __slots__ = ("_raw",)

    def __init__(self, raw: "_native.MobID") -> None:
        self._raw = raw

    smpte_label = property(lambda self: bytes(self._raw.smpte_label), doc="the 12-byte SMPTE label")
    length = property(lambda self: self._raw.length, doc="the length byte")
    instance_high = property(lambda self: self._raw.instance_high, doc="the instance number's high byte")
    instance_mid = property(lambda self: self._raw.instance_mid, doc="the instance number's middle byte")
    instance_low = property(lambda self: self._raw.instance_low, doc="the instance number's low byte")
    data1 = property(lambda self: self._raw.data1, doc="the material identifier's first 32 bits")
    data2 = property(lambda self: self._raw.data2, doc="the material identifier's next 16 bits")
    data3 = property(lambda self: self._raw.data3, doc="the material identifier's next 16 bits")
    data4 = property(lambda self: bytes(self._raw.data4), doc="the material identifier's last 8 bytes")

    def __str__(self) -> str:
        text = ctypes.create_string_buffer(65)
        check(_native.mobid_to_text(ctypes.byref(self._raw), text, 65), "MobID")
        return text.value.decode("ascii")

    def __repr__(self) -> str:
        return "zavutil.mobid_from_text(%r)" % str(self)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, MobID) and str(self) == str(other)

    def __hash__(self) -> int:
        return hash(str(self))


def mobid_from_text(text: str) -> MobID:
    """The MobID of 64 hexadecimal digits (either case, nothing else). ValueError for other text."""
    data = _native.encode(text, "text")
    if _HEX64.match(text) is None:
        raise ValueError("a MobID is 64 hexadecimal digits: %r" % text)
    raw = _native.MobID(struct_size=ctypes.sizeof(_native.MobID))
    check(_native.mobid_from_text(data, ctypes.byref(raw)), text, invalid="not a MobID: %r" % text)
    return MobID(raw)


# ---- AAF time stamps ------------------------------------------------------------------------------------

_STAMP_TEXT = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})[ T]([0-9]{2}):([0-9]{2}):([0-9]{2})\Z")
INT32_MIN, INT32_MAX = -(2 ** 31), 2 ** 31 - 1


class TimeStamp:
    """An AAF time stamp: its fields, its `text` ("YYYY-MM-DD HH:MM:SS") and its `seconds` since 1970 read
    as UTC (None outside 1901-12-13 20:45:52 to 2038-01-19 03:14:07, which 32 bits cannot hold)."""

    __slots__ = ("_raw", "_text", "_seconds")

    def __init__(self, raw: "_native.Timestamp", checked: bool = False) -> None:
        self._raw = raw
        self._text: Optional[str] = None
        self._seconds: object = self  # not read yet
        if not checked:
            self._text = self._make_text()

    def _make_text(self) -> str:
        raw = self._raw
        text = ctypes.create_string_buffer(_native.TIMESTAMP_SIZE)
        check(_native.timestamp_to_text(ctypes.byref(raw), text, _native.TIMESTAMP_SIZE), "time stamp",
              invalid="no real time: %04d-%02d-%02d %02d:%02d:%02d"
              % (raw.year, raw.month, raw.day, raw.hour, raw.minute, raw.second))
        return text.value.decode("ascii")

    year = property(lambda self: self._raw.year, doc="the year")
    month = property(lambda self: self._raw.month, doc="the month, 1 to 12")
    day = property(lambda self: self._raw.day, doc="the day of the month, 1 to 31")
    hour = property(lambda self: self._raw.hour, doc="the hour, 0 to 23")
    minute = property(lambda self: self._raw.minute, doc="the minute, 0 to 59")
    second = property(lambda self: self._raw.second, doc="the second, 0 to 59")
    fraction = property(lambda self: self._raw.fraction, doc="the fraction, stored, never written as text")

    @property
    def text(self) -> str:
        """The stamp as "YYYY-MM-DD HH:MM:SS"."""
        if self._text is None:
            self._text = self._make_text()
        return self._text

    @property
    def seconds(self) -> Optional[int]:
        """The seconds since 1970 of the stamp read as UTC, or None when 32 bits cannot hold them."""
        if self._seconds is self:
            value = ctypes.c_int64()
            code = _native.timestamp_to_seconds(ctypes.byref(self._raw), ctypes.byref(value))
            self._seconds = value.value if code >= 0 else None
        return self._seconds  # type: ignore[return-value]

    def __str__(self) -> str:
        return self.text

    def __repr__(self) -> str:
        return "zavutil.timestamp_from_text(%r)" % self.text

    def __eq__(self, other: object) -> bool:
        return isinstance(other, TimeStamp) and (self.text, self.fraction) == (other.text, other.fraction)

    def __hash__(self) -> int:
        return hash((self.text, self.fraction))


def timestamp_from_text(text: str) -> TimeStamp:
    """The time stamp of "YYYY-MM-DD HH:MM:SS" (or with ``T`` between date and time), a real calendar date
    and time with every field in range. ValueError for other text."""
    _native.encode(text, "text")
    match = _STAMP_TEXT.match(text)
    if match is None:
        raise ValueError("a time stamp is YYYY-MM-DD HH:MM:SS: %r" % text)
    fields = [int(part) for part in match.groups()]
    raw = _native.Timestamp(ctypes.sizeof(_native.Timestamp), *fields, 0)
    return TimeStamp(raw)


def timestamp_from_seconds(seconds: int) -> TimeStamp:
    """The time stamp of the UTC date of `seconds` since 1970 (-2147483648 to 2147483647): the date only, its
    time of day 0, so its `seconds` are those of the start of that day. ValueError outside that range."""
    seconds = operator.index(seconds)
    if not INT32_MIN <= seconds <= INT32_MAX:
        raise ValueError("seconds out of range (%d to %d): %d" % (INT32_MIN, INT32_MAX, seconds))
    raw = _native.Timestamp(struct_size=ctypes.sizeof(_native.Timestamp))
    check(_native.timestamp_from_seconds(seconds, ctypes.byref(raw)), str(seconds),
          invalid="seconds out of range: %d" % seconds)
    return TimeStamp(raw, checked=True)  # a real date: its text is made when asked for
