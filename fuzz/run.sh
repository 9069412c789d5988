#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each for a bounded time on its seed corpus; fails on
# any finding. FUZZ_SECONDS sets the time per target (default 60); FUZZ_TARGETS limits the run to some.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-2}"

bin=build/fuzz/bin
work=build/fuzz/work
mkdir -p "$work"
targets="${FUZZ_TARGETS:-$(cd "$bin" && ls fuzz_* 2>/dev/null | tr '\n' ' ')}"
if [ -z "$targets" ]; then
    echo "no fuzz targets built" >&2
    exit 1
fi

failed=0
for target in $targets; do
    seeds="fuzz/corpus/$target"
    corpus="$work/$target/corpus"
    artifacts="$work/$target/artifacts"
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: ${seconds}s"
    # New inputs go to the work corpus; the seeds under fuzz/corpus stay as they are written.
    if ! "$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$work/$target/log" 2>&1; then
        echo "FINDING in $target:" >&2
        tail -n 60 "$work/$target/log" >&2
        ls -l "$artifacts" >&2
        failed=1
    else
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/$target/log" | tr '\n' ' '
        echo
    fi
done
exit "$failed"
