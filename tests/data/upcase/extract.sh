#!/usr/bin/env bash
# Writes ntfs-upcase.bin and exfat-upcase.bin again from the formatters of Debian's ntfs-3g and exfatprogs:
# each formats an 8 MiB image file (no device, no root needed) and the volume's up-case table is read back.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# NTFS: the $UpCase system file, 65,536 little-endian units (the upper case of each unit of the BMP).
truncate -s 8M "$work/ntfs.img"
mkntfs --quiet --force --fast "$work/ntfs.img" >/dev/null 2>&1
ntfscat "$work/ntfs.img" '$UpCase' >ntfs-upcase.bin

# exFAT: the up-case table as the volume stores it (compressed: 0xFFFF then a count is a run of units that
# map to themselves). Its cluster and size come from dump.exfat; the image's sectors and clusters from the
# boot sector that dump.exfat prints.
truncate -s 8M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" >/dev/null
dump="$(dump.exfat "$work/exfat.img")"
field() { printf '%s\n' "$dump" | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
heap=$(field 'Cluster Heap Offset (sector offset)')
sector_bits=$(field 'Sector Size Bits')
cluster_bits=$(field 'Sector per Cluster bits')
start=$(field 'Upcase table start cluster')
size=$(field 'Upcase table size')
offset=$(( (heap << sector_bits) + ((start - 2) << (sector_bits + cluster_bits)) ))
dd if="$work/exfat.img" of=exfat-upcase.bin bs=1 skip="$offset" count="$size" status=none
sha256sum ntfs-upcase.bin exfat-upcase.bin
