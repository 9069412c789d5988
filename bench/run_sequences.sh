#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Times `zavutil ls --sequences` beside bench/sequence_model.py (a pure-Python model of the same rules that
# stands in for a Python sequence tool) over a directory of FRAMES empty files in ten sequences, with
# hyperfine; first checks that both print the same groups. The directory is made under the system's
# temporary directory and removed at the end.
#   FRAMES   the frames of the directory (default 100000)
#   ZAVUTIL  the tool (default build/release/bin/zavutil)
#   RUNS     hyperfine's runs of each command (default 20)
#   PYTHON   the interpreter that runs the model (default python3)
set -euo pipefail
cd "$(dirname "$0")/.."

frames="${FRAMES:-100000}"
zavutil="${ZAVUTIL:-build/release/bin/zavutil}"
runs="${RUNS:-20}"
python="${PYTHON:-python3}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

python3 - "$dir" "$frames" <<'PY'
import os, sys
directory, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    sequence = i % 10
    name = "sh%03d_comp_v%03d.%07d.%s" % ((sequence + 1) * 10, sequence % 3 + 1, 1001 + i // 10,
                                          "dpx" if sequence < 5 else "exr")
    open(os.path.join(directory, name), "w").close()
PY

if ! diff <("$zavutil" ls "$dir" --sequences) <("$python" bench/sequence_model.py "$dir") >/dev/null; then
    echo "zavutil and the model print different groups" >&2
    exit 1
fi
hyperfine --warmup 3 --runs "$runs" -N \
    "$zavutil ls $dir --sequences" \
    "$python bench/sequence_model.py $dir"
