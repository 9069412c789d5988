"""Timecodes, durations, rates, time stamps, MobIDs, URLs and file names."""

import os
import pathlib
import shutil
import site
import subprocess
import sys

import pytest

import zavutil


@pytest.mark.parametrize("label, rate, drop, frames", [
    ("00:00:00:00", 25, None, 0),
    ("00:00:01:00", 23.976, None, 24),
    ("01:00:00:00", 30, None, 108000),         # colons: every frame
    ("01:00:00:00", 30, True, 107892),         # drop frame asked for
    ("01:00:00;00", "29.97", None, 107892),    # the semicolon means drop frame
    ("00:00:59;29", 30, None, 1799),           # the last label of the first minute
    ("00:01:00;02", 30, None, 1800),           # frames 00 and 01 of minute 1 left out
    ("00:10:00;00", 29.97, None, 17982),       # every tenth minute keeps them
    ("00:01:00;04", 59.94, None, 3600),        # four left out at 60
    ("00:01:00:00", 25, True, 1500),           # drop frame is for 30 and 60 only
    ("119:59:59:24", 25, None, 10799999),      # the last frame of 120 hours
])
def test_frames_from_timecode_and_back(label, rate, drop, frames):
    assert zavutil.frames_from_timecode(label, rate, drop) == frames
    counted_in_drop = ";" in label or (drop is True)
    back = zavutil.timecode_from_frames(frames, rate, counted_in_drop)
    assert back.replace(";", ":") == label.replace(";", ":")


@pytest.mark.parametrize("label, rate, drop", [
    ("00:01:00;00", 30, None),      # left out by drop frame
    ("00:01:00;03", 60, None),
    ("00:00:00:25", 25, None),      # frames at the rate
    ("00:60:00:00", 25, None),
    ("00:00:60:00", 25, None),
    ("120:00:00:00", 25, None),     # 120 hours is past the end
    ("1:2:3", 25, None),
    ("00:00:00:0x", 25, None),
    ("", 25, None),
    ("01:00:00;00", 30, False),     # a semicolon and drop=False contradict
])
def test_frames_from_timecode_refuses_labels(label, rate, drop):
    with pytest.raises(ValueError):
        zavutil.frames_from_timecode(label, rate, drop)


@pytest.mark.parametrize("rate, timebase", [
    (30, 30), (30.0, 30), ("30", 30), (29.97, 30), ("29.97", 30), ("29.970", 30), (30000 / 1001, 30),
    ("23.976", 24), ("23.98", 24), (23.976, 24), ("47.952", 48), ("59.94", 60), ("119.88", 120), (1, 1),
    (9942, 9942), ("025", 25), ("30000/1001", 30), ("24000/1001", 24), ("60000/1001", 60), ("25/1", 25),
    ("50/2", 25),
])
def test_rates_read_as_the_tool_reads_them(rate, timebase):
    assert zavutil.rate_timebase(rate) == timebase


@pytest.mark.parametrize("rate, error", [
    (0, ValueError), (9943, ValueError), (-30, ValueError), ("0x1e", ValueError), ("", ValueError),
    ("30.5", ValueError), (29.5, ValueError), ("29.9", ValueError), ("29.9700", ValueError), ("29.", ValueError),
    (" 30", ValueError), (float("nan"), ValueError), (float("inf"), ValueError), ("٣٠", ValueError),
    ("30001/1000", ValueError), ("25/0", ValueError), ("0/1", ValueError), ("/25", ValueError), ("25/", ValueError),
    ("-25/1", ValueError), ("9943/1", ValueError), ("30/1/1", ValueError),
    (True, TypeError), (None, TypeError), ([30], TypeError), (b"30", TypeError),
])
def test_rates_refused(rate, error):
    with pytest.raises(error):
        zavutil.rate_timebase(rate)
    with pytest.raises(error):
        zavutil.max_duration(rate)


def test_timecode_from_frames_takes_counts_below_the_maximum_only():
    for rate, drop in [(25, False), (30, True), (30, False), (60, True), (9942, False)]:
        last = zavutil.max_duration(rate, drop) - 1
        assert zavutil.frames_from_timecode(zavutil.timecode_from_frames(last, rate, drop), rate, drop) == last
        for wrong in [last + 1, -1, 2 ** 32]:
            with pytest.raises(ValueError):
                zavutil.timecode_from_frames(wrong, rate, drop)
    with pytest.raises(TypeError):
        zavutil.timecode_from_frames(1.5, 25)
    with pytest.raises(TypeError):
        zavutil.timecode_from_frames(1, 25, drop=1)
    with pytest.raises(TypeError):
        zavutil.frames_from_timecode(10, 25)


