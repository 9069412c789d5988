"""Image sequences of a volume's listing: the groups as the C++ tool gives them, in order."""

import json
import os
import subprocess

import pytest

import zavutil

from conftest import DRIVE, cpp_tool

FIELDS = ["prefix", "suffix", "padding", "frames", "first", "last", "count", "missing", "pattern"]


@pytest.fixture
def shots(tmp_path, monkeypatch):
    """A shot directory: sequences with gaps, steps, padding and case, single files and a directory."""
    root = tmp_path / "shots"
    (root / "sub").mkdir(parents=True)
    names = (["sh010.%d.exr" % f for f in [998, 999, 1000, 1002, 1003, 1004]]
             + ["step1.%04d.exr" % f for f in [1, 5, 9, 13, 14, 15, 16, 17]]
             + ["Big.0999.dpx", "big.1000.dpx", "seq.01.tif", "seq.0001.tif", "pct%.01.tif", "notes.txt",
                "take_7.wav", "bar.-001.exr", "bar.0002.exr"])
    for name in names:
        (root / name).write_bytes(b"")
    monkeypatch.setenv("ZAV_DRIVE_" + DRIVE, str(root))
    return root, DRIVE + ":\\"


def test_groups_are_the_tools_in_order(shots):
    native, root = shots
    tool = cpp_tool()
    assert tool is not None, "the zavutil tool is not found beside the library or on PATH"
    log_dir = native / "sub"
    for pattern in ["*", "*.exr", "s*", "nothing*"]:
        output = subprocess.run([tool, "ls", root, "-S", "-p", pattern, "--json", "--log-dir", str(log_dir)],
                                check=True, capture_output=True).stdout
        expected = json.loads(output)["entries"]
        with zavutil.Volume(root) as volume:
            groups = volume.sequences(pattern)
        assert len(groups) == len(expected), pattern
        for group, wanted in zip(groups, expected):
            if "name" in wanted:
                assert isinstance(group, zavutil.DirEntry), (pattern, wanted)
                assert group.name == wanted["name"] and group.path == root + wanted["name"]
            else:
                assert isinstance(group, zavutil.Sequence), (pattern, wanted)
                assert {field: getattr(group, field) for field in FIELDS} == wanted
                assert group.directory == root


def test_sequence_details(shots):
    native, root = shots
    os.close(os.open(os.path.join(os.fsencode(native), b"caf\xe9.0001.exr"), os.O_CREAT | os.O_WRONLY))
    os.close(os.open(os.path.join(os.fsencode(native), b"caf\xe9.0002.exr"), os.O_CREAT | os.O_WRONLY))
    with zavutil.Volume(root) as volume:
        groups = {group.name: group for group in volume.sequences()}
        step = groups["step1.0001.exr"]
        assert step.frame_numbers() == [1, 5, 9, 13, 14, 15, 16, 17]
        assert groups["bar.-001.exr"].frame_numbers() == [-1, 2]
        assert groups["sh010.1000.exr"].frame_numbers() == [998, 999, 1000, 1002, 1003, 1004]
        assert groups["sub"].is_dir() and groups["notes.txt"].size == 0
        escaped = groups[os.fsdecode(b"caf\xe9.0001.exr")]     # a prefix that is not UTF-8
        assert escaped.prefix == os.fsdecode(b"caf\xe9.") and escaped.count == 2
        assert escaped.pattern == os.fsdecode(b"caf\xe9.%04d.exr")
        volume.chdir("sub")
        assert volume.sequences() == []
