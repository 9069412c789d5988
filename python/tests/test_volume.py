"""Volumes: the root's details, the current directory, listings in Windows' order, walks."""

import datetime
import json
import os
import shutil
import subprocess
import tempfile

import pytest

import zavutil
from zavutil import _errors

from conftest import cpp_tool

FILE_ATTRIBUTE_DIRECTORY = 0x10
NOT_UTF8 = os.fsdecode(b"caf\xe9.wav")


def names(entries):
    return [entry.name for entry in entries]


def test_volume_details(tree):
    native, root = tree
    with zavutil.Volume(root) as volume:
        assert volume.root == root
        assert (volume.label, volume.serial, volume.kind) == ("MEDIA", 0xABCD1234, "fixed")
        assert volume.cwd == root
    with zavutil.Volume(native) as volume:       # a native path, mapped to its drive
        assert volume.root == root
    with zavutil.Volume(native / "clips") as volume:   # os.PathLike
        assert volume.root == root + "clips"
        assert volume.cwd == root + "clips\\"


def test_listing_in_windows_order_with_details(tree):
    native, root = tree
    with zavutil.Volume(root) as volume:
        entries = list(volume.scandir())
        assert names(entries) == [".zavlabel", ".zavserial", "A.mxf", "a.wav", "b.txt", NOT_UTF8, "clips"]
        for entry in entries:
            path = os.path.join(native, entry.name)
            info = os.stat(path)
            assert entry.path == root + entry.name
            assert entry.is_dir() == os.path.isdir(path) != entry.is_file()
            assert bool(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == entry.is_dir()
            if entry.is_file():
                assert entry.size == info.st_size
            modified = datetime.datetime.fromtimestamp(info.st_mtime_ns // 1000 / 1e6, datetime.timezone.utc)
            assert entry.modified.tzinfo is not None
            assert abs(entry.modified - modified) < datetime.timedelta(microseconds=2), entry.name
        assert names(volume.scandir("*.MXF")) == ["A.mxf"]
        assert names(volume.scandir("a.*")) == ["A.mxf", "a.wav"]
        assert names(volume.scandir("nothing*")) == []


def test_details_are_read_from_the_listed_directory_when_first_asked(tree):
    native, root = tree
    volume = zavutil.Volume(root)
    entries = {entry.name: entry for entry in volume.scandir()}
    volume.chdir("clips")        # elsewhere, then closed: the details still come from the listed directory
    volume.close()
    (native / "b.txt").unlink()
    (native / "A.mxf").write_bytes(b"y" * 12)
    assert entries["b.txt"].is_file() and entries["clips"].is_dir()
    assert entries["A.mxf"].size == 12          # read now, for the whole listing
    assert entries[NOT_UTF8].size == 4 and entries["a.wav"].size == 0
    assert entries["clips"].attributes & FILE_ATTRIBUTE_DIRECTORY
    for detail in ["size", "attributes", "modified"]:
        with pytest.raises(zavutil.ZAVError) as failure:
            getattr(entries["b.txt"], detail)
        assert failure.value.name == "0x80070002" and "b.txt" in str(failure.value)
    (native / "A.mxf").write_bytes(b"y")
    assert entries["A.mxf"].size == 12          # read once


def test_listing_is_the_cpp_listing_in_order(tree):
    native, root = tree
    tool = cpp_tool()
    assert tool is not None, "the zavutil tool is not found beside the library or on PATH"
    log_dir = native / "clips"
    for directory, pattern in [("", "*"), ("clips", "*"), ("clips", "*.mxf"), ("", "?.*")]:
        output = subprocess.run([tool, "ls", root, directory, "-p", pattern, "--json", "--log-dir", str(log_dir)],
                                check=True, capture_output=True).stdout
        expected = [entry["name"] for entry in json.loads(output)["entries"]]
        with zavutil.Volume(root) as volume:
            if directory:
                volume.chdir(directory)
            assert names(volume.scandir(pattern)) == expected, (directory, pattern)


def test_chdir_and_its_failures(tree):
    native, root = tree
    with zavutil.Volume(root) as volume:
        volume.chdir("clips\\reel1")
        assert volume.cwd == root + "clips\\reel1\\"
        assert names(volume.scandir()) == ["x.mxf", "y.wav"]
        volume.chdir("..")
        assert volume.cwd == root + "clips\\"
        with pytest.raises(zavutil.ZAVError) as failure:
            volume.chdir("missing")
        assert (failure.value.code, failure.value.name) == (_errors.DIRNOTFOUND, "ZAV_E_DIRNOTFOUND")
        assert isinstance(failure.value, OSError) and "missing" in str(failure.value)
        assert volume.cwd == root + "clips\\"
        volume.chdir(os.fsdecode(b"d\xff"))          # a directory whose name is not UTF-8
        assert volume.cwd == root + "clips\\" + os.fsdecode(b"d\xff") + "\\"
        volume.chdir(None)
        assert volume.cwd == root
        volume.chdir("CLIPS")                        # any case, as on Windows
        assert volume.cwd.lower() == (root + "clips\\").lower()
        with pytest.raises(TypeError):
            volume.chdir(b"clips")


def test_names_that_are_not_utf8_find_their_files(tree):
    native, root = tree
    with zavutil.Volume(root) as volume:
        (entry,) = volume.scandir("caf*.wav")
        assert entry.name == NOT_UTF8 and entry.size == 4
        assert zavutil.url_from_path(entry.path) == "file:///M%3A/caf%E9.wav"
        assert zavutil.path_from_url(zavutil.url_from_path(entry.path)) == entry.path
        assert names(volume.scandir(entry.name)) == [NOT_UTF8]


def test_walk_top_down_with_pruning(tree):
    native, root = tree
    with zavutil.Volume(root) as volume:
        walked = list(volume.walk("*.mxf"))
        assert walked == [
            (root, ["clips"], ["A.mxf"]),
            (root + "clips\\", [os.fsdecode(b"d\xff"), "reel1", "reel2"], ["c 01.mxf"]),
            (root + "clips\\" + os.fsdecode(b"d\xff") + "\\", [], []),
            (root + "clips\\reel1\\", [], ["x.mxf"]),
            (root + "clips\\reel2\\", [], []),
        ]
        volume.chdir("clips")
        seen = []
        for directory, dirs, files in volume.walk():
            seen.append(directory)
            dirs[:] = [name for name in dirs if name != "reel1"]
        assert seen == [root + "clips\\", root + "clips\\" + os.fsdecode(b"d\xff") + "\\", root + "clips\\reel2\\"]
        assert volume.cwd == root + "clips\\"           # where it was before the walk
        volume.chdir("reel2")
        os.rmdir(native / "clips" / "reel2")            # a directory that is gone: its listings, its walk
        for list_it in [volume.scandir, volume.sequences]:
            with pytest.raises(zavutil.ZAVError) as failure:
                list_it("*.mxf")
            assert str(failure.value) == "0x80070003: " + root + "clips\\reel2\\*.mxf"
        with pytest.raises(zavutil.ZAVError) as failure:
            list(volume.walk())
        assert failure.value.name == "ZAV_E_DIRNOTFOUND" and "reel2" in str(failure.value)
        assert volume.cwd == root + "clips\\reel2\\"        # the failed walk left it where it was


def test_walk_names_links_to_directories_without_entering_them_and_maps_refused_names(tree):
    native, root = tree
    os.symlink("..", native / "clips" / "reel2" / "up")          # a loop back to clips
    os.symlink(native / "clips" / "reel1", native / "reel")       # a link to a directory beside it
    # Names that Windows refuses, at the top and below: their directories' paths in the current
    # directory's form.
    (native / "x:y").mkdir()
    (native / "x:y" / "f.mxf").write_bytes(b"")
    (native / "clips" / "reel2" / "a:b").mkdir()
    with zavutil.Volume(root) as volume:
        walked = list(volume.walk("*.mxf"))
        volume.chdir("x:y")
        assert walked[-1][0] == volume.cwd
    assert walked == [
        (root, ["clips", "reel", "x:y"], ["A.mxf"]),
        (root + "clips\\", [os.fsdecode(b"d\xff"), "reel1", "reel2"], ["c 01.mxf"]),
        (root + "clips\\" + os.fsdecode(b"d\xff") + "\\", [], []),
        (root + "clips\\reel1\\", [], ["x.mxf"]),
        (root + "clips\\reel2\\", ["a:b", "up"], []),
        (root + "clips\\reel2\\a\uf03ab\\", [], []),
        (root + "x\uf03ay\\", [], ["f.mxf"]),
    ]


def test_closed_volumes_and_bad_roots(tree):
    native, root = tree
    volume = zavutil.Volume(root)
    volume.close()
    volume.close()
    assert volume.closed
    for use in [lambda: volume.cwd, lambda: volume.scandir(), lambda: volume.chdir("clips"), volume.__enter__]:
        with pytest.raises(ValueError):
            use()
    with pytest.raises(ValueError):
        zavutil.Volume("")
    with pytest.raises(TypeError):
        zavutil.Volume(7)
    with pytest.raises(zavutil.ZAVError) as failure:
        zavutil.Volume("relative")
    assert failure.value.name == "ZAV_E_INVALIDPATH"
    with zavutil.Volume(root) as volume:
        with pytest.raises(ValueError):
            volume.scandir("a\0b")
        with pytest.raises(zavutil.ZAVError) as failure:
            volume.scandir("x" * 256)       # as on Windows: ERROR_FILENAME_EXCED_RANGE
        assert failure.value.name == "0x800700CE"


def test_stop_closes_the_open_volumes(tree):
    native, root = tree
    volume = zavutil.Volume(root)
    volume.chdir("clips")
    zavutil.stop()
    assert volume.closed
    from zavutil import _native
    assert _native.host_live_objects() == 0
    with zavutil.Volume(root) as again:        # the library starts again on use
        assert again.cwd == root


def _in_child_without_privileges(work):
    """Runs `work()` in a forked child that cannot read what its mode bits forbid (as nobody when the
    suite runs as root); returns what the child wrote to stdout and its exit status."""
    reader, writer = os.pipe()
    child = os.fork()
    if child == 0:
        status = 1
        try:
            os.close(reader)
            if os.geteuid() == 0:
                os.setgroups([])
                os.setresgid(65534, 65534, 65534)
                os.setresuid(65534, 65534, 65534)
            os.write(writer, repr(work()).encode())
            status = 0
        except BaseException as error:
            os.write(writer, repr(error).encode())
        finally:
            os._exit(status)
    os.close(writer)
    with os.fdopen(reader, "rb") as pipe:
        output = pipe.read().decode()
    _, status = os.waitpid(child, 0)
    return output, os.waitstatus_to_exitcode(status)


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs fork")
def test_walk_leaves_out_a_subdirectory_that_may_not_be_read(monkeypatch):
    # A tree that the unprivileged child may enter, outside the suite's private temporary directories.
    base = tempfile.mkdtemp(prefix="zavutil-py-walk-")
    tree = os.path.join(base, "tree")
    try:
        os.chmod(base, 0o755)
        for name in ["locked/inner", "open"]:
            os.makedirs(os.path.join(tree, name))
        for name in ["open/a.mxf", "locked/inner/b.mxf", "z.mxf"]:
            open(os.path.join(tree, name), "wb").close()
        os.chmod(os.path.join(tree, "locked"), 0)
        log_dir = os.path.join(base, "log")
        os.mkdir(log_dir)
        os.chmod(log_dir, 0o777)
        monkeypatch.setenv("ZAV_DRIVE_W", tree)

        def walk():
            zavutil.start(log_dir)
            with zavutil.Volume("W:\\") as volume:
                return list(volume.walk("*.mxf"))

        output, status = _in_child_without_privileges(walk)
        assert status == 0, output
        assert output == repr([("W:\\", ["locked", "open"], ["z.mxf"]), ("W:\\open\\", [], ["a.mxf"])])
    finally:
        os.chmod(os.path.join(tree, "locked"), 0o755)
        shutil.rmtree(base)