def test_max_duration_counts_120_hours():
    assert zavutil.max_duration(25) == 120 * 3600 * 25
    assert zavutil.max_duration(30) == 12960000
    assert zavutil.max_duration("29.97", drop=True) == 12947040
    assert zavutil.max_duration(25, drop=True) == 120 * 3600 * 25


@pytest.mark.parametrize("text, fields, seconds", [
    ("2004-05-06 07:08:09", (2004, 5, 6, 7, 8, 9), 1083827289),
    ("2004-05-06T07:08:09", (2004, 5, 6, 7, 8, 9), 1083827289),
    ("2000-02-29 23:59:59", (2000, 2, 29, 23, 59, 59), 951868799),
    ("1901-12-13 20:45:52", (1901, 12, 13, 20, 45, 52), -2 ** 31),
    ("2038-01-19 03:14:07", (2038, 1, 19, 3, 14, 7), 2 ** 31 - 1),
    ("2038-01-19 03:14:08", (2038, 1, 19, 3, 14, 8), None),      # past 32 bits: no seconds
    ("1901-12-13 20:45:51", (1901, 12, 13, 20, 45, 51), None),
])
def test_timestamp_from_text(text, fields, seconds):
    stamp = zavutil.timestamp_from_text(text)
    assert (stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second) == fields
    assert stamp.text == str(stamp) == text.replace("T", " ")
    assert stamp.seconds == seconds


@pytest.mark.parametrize("text", [
    "2004-02-30 00:00:00", "2003-02-29 00:00:00", "2004-13-01 00:00:00", "2004-05-06 24:00:00",
    "2004-05-06 07:60:09", "2004-05-06 07:08:60", "2004-5-6 07:08:09", "2004-05-06 07:08", "2004-05-06 07:08:09x",
    "2004/05/06 07:08:09", "", "2004-05-06\t07:08:09",
])
def test_timestamp_from_text_refuses_what_is_no_real_time(text):
    with pytest.raises(ValueError):
        zavutil.timestamp_from_text(text)


def test_timestamp_from_seconds_keeps_the_date():
    for seconds, text, start_of_day in [
        (1000000000, "2001-09-09 00:00:00", 999993600), (0, "1970-01-01 00:00:00", 0),
        (-1, "1969-12-31 00:00:00", -86400), (2 ** 31 - 1, "2038-01-19 00:00:00", 2147472000),
        (-2 ** 31, "1901-12-13 00:00:00", None),   # that day's start is before the 32-bit range
    ]:
        stamp = zavutil.timestamp_from_seconds(seconds)
        assert (stamp.text, stamp.seconds) == (text, start_of_day), seconds
    for wrong in [2 ** 31, -2 ** 31 - 1]:
        with pytest.raises(ValueError):
            zavutil.timestamp_from_seconds(wrong)
    with pytest.raises(TypeError):
        zavutil.timestamp_from_seconds(1.0)


MOBID = "060A2B340101010101010F00130000003C1E4B8F7A2E11D4A1FD00A0C9FB8FE1"


def test_mobid_from_text_and_back():
    mobid = zavutil.mobid_from_text(MOBID.lower())
    assert str(mobid) == MOBID
    assert mobid.smpte_label == bytes.fromhex(MOBID[:24])
    assert (mobid.length, mobid.instance_high, mobid.instance_mid, mobid.instance_low) == (0x13, 0, 0, 0)
    assert (mobid.data1, mobid.data2, mobid.data3) == (0x3C1E4B8F, 0x7A2E, 0x11D4)
    assert mobid.data4 == bytes.fromhex(MOBID[48:])
    assert mobid == zavutil.mobid_from_text(MOBID) and hash(mobid) == hash(zavutil.mobid_from_text(MOBID))
    assert eval(repr(mobid), {"zavutil": zavutil}) == mobid
    for wrong in [MOBID[:-1], MOBID + "0", MOBID[:-1] + "G", " " + MOBID[1:], ""]:
        with pytest.raises(ValueError):
            zavutil.mobid_from_text(wrong)
    with pytest.raises(TypeError):
        zavutil.mobid_from_text(bytes.fromhex(MOBID))


@pytest.mark.parametrize("path, url", [
    ("C:\\Media\\clip 01.mxf", "file:///C%3A/Media/clip%2001.mxf"),
    ("\\\\server\\share\\a#b.wav", "file://///server/share/a%23b.wav"),
    ("C:\\caf\u00e9\\\U0001F3AC.mov", None),
    ("C:\\caf\udce9.wav", "file:///C%3A/caf%E9.wav"),      # a byte that is not UTF-8 travels as itself
])
def test_url_from_path_and_back(path, url):
    made = zavutil.url_from_path(path)
    if url is not None:
        assert made == url
    assert made.startswith("file:///")
    assert zavutil.path_from_url(made) == path


