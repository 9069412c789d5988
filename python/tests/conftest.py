"""Fixtures of the package's suite: a private log directory, a check that no host object outlives a test,
and a tree of media files on a drive letter of its own."""

import os
import shutil
import tempfile

import pytest

import zavutil
from zavutil import _native

# The library's default log directory is TEMP: one of the suite's own, before anything starts the library.
_log_dir = tempfile.mkdtemp(prefix="zavutil-py-log-")
os.environ["TEMP"] = _log_dir


def pytest_unconfigure(config: object) -> None:
    zavutil.stop()
    shutil.rmtree(_log_dir, ignore_errors=True)


@pytest.fixture(autouse=True)
def no_live_host_objects():
    """Every test ends with the library stopped and no object of the reference host alive."""
    yield
    zavutil.stop()
    assert _native.host_live_objects() == 0


# The drive letter of the test tree, and how a drive's root reads on this platform.
DRIVE = "M"


@pytest.fixture
def tree(tmp_path, monkeypatch):
    """A small media tree, on drive M: on Linux (its label and serial number given by the drive's files);
    returns (native directory, its Windows-form root)."""
    root = tmp_path / "media"
    (root / "clips" / "reel1").mkdir(parents=True)
    (root / "clips" / "reel2").mkdir()
    for name, size in [("b.txt", 3), ("A.mxf", 10), ("a.wav", 0), ("clips/c 01.mxf", 5),
                       ("clips/reel1/x.mxf", 7), ("clips/reel1/y.wav", 1)]:
        (root / name).write_bytes(b"z" * size)
    # A name that is not UTF-8, as a file and as a directory.
    with open(os.path.join(os.fsencode(root), b"caf\xe9.wav"), "wb") as f:
        f.write(b"1234")
    os.mkdir(os.path.join(os.fsencode(root), b"clips", b"d\xff"))
    (root / ".zavlabel").write_text("MEDIA\n")
    (root / ".zavserial").write_text("ABCD-1234\n")
    monkeypatch.setenv("ZAV_DRIVE_" + DRIVE, str(root))
    return root, DRIVE + ":\\"


def cpp_tool():
    """The zavutil tool beside the library (a build tree's bin/), else the installed one."""
    directory = os.path.dirname(_native.library_path)
    for place in [] if not directory else [os.path.join(directory, "..", "bin", "zavutil"), os.path.join(directory, "zavutil.exe")]:
        if os.path.isfile(place):
            return place
    return shutil.which("zavutil")
