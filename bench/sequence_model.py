#!/usr/bin/env python3
"""A pure-Python model of the image-sequence rules of `zavutil ls --sequences`: it lists DIR, groups its
names into sequences and single files and prints one line per group as zavutil does ("COUNT PATTERN
[RANGE]", a single file by its name). It stands in for a Python sequence tool in the benchmark
(bench/run_sequences.sh) and is written as such a tool would be: a scan of each name, a dictionary of
groups, the range text built from the sorted frames. Groups come in the order of their first name sorted
case-insensitively (the Windows order, for ASCII names)."""

import os
import sys



def frame_of(name):
    """(prefix, digits, suffix) of the name's frame number, or None."""
    end = len(name)
    while end > 0 and not ((end == len(name) or name[end] == ".") and name[end - 1] in "0123456789"):
        end -= 1
    if end == 0:
        return None
    start = end - 1
    while start > 0 and name[start - 1] in "0123456789":
        start -= 1
    if start > 0 and name[start - 1] == "-" and (start == 1 or name[start - 2] in "._"):
        start -= 1
    digits = name[start:end]
    value = int(digits)
    if not -2**63 <= value < 2**63:
        return None
    return name[:start], digits, name[end:]


def range_text(frames):
    parts = []
    i = 0
    while i < len(frames):
        if i + 1 == len(frames):
            parts.append(str(frames[i]))
            break
        step = frames[i + 1] - frames[i]
        last = i + 1
        while last + 1 < len(frames) and frames[last + 1] - frames[last] == step:
            last += 1
        if step == 1 or last - i >= 2:
            parts.append(f"{frames[i]}-{frames[last]}" + (f"x{step}" if step > 1 else ""))
            i = last + 1
        else:
            parts.append(str(frames[i]))
            i += 1
    return ",".join(parts)


def group(names):
    families = {}   # (PREFIX, SUFFIX) -> {(width, padded): [first index, first name parts, frames]}
    singles = []
    for index, name in enumerate(names):
        found = frame_of(name)
        if found is None:
            singles.append((index, name))
            continue
        prefix, digits, suffix = found
        key = (prefix.upper(), suffix.upper())
        padded = digits.lstrip("-").startswith("0")
        bucket = families.setdefault(key, {}).setdefault((len(digits), padded), [index, prefix, suffix, []])
        bucket[3].append(int(digits))
    groups = []
    for buckets in families.values():
        merged = {}
        for (width, padded), (index, prefix, suffix, frames) in buckets.items():
            target = width if padded or (width, True) in buckets else 0
            entry = merged.setdefault(target, [index, prefix, suffix, []])
            if index < entry[0]:
                entry[0:3] = [index, prefix, suffix]
            entry[3].extend(frames)
        for padding, (index, prefix, suffix, frames) in merged.items():
            frames = sorted(set(frames))
            number = f"%0{padding}d" if padding else "%d"
            pattern = prefix.replace("%", "%%") + number + suffix.replace("%", "%%")
            groups.append((index, f"{len(frames)} {pattern} [{range_text(frames)}]"))
    groups.extend(singles)
    groups.sort()
    return [line for _, line in groups]


def main():
    names = sorted(os.listdir(sys.argv[1]), key=lambda name: (name.upper(), name))
    sys.stdout.write("".join(line + "\n" for line in group(names)))


if __name__ == "__main__":
    main()