def test_paths_as_os_pathlike_and_file_names():
    assert zavutil.url_from_path(pathlib.PureWindowsPath("C:/a b")) == "file:///C%3A/a%20b"
    for path, name in [("C:\\Media\\clip 01.mxf", "clip 01"), ("archive.tar.gz", "archive.tar"),
                       ("C:\\Media\\", ""), ("C:\\x\\caf\udce9.wav", "caf\udce9")]:
        assert zavutil.file_name(path) == name
    assert zavutil.file_name(pathlib.PurePosixPath("/srv/a.wav")) == "a"


@pytest.mark.parametrize("call, argument, error", [
    (zavutil.path_from_url, "http://host/a", ValueError),
    (zavutil.path_from_url, "file:///a%zz", ValueError),
    (zavutil.path_from_url, "file:///a%E", ValueError),
    (zavutil.url_from_path, "a\0b", ValueError),
    (zavutil.url_from_path, "", ValueError),              # no path at all: a bad argument, no ZAVError
    (zavutil.url_from_path, "\ud800", ValueError),       # a surrogate that stands for no byte
    (zavutil.url_from_path, 5, TypeError),
    (zavutil.path_from_url, b"file:///a", TypeError),
    (zavutil.file_name, None, TypeError),
])
def test_paths_and_urls_refused(call, argument, error):
    with pytest.raises(error):
        call(argument)


def test_long_results_grow_the_buffer():
    path = "C:\\" + "\\".join(["d %04d" % i for i in range(200)]) + "\\clip.mxf"
    url = zavutil.url_from_path(path)
    assert len(url) > 1000 and zavutil.path_from_url(url) == path


def test_bytes_paths_are_their_bytes_whatever_the_locale(tmp_path):
    # Under a Latin-1 locale os.fsdecode reads b"\xe9" as "\xe9" (which UTF-8 spells C3 A9): the library must
    # still get the byte E9 itself, as a native name holds it and as a listing gives it back.
    if sys.platform == "win32" or shutil.which("localedef") is None:
        pytest.skip("needs localedef")
    locales = tmp_path / "locales"
    locales.mkdir()
    made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", str(locales / "en_US.ISO-8859-1")],
                          capture_output=True)
    if not (locales / "en_US.ISO-8859-1").is_dir():
        pytest.skip("no locale sources: %s" % made.stderr.decode(errors="replace"))
    package_parent = os.path.dirname(os.path.dirname(os.path.abspath(zavutil.__file__)))
    environment = dict(os.environ, LOCPATH=str(locales), LC_ALL="en_US.ISO-8859-1", PYTHONUTF8="0",
                       PYTHONPATH=package_parent, PYTHONIOENCODING="utf-8:backslashreplace")
    script = ("import os, sys, zavutil\n"
              "assert sys.getfilesystemencoding() == 'iso8859-1', sys.getfilesystemencoding()\n"
              "print(zavutil.url_from_path(b'C:\\\\caf\\xe9.wav'), zavutil.file_name(b'C:\\\\caf\\xe9.wav') == 'caf\\udce9')\n")
    result = subprocess.run([sys.executable, "-c", script], env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "file:///C%3A/caf%E9.wav True\n"


def test_type_hints_take_the_paths_that_the_functions_take(tmp_path, monkeypatch):
    # What the suite passes above, checked against the package's hints as a user's mypy --strict reads them.
    api = pytest.importorskip("mypy.api")
    package_parent = os.path.dirname(os.path.dirname(os.path.abspath(zavutil.__file__)))
    if os.path.realpath(package_parent) not in map(os.path.realpath, site.getsitepackages()):
        monkeypatch.setenv("MYPYPATH", package_parent)
    user = tmp_path / "user.py"
    user.write_text("import pathlib\nimport zavutil\n\n"
                    "zavutil.url_from_path(pathlib.PureWindowsPath('C:/a b'))\n"
                    "zavutil.file_name(pathlib.PurePosixPath('/srv/a.wav'))\n"
                    "zavutil.file_name(b'C:\\\\x\\\\a.wav')\n"
                    "zavutil.start(pathlib.Path('/tmp'))\n"
                    "zavutil.start(b'/tmp')\n")
    report, errors, status = api.run(["--strict", "--cache-dir", os.devnull, "--no-error-summary", str(user)])
    assert status == 0, report + errors
