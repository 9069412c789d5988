#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every code block of the documentation that a line "<!-- test -->" marks, as a reader would, in a new
# directory per page (so a page's blocks build on each other, in order):
#   console  each "$ COMMAND" line is run by bash; the lines up to the next "$ " are its exact output
#   sh       run by bash -euo pipefail
#   cpp, c   compiled and linked against the built library ($ZAV_CXX/$ZAV_CC, $ZAV_CXXFLAGS/$ZAV_CFLAGS,
#            $ZAV_LIBS), then run
#   python   run by python3, the built library on its search path (not under ThreadSanitizer, whose runtime
#            must start with the process: ZAV_PYTHON=skip)
# Usage: run_doc_examples.sh WORK_DIR PAGE.md...; zavutil and the libraries come first on PATH and
# LD_LIBRARY_PATH. Exit status 0 when every block ran as written; each failure is named with its page and line.
set -uo pipefail

work="$1"
shift
rm -rf "$work"
mkdir -p "$work"
failures=0
blocks=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Runs the console transcript in file $1 (from $2, for messages) in the current directory; nonzero when a
# command failed or printed something else.
run_console() {
    local file="$1" where="$2" command="" expected="" have=0 line actual bad=0
    check() {
        [ "$have" = 1 ] || return 0
        actual="$(bash -c "$command" 2>"$work/stderr.txt")"
        local status=$?
        if [ "$status" != 0 ]; then
            echo "FAILED: $where: '$command' exited with $status: $(cat "$work/stderr.txt")" >&2
            bad=1
        elif [ "$actual" != "$expected" ]; then
            echo "FAILED: $where: '$command' printed"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected" >&2
            bad=1
        fi
    }
    while IFS= read -r line || [ -n "$line" ]; do
        if [ "${line:0:2}" = '$ ' ]; then
            check
            command="${line:2}"
            expected=""
            have=1
        elif [ -z "$expected" ]; then
            expected="$line"
        else
            expected+=$'\n'"$line"
        fi
    done <"$file"
    check
    return "$bad"
}

for page in "$@"; do
    name="$(basename "$page" .md)"
    dir="$work/$name"
    mkdir -p "$dir"
    # Each marked block into its own file, named by its first line in the page and its language.
    awk -v out="$work/$name." '
        /^<!-- test -->$/ { armed = 1; next }
        armed && /^```[a-z]+$/ { lang = substr($0, 4); file = out sprintf("%06d", NR + 1) "." lang; inside = 1; armed = 0; next }
        inside && /^```$/ { inside = 0; close(file); next }
        inside { print > file; next }
        { armed = 0 }
    ' "$page"
    for block in "$work/$name".*.*; do
        [ -e "$block" ] || continue
        blocks=$((blocks + 1))
        lang="${block##*.}"
        line="$(basename "$block" ."$lang")"
        line="${line##*.}"
        where="$page:$((10#$line))"
        case "$lang" in
        console)
            (cd "$dir" && run_console "$block" "$where") || failures=$((failures + 1))
            ;;
        sh)
            (cd "$dir" && bash -euo pipefail "$block") || fail "$where: the sh block failed"
            ;;
        cpp | c)
            compiler="$ZAV_CXX"
            flags="$ZAV_CXXFLAGS"
            if [ "$lang" = c ]; then
                compiler="$ZAV_CC"
                flags="$ZAV_CFLAGS"
            fi
            cp "$block" "$dir/example.$lang"
            # shellcheck disable=SC2086
            if ! (cd "$dir" && $compiler $flags "example.$lang" -o example $ZAV_LIBS); then
                fail "$where: the $lang block does not build"
            elif ! (cd "$dir" && ./example); then
                fail "$where: the $lang block's program failed"
            fi
            ;;
        python)
            if [ "${ZAV_PYTHON:-run}" = skip ]; then
                echo "not run: $where (a Python process cannot load a library built for ThreadSanitizer)"
                blocks=$((blocks - 1))
                continue
            fi
            (cd "$dir" && LD_PRELOAD="${ZAV_PRELOAD:-}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
                python3 "$block") || fail "$where: the python block failed"
            ;;
        *)
            fail "$where: no way to run a $lang block"
            ;;
        esac
    done
done
echo "$blocks blocks run, $failures failed"
[ "$blocks" -gt 0 ] || fail "no marked blocks found"
exit $((failures > 0))
