#!/usr/bin/env python3
"""The Python package's goals, each timed beside its anchor in one run: a listing of 100,000 entries against
os.scandir sorted by upper-case name, and one conversion call against 3 microseconds.

Run with a release build's libraries: ZAVUTIL_LIBRARY_DIR=build/release/lib PYTHONPATH=python
python3 bench/python_goals.py [--entries N]. Exits 1 when a goal is missed."""

import argparse
import os
import shutil
import tempfile
import time
import timeit

import ctypes

import zavutil
from zavutil import _native


def best(function, repeat):
    """The shortest of `repeat` timed calls of `function`, in seconds."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--repeat", type=int, default=5)
    options = parser.parse_args()
    missed = []
    log_dir = tempfile.mkdtemp(prefix="zavutil-bench-log-")
    zavutil.start(log_dir)
    try:
        return run(options, missed)
    finally:
        zavutil.stop()
        shutil.rmtree(log_dir)


def run(options, missed):
    directory = tempfile.mkdtemp(prefix="zavutil-bench-")
    try:
        for i in range(options.entries):
            os.close(os.open(os.path.join(directory, "clip_%06d.%s" % (i, "mxf" if i % 3 else "WAV")),
                             os.O_CREAT | os.O_WRONLY, 0o644))
        with zavutil.Volume(directory) as volume:
            assert len(list(volume.scandir())) == options.entries
            ours = best(lambda: list(volume.scandir()), options.repeat)

            def library_call(flags):
                listing = ctypes.c_void_p()
                _native.volume_list(volume._h(), b"*", flags, ctypes.byref(listing))
                _native.listing_free(listing)

            library = best(lambda: library_call(0), options.repeat)
            library_details = best(lambda: library_call(0x2), options.repeat)

            def first_details():
                entries = list(volume.scandir())
                start = time.perf_counter()
                entries[0].size
                return time.perf_counter() - start

            details = min(first_details() for _ in range(options.repeat))
        anchor = best(lambda: sorted(os.scandir(directory), key=lambda e: e.name.upper()), options.repeat)
        ratio = ours / anchor
        print("listing of %d entries: list(volume.scandir()) %.1f ms, sorted(os.scandir()) %.1f ms, ratio %.2f "
              "(goal 1.5)" % (options.entries, ours * 1e3, anchor * 1e3, ratio))
        print("  of which the library's zav_volume_list: %.1f ms (%.2f of the anchor)"
              % (library * 1e3, library / anchor))
        print("  the first entry.size of a listing (the details of every entry read): %.1f ms; "
              "zav_volume_list with details: %.1f ms" % (details * 1e3, library_details * 1e3))
        if ratio > 1.5:
            missed.append("listing")
    finally:
        shutil.rmtree(directory)

    mobid = "060A2B340101010101010F00130000003C1E4B8F7A2E11D4A1FD00A0C9FB8FE1"
    calls = [
        ("frames_from_timecode", lambda: zavutil.frames_from_timecode("01:00:00;00", 30)),
        ("frames_from_timecode (rate 29.97)", lambda: zavutil.frames_from_timecode("01:00:00;00", 29.97)),
        ("timecode_from_frames", lambda: zavutil.timecode_from_frames(107892, 30, True)),
        ("max_duration", lambda: zavutil.max_duration(25)),
        ("url_from_path", lambda: zavutil.url_from_path("C:\\Media\\clip 01.mxf")),
        ("path_from_url", lambda: zavutil.path_from_url("file:///C%3A/Media/clip%2001.mxf")),
        ("file_name", lambda: zavutil.file_name("C:\\Media\\clip 01.mxf")),
        ("mobid_from_text", lambda: zavutil.mobid_from_text(mobid)),
        ("timestamp_from_text", lambda: zavutil.timestamp_from_text("2004-05-06 07:08:09")),
        ("timestamp_from_seconds", lambda: zavutil.timestamp_from_seconds(1000000000)),
    ]
    for name, call in calls:
        call()
        number = 20000
        per_call = min(timeit.repeat(call, number=number, repeat=options.repeat)) / number
        print("%-34s %.2f us (goal 3)" % (name, per_call * 1e6))
        if per_call > 3e-6:
            missed.append(name)
    if missed:
        print("missed: " + ", ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
