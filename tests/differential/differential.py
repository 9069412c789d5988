#!/usr/bin/env python3
"""Differential run of zavutil: the native tool against the Windows tool under wine on the same trees.

Each case, made from the seed, is a directory tree of random names (every script, case variants, characters
Windows refuses, final periods and spaces, long names) with random modification times, a directory argument
spelled in another case and a pattern. Both tools list it (`ls --json --dates ROOT DIR -p PATTERN`); the
runs must give the same entries in the same order with the same dates, or the same failure. A case that
differs is put down to one of wine's listed deviations when the difference goes once that deviation is set
aside, and to a fault of the native stand-in otherwise. The exit status is 1 when any case is a fault.
"""
import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "cmake", "wine-run.sh")

# Characters that Windows refuses in a name; a name's final period or space is refused too.
REFUSED = set('\\:*?"<>|') | {chr(c) for c in range(1, 0x20)}

# Name parts: ASCII of every case, Latin, Greek, Cyrillic, CJK, a character beyond the BMP, and letters whose
# upper case differs between Unicode and Windows' up-case table (dotless i, long s, micro, Dz, final sigma).
STEMS = ["clip", "Clip", "CLIP", "take", "reel", "a", "B", "_x", "zeta", "README", "frame_0010", "frame_0002",
         "caf\u00e9", "CAF\u00c9", "stra\u00dfe", "\u00fcber", "\u03c3\u03bf\u03c6", "\u03a3\u039f\u03a6",
         "\u0436\u0443\u043a", "\u0416\u0423\u041a", "\u65e5\u672c", "\U0001f3ac", "\u0131x", "Ix",
         "\u017fa", "Sb", "sa", "\u00b5s", "\u039cs", "\u01c5z", "\u01c4z", "\u03c2t", "\u03a3t", "x y",
         "\u00ff", "\u0178"]
EXTENSIONS = ["", ".mxf", ".MXF", ".wav", ".txt", ".tar.gz", ".a.b", ".mxff", ".\u00e9"]
DIRECTORIES = ["Sub", "media", "M\u00e9dia", "\u03a3\u03c6", "Reel 1", "clips"]
# Georgian letters: Windows' table leaves them, wine's newer one folds them to Mtavruli.
WINE_CASE = ["\u10d0", "\u10d1"]

# Wine's deviations from Windows that the project lists, each with where it is recorded. An entry-level one
# says which entries to set aside on both sides; a pattern-level one, which patterns it concerns.
DEVIATIONS = {
    "unmapped-names": "wine gives a name's characters that Windows refuses, and its final period or space, "
                      "as they are on disk where Windows' Linux bridge (and the stand-in) gives U+F000 + "
                      "code, so such names also sort by the ASCII character (tests/differential/README.md)",
    "question-mark": "wine's ? matches exactly one unit, never none before a dot or at the end "
                     "(tests/platform/FileSystemTest.cpp, questionMarkIsExactlyOne; "
                     "tests/platform/Win32PatternRulesTest.cpp)",
    "dos-wildcards": "wine takes <, > and \" as plain characters, not as DOS wildcards "
                     "(tests/platform/Win32PatternRulesTest.cpp; docs/linux-volumes.md)",
    "star-dot": "wine lets *. and *..* match every name (tests/platform/FileSystemTest.cpp, "
                "dotPatternsMatchEverything)",
    "short-names": "wine matches a pattern against a name's 8.3 short name too; the stand-in has none "
                   "(docs/linux-volumes.md, Not emulated)",
    "not-unicode": "wine lists a name's bytes that are not UTF-8 as U+FFFD (tests/platform/FileSystemTest.cpp, "
                   "namesThatAreNotUnicode)",
    "wine-case-table": "wine folds case by a newer Unicode table than Windows' volumes (Georgian and others); "
                       "tests/differential/README.md",
}


def refused_name(name):
    return any(c in REFUSED for c in name) or name.endswith(".") or name.endswith(" ")


