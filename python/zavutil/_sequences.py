"""Image sequences: a listing's file names grouped by the library into sequences of frames and single files."""

import ctypes
from typing import TYPE_CHECKING, Dict, List, Tuple, Union

from . import _native
from ._errors import BUFFERTOOSMALL, INVALIDARG, ZAVError, check

if TYPE_CHECKING:
    from ._volume import DirEntry


class Sequence:
    """A sequence of frames: the files `prefix` + frame number + `suffix` of one directory.

    `padding` is the width of the frame numbers (0 when unpadded), `first` and `last` the first and last
    frame, `count` the frames, `missing` how many are absent between the first and the last, `frames` the
    range text ("1-13x4,14-17"), `pattern` the printf form ("sh010.%04d.exr"), `name` the first name in the
    listing's order, `directory` the listed directory's full path."""

    __slots__ = ("name", "prefix", "suffix", "padding", "frames", "first", "last", "count", "missing", "pattern",
                 "directory")

    def __init__(self, raw: "_native.Sequence", directory: str) -> None:
        decode = _native.decode
        self.name = decode(raw.name or b"")
        self.prefix = decode(raw.prefix or b"")
        self.suffix = decode(raw.suffix or b"")
        self.frames = decode(raw.frames or b"")
        self.pattern = decode(raw.pattern or b"")
        self.padding = int(raw.padding)
        self.first = int(raw.first)
        self.last = int(raw.last)
        self.count = int(raw.count)
        self.missing = int(raw.missing)
        self.directory = directory

    def frame_numbers(self) -> List[int]:
        """The frames, ascending."""
        text = self.frames.encode("ascii")
        count = ctypes.c_size_t()
        code = _native.frames_from_range_text(text, None, 0, ctypes.byref(count))
        if code != BUFFERTOOSMALL:
            check(code, self.frames)
        array = (ctypes.c_int64 * max(count.value, 1))()
        check(_native.frames_from_range_text(text, array, count.value, ctypes.byref(count)), self.frames)
        return array[:count.value]

    def __repr__(self) -> str:
        return "<zavutil.Sequence %r [%s]>" % (self.pattern, self.frames)


def group(entries: List["DirEntry"], directory: str) -> List[Union[Sequence, "DirEntry"]]:
    """The entries of one listing grouped: each sequence in the place of its first name, each file that is in
    none and each directory as its entry, in the listing's order."""
    places: Dict[str, int] = {}
    files = []
    for index, entry in enumerate(entries):
        if entry.is_file():
            places.setdefault(entry.name, index)
            files.append(entry.name.encode("utf-8", "surrogateescape"))
    placed: List[Tuple[int, Union[Sequence, "DirEntry"]]] = [
        (index, entry) for index, entry in enumerate(entries) if entry.is_dir()]
    names = (ctypes.c_char_p * max(len(files), 1))(*files)
    groups = ctypes.c_void_p()
    check(_native.sequences_group(names, len(files), ctypes.byref(groups)), "sequences")
    try:
        count = ctypes.c_size_t()
        check(_native.sequences_count(groups, ctypes.byref(count)), "sequences")
        array = (_native.Sequence * max(count.value, 1))()
        array[0].struct_size = ctypes.sizeof(_native.Sequence)
        written = ctypes.c_size_t()
        check(_native.sequences_entries(groups, 0, array, count.value, ctypes.byref(written)), "sequences")
        if written.value != count.value:
            raise ZAVError(INVALIDARG, "sequences")
        for raw in array[:written.value]:
            first = _native.decode(raw.name or b"")
            index = places[first]
            placed.append((index, Sequence(raw, directory) if raw.is_sequence else entries[index]))
    finally:
        _native.sequences_free(groups)
    placed.sort(key=lambda pair: pair[0])
    return [item for _, item in placed]
