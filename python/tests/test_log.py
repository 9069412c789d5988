"""Start-up and shutdown, loggers, the log level and the log file."""

import os
import re

import pytest

import zavutil
from zavutil import _native


def test_start_on_first_use_and_again_after_stop(tmp_path):
    assert not _native.started
    assert zavutil.file_name("C:\\a\\b.wav") == "b"       # needs a started library: starts it
    assert _native.started
    default = zavutil.log_file_path()
    assert os.path.dirname(default) == os.environ["TEMP"]
    assert re.fullmatch(r"ZAVLogger\d\d_\d\d_\d\d\.log", os.path.basename(default))
    zavutil.stop()
    zavutil.stop()                                         # not started: nothing
    assert not _native.started
    zavutil.start(str(tmp_path))
    zavutil.start(tmp_path)                                # started so already: nothing
    with pytest.raises(RuntimeError):
        zavutil.start(str(tmp_path / "other"))
    assert os.path.dirname(zavutil.log_file_path()) == str(tmp_path)


def test_logger_writes_lines_at_or_below_the_level(tmp_path):
    zavutil.start(str(tmp_path))
    zavutil.set_log_level(3)
    assert zavutil.get_log_level() == 3
    with zavutil.Logger("pipeline") as log:
        log.write(3, "100% of caf\u00e9 %s")
        log.write(4, "not written")
        log.write(0, "caf\udce9")
    lines = open(zavutil.log_file_path(), "rb").read().splitlines()
    written = [line.split(b"] ", 1)[1] for line in lines if b"pipeline" in line]
    assert written == ["pipeline: 100% of caf\u00e9 %s".encode(), b"pipeline: caf\xef\xbf\xbd"]  # the log stays UTF-8
    assert re.fullmatch(rb"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[3\] pipeline: 100% .*",
                        [line for line in lines if b"pipeline" in line][0])


def test_logger_refusals():
    with pytest.raises(ValueError):
        zavutil.Logger("")
    with pytest.raises(TypeError):
        zavutil.Logger(None)
    log = zavutil.Logger("m")
    with pytest.raises(ValueError):
        log.write(-1, "x")
    with pytest.raises(TypeError):
        log.write(1.0, "x")
    with pytest.raises(ValueError):
        log.write(1, "a\0b")
    log.close()
    with pytest.raises(ValueError):
        log.write(1, "closed")
    with pytest.raises(ValueError):
        zavutil.set_log_level(2 ** 32)


def test_stop_closes_the_open_loggers():
    log = zavutil.Logger("open")
    zavutil.stop()
    assert log.closed
    assert _native.host_live_objects() == 0


def test_zaverror_names_its_code():
    error = zavutil.ZAVError(-0x7515FFFE, "clips")
    assert (error.code, error.name, str(error)) == (-0x7515FFFE, "ZAV_E_DIRNOTFOUND", "ZAV_E_DIRNOTFOUND: clips")
    assert isinstance(error, OSError)
    assert zavutil.ZAVError(-0x7FF8FFFB).name == "0x80070005"   # a system error the library does not name
