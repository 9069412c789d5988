#!/usr/bin/env python3
"""Prints the runs of source/common/ZAVUpcaseTable.h from ntfs-upcase.bin: every unit of the BMP whose upper
case is another unit, as runs of one stride (1 or 2) and one offset, three to a line."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "ntfs-upcase.bin"), "rb") as table:
    upper = struct.unpack("<65536H", table.read())

mapped = [unit for unit in range(0x10000) if upper[unit] != unit]
runs = []
i = 0
while i < len(mapped):
    first = mapped[i]
    delta = upper[first] - first
    j = i
    stride = 1
    if i + 1 < len(mapped) and mapped[i + 1] - first in (1, 2) and upper[mapped[i + 1]] - mapped[i + 1] == delta:
        stride = mapped[i + 1] - first
        while (j + 1 < len(mapped) and mapped[j + 1] - mapped[j] == stride
               and upper[mapped[j + 1]] - mapped[j + 1] == delta):
            j += 1
    runs.append((first, mapped[j], stride, delta))
    i = j + 1

cells = ["{0x%04X, 0x%04X, %d, %d}," % run for run in runs]
width = max(len(cell) for cell in cells) + 1
for k in range(0, len(cells), 3):
    print("    " + "".join(cell.ljust(width) for cell in cells[k:k + 3]).rstrip())
