#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets (preset fuzz) and runs each for a bounded time on its seed corpus; fails on
# any finding (crash, failed check, timeout, out of memory).
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_WORKERS   fuzzing processes per target (default 1; more runs libFuzzer's -fork mode)
#   FUZZ_PARALLEL  targets run at once (default: the cores divided by FUZZ_WORKERS)
#   FUZZ_TARGETS   the targets to run (default: every one built)
#   FUZZ_JOBS      build jobs (default 2)
#   FUZZ_BUILD     the build directory (default build/fuzz; another one lets a long run go on while the tree
#                  is rebuilt, since fork mode starts the target's executable anew for each job)
# A target's log, work corpus and findings stay under <build directory>/work/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
workers="${FUZZ_WORKERS:-1}"
parallel="${FUZZ_PARALLEL:-$(( $(nproc) / workers ))}"
if [ "$parallel" -lt 1 ]; then
    parallel=1
fi
build="${FUZZ_BUILD:-build/fuzz}"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-2}"

bin="$build/bin"
work="$build/work"
mkdir -p "$work"
targets="${FUZZ_TARGETS:-$(cd "$bin" && ls fuzz_* 2>/dev/null | tr '\n' ' ')}"
if [ -z "$targets" ]; then
    echo "no fuzz targets built" >&2
    exit 1
fi

# Runs one target; its exit status tells whether it found something.
run_target() {
    local target="$1"
    local seeds="fuzz/corpus/$target"
    local corpus="$work/$target/corpus"
    local artifacts="$work/$target/artifacts"
    local mode=()
    if [ "$workers" -gt 1 ]; then
        # Fork mode passes over timeouts and running out of memory unless told not to.
        mode=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    fi
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$artifacts"
    # New inputs go to the work corpus; the seeds under fuzz/corpus stay as they are written.
    "$bin/$target" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$work/$target/log" 2>&1
}

# Prints a finished target's figures, or its finding.
report() {
    local target="$1" status="$2"
    echo "== $target: ${seconds}s, $workers worker(s)"
    if [ "$status" -ne 0 ]; then
        echo "FINDING in $target:" >&2
        tail -n 60 "$work/$target/log" >&2
        ls -l "$work/$target/artifacts" >&2
        return
    fi
    # The last status line: the executions (in fork mode, the parent's sum over its jobs) and the corpus size.
    local figures
    figures="$(grep -E '^#[0-9]+[:[:space:]]' "$work/$target/log" | tail -n 1 || true)"
    if [ "$workers" -gt 1 ]; then
        # The fork parent counts coverage its own way: the corpus, replayed by one process, gives the coverage
        # and features as a run with one worker counts them.
        "$bin/$target" -runs=0 "$work/$target/corpus" "fuzz/corpus/$target" >"$work/$target/replay.log" 2>&1 || true
        figures="$figures $(grep -E '^#[0-9]+[[:space:]]+INITED' "$work/$target/replay.log" | tail -n 1 |
            awk '{ for (i = 2; i < NF; ++i) if ($i == "cov:" || $i == "ft:") printf " %s %s", $i, $(i + 1) }' || true)"
    fi
    echo "$figures" | awk '{
        runs = $1; gsub(/[#:]/, "", runs)
        for (i = 2; i < NF; ++i) {
            if ($i == "cov:") cov = $(i + 1)
            if ($i == "ft:") ft = $(i + 1)
            if ($i == "corp:") { corp = $(i + 1); sub(/\/.*/, "", corp) }
        }
        printf "executions: %s cov: %s ft: %s corpus: %s", runs, cov, ft, corp
    }'
    grep -E '^stat::peak_rss_mb' "$work/$target/log" | tail -n 1 | awk '{ printf " peak_rss_mb: %s", $2 }' || true
    echo
}

failed=0
declare -A running=()
# Waits for one target to finish and reports it.
reap() {
    local pid status
    status=0
    wait -n -p pid "${!running[@]}" || status=$?
    report "${running[$pid]}" "$status"
    if [ "$status" -ne 0 ]; then
        failed=1
    fi
    unset "running[$pid]"
}

for target in $targets; do
    if [ "${#running[@]}" -ge "$parallel" ]; then
        reap
    fi
    run_target "$target" &
    running[$!]="$target"
done
while [ "${#running[@]}" -gt 0 ]; do
    reap
done
exit "$failed"
