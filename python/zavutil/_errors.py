"""ZAVError: a failing result code of the library as a Python exception."""

from typing import Optional

# Result codes (int32, as the library returns them).
OUTOFMEMORY = -0x7FFFFFFE      # 0x80000002
INVALIDARG = -0x7FFFFFFD       # 0x80000003
POINTER = -0x7FFFFFFB          # 0x80000005
UNEXPECTED = -0x7FFF0001       # 0x8000FFFF
NOSTRING = -0x5FFFFF98         # 0xA0000068
INVALIDPATH = -0x7515FFFF      # 0x8AEA0001
DIRNOTFOUND = -0x7515FFFE      # 0x8AEA0002
BUFFERTOOSMALL = -0x7515FFFD   # 0x8AEA0003


class ZAVError(OSError):
    """A failure of the library: `code` is its result code (a negative 32-bit value) and `name` the code's
    name ("ZAV_E_DIRNOTFOUND"), or its hexadecimal value for a code the library does not name (a system
    error such as 0x80070005)."""

    code: int
    name: str

    def __init__(self, code: int, what: str = "") -> None:
        from . import _native  # the names come from the library itself

        raw = _native.result_name(code)
        self.code = code
        self.name = raw.decode("ascii") if raw is not None else "0x%08X" % (code & 0xFFFFFFFF)
        self.what = what
        super().__init__("%s: %s" % (self.name, what) if what else self.name)

    def __reduce__(self):  # type: ignore[no-untyped-def]
        return (type(self), (self.code, self.what))


def check(code: int, what: str = "", invalid: Optional[str] = None) -> int:
    """`code` when it is success; else ZAVError, or ValueError(`invalid`) for ZAV_RESULT_INVALIDARG when
    the caller says that the refusal means a bad argument."""
    if code >= 0:
        return code
    if invalid is not None and code == INVALIDARG:
        raise ValueError(invalid)
    raise ZAVError(code, what)