def utf16_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return list(struct.unpack("<%dH" % (len(data) // 2), data))


def eight_dot_three(name):
    """Whether `name` is a valid 8.3 name, which wine gives no other short name."""
    if name in (".", ".."):
        return True
    stem, dot, ext = name.rpartition(".")
    if not dot:
        stem, ext = name, ""
    return (0 < len(stem) <= 8 and len(ext) <= 3 and "." not in stem and " " not in name
            and all(ord(c) < 0x80 for c in name))


class Case:
    """One generated tree, its directory argument and its pattern."""

    def __init__(self, rng, base, number):
        self.root = os.path.join(base, "case%04d" % number)
        self.directory = rng.choice(DIRECTORIES)
        os.makedirs(os.path.join(self.root, self.directory))
        self.names = []
        for _ in range(rng.randint(1, 10)):
            name = self.random_name(rng)
            if name in (".", "..") or name in self.names or len(name.encode("utf-8", "surrogateescape")) > 255:
                continue
            self.names.append(name)
            path = os.path.join(self.root, self.directory, name).encode("utf-8", "surrogateescape")
            with open(path, "wb") as file:
                file.write(b"x")
            seconds = rng.choice([rng.randint(-2_000_000_000, 5_000_000_000), rng.randint(0, 2**32 - 1),
                                  rng.randint(946_684_800, 1_893_456_000)])
            os.utime(path, ns=(seconds * 10**9, seconds * 10**9))
        self.argument = self.other_case(rng, self.directory)
        self.pattern = self.random_pattern(rng)
        # The root as both tools take it: mostly the native path natively and drive Z: (which is / on both
        # sides) under wine; now and then, for both, the Windows form in another case.
        windows = "Z:" + self.root.replace("/", "\\")
        if rng.random() < 0.25:
            windows = "Z:" + self.other_case(rng, self.root.replace("/", "\\"))
            self.native_root = windows
        else:
            self.native_root = self.root
        self.windows_root = windows

    @staticmethod
    def other_case(rng, text):
        return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)

    def random_name(self, rng):
        kind = rng.random()
        if kind < 0.12 and self.names:
            return self.other_case(rng, rng.choice(self.names))  # names that differ only in case
        stem = rng.choice(STEMS)
        if rng.random() < 0.3:
            stem += rng.choice(STEMS)
        if rng.random() < 0.05:
            stem += rng.choice(WINE_CASE)
        name = stem + rng.choice(EXTENSIONS)
        if rng.random() < 0.08:
            name = name[:1] + rng.choice(sorted(REFUSED - {chr(c) for c in range(1, 0x20)})) + name[1:]
        if rng.random() < 0.06:
            name += rng.choice([".", " ", "..", ". "])
        if rng.random() < 0.03:
            name = (name * 40)[: rng.randint(100, 200)]
        if rng.random() < 0.03:
            name += "\udcff"  # a byte that is not UTF-8
        return name

    def random_pattern(self, rng):
        some = rng.choice(self.names) if self.names else "x"
        # A pattern of the tool's command line: no separator, no refused character but the wildcards.
        some = "".join(c for c in some if c not in "\\:|/" and not ("\udc80" <= c <= "\udcff"))
        choices = [
            "*", "*.*", "*.mxf", "*.MXF", "*.tar", "*.", "*..*", "*.a.*",
            self.other_case(rng, some) or "x",
            (self.other_case(rng, some[:1]) or "x") + "*",
            "?" * rng.randint(1, 4) + "*", "*" + (some[-1:] or "x"),
            "clip?.*", "<.mxf", "\"", "S*", "s*", "I*", "\u03a3*", "\u00b5*",
        ]
        return rng.choice(choices)

    def pattern_deviations(self):
        tags = set()
        if "?" in self.pattern:
            tags.add("question-mark")
        if any(c in self.pattern for c in '<>"'):
            tags.add("dos-wildcards")
        if self.pattern.endswith(".") or "*..*" in self.pattern:
            tags.add("star-dot")
        if any(c in self.pattern + self.argument for c in WINE_CASE):
            tags.add("wine-case-table")
        return tags


def run(command, env):
    completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               stdin=subprocess.DEVNULL, timeout=120)
    return completed.returncode, completed.stdout, completed.stderr


def outcome(status, out, err):
    """What a run gave: ("entries", [(name, modified)...]) or ("failure", code name)."""
    if status == 0:
        document = json.loads(out.decode("utf-8", "surrogateescape").replace("\r\n", "\n"))
        return "entries", [(entry["name"], entry.get("modified")) for entry in document["entries"]]
    text = err.decode("utf-8", "replace")
    words = [word for word in text.replace(":", " ").split() if word.startswith(("ZAV_E_", "QRX_E_", "ERROR_"))]
    return "failure", words[0] if words else "status %d" % status


def without(result, drop):
    kind, value = result
    if kind != "entries":
        return result
    return kind, [entry for entry in value if not drop(entry[0])]


def judge(case, native, windows):
    """ "agree", or "deviation" and its tags, or "fault"."""
    if native == windows:
        return "agree", set()
    tags = set()
    applicable = case.pattern_deviations()
    # Entry-level deviations, each set aside in turn on both sides.
    entry_level = [
        ("unmapped-names", lambda name: refused_name(name)),
        ("not-unicode", lambda name: "\ufffd" in name or any("\udc80" <= c <= "\udcff" for c in name)),
        ("wine-case-table", lambda name: any(c in name for c in WINE_CASE)),
    ]
    left, right = native, windows
    for tag, drop in entry_level:
        if any(drop(name) for name in case.names):
            left, right = without(left, drop), without(right, drop)
            tags.add(tag)
            if left == right:
                return "deviation", tags
    # Wine's extra entries that only their short names match.
    if left[0] == right[0] == "entries":
        extra = [entry for entry in right[1] if entry not in left[1]]
        if extra and all(not eight_dot_three(name) for name, _ in extra):
            trimmed = [entry for entry in right[1] if entry not in extra]
            if trimmed == left[1]:
                return "deviation", tags | {"short-names"}
    if applicable:
        return "deviation", tags | applicable
    return "fault", tags


def is_64_bit(executable):
    with open(executable, "rb") as file:
        header = file.read(4096)
    offset = struct.unpack_from("<I", header, 0x3C)[0]
    return struct.unpack_from("<H", header, offset + 4)[0] == 0x8664


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True, help="the native zavutil")
    parser.add_argument("--windows", required=True, nargs="+", help="one or more zavutil.exe")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--verbose", action="store_true", help="print every case that differs")
    arguments = parser.parse_args()

    env = {key: value for key, value in os.environ.items() if not key.startswith("ZAV_DRIVE_")}
    env.update({"TZ": "UTC", "LC_ALL": "C.UTF-8", "WINEDEBUG": "-all"})
    base = tempfile.mkdtemp(prefix="zav-differential-")
    env["ZAVUTIL_LOG_DIR"] = base
    faults = 0
    started = time.monotonic()
    try:
        rng = random.Random(arguments.seed)
        cases = [Case(rng, base, number) for number in range(arguments.cases)]
        totals = {}
        for executable in arguments.windows:
            loader = [WINE_RUN] + (["--wine64"] if is_64_bit(executable) else [])
            counts = {"agree": 0, "deviation": 0, "fault": 0}
            by_tag = {}
            for number, case in enumerate(cases):
                tail = [case.argument, "-p", case.pattern]
                native = outcome(*run([arguments.native, "ls", "--json", "--dates", case.native_root] + tail, env))
                windows = outcome(*run(loader + [executable, "ls", "--json", "--dates", case.windows_root] + tail,
                                       env))
                verdict, tags = judge(case, native, windows)
                counts[verdict] += 1
                for tag in tags if verdict == "deviation" else ():
                    by_tag[tag] = by_tag.get(tag, 0) + 1
                if verdict == "fault" or (arguments.verbose and verdict != "agree"):
                    print("%s case %d: %s (%s %s -p %s)" % (verdict, number, os.path.basename(executable),
                                                          case.windows_root, case.argument, ascii(case.pattern)))
                    print("  names   %s" % ascii(case.names))
                    print("  native  %s" % ascii(native))
                    print("  windows %s" % ascii(windows))
            faults += counts["fault"]
            totals[executable] = counts
            print("%s: %d cases, %d agree, %d differ by a listed wine deviation, %d differ by a fault" %
                  (executable, len(cases), counts["agree"], counts["deviation"], counts["fault"]))
            for tag in sorted(by_tag):
                print("  %-16s %4d  %s" % (tag, by_tag[tag], DEVIATIONS[tag]))
        print("seed %d, %.1f s" % (arguments.seed, time.monotonic() - started))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
