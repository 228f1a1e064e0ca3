#!/usr/bin/env bash
# One end-to-end run of vadrun under valgrind memcheck on an Xvfb of its own:
# start, draw, close through WM_DELETE_WINDOW, exit 0, and no memcheck error
# (invalid access, uninitialised value, definite leak) outside the
# suppressions, which name only Mesa, GLX, Xlib, glibc's loader and freeglut.
# Usage: memcheck_run.sh VALGRIND VADRUN CLOSE_WHEN_DRAWN SUPPRESSIONS
# Status 77 (skipped) where valgrind is not installed: VALGRIND names no program.
set -euo pipefail
valgrind=$1
vadrun=$2
close_when_drawn=$3
suppressions=$4
[ -x "$valgrind" ] || { echo "skipped: valgrind is not installed (Debian package valgrind)"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
vadrun_pid=
cleanup() {
    [ -n "$vadrun_pid" ] && kill "$vadrun_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
done
grep -q . "$work/display" || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# 97 marks a memcheck error; the program's own statuses are 0 and 1.
"$valgrind" --error-exitcode=97 --track-origins=yes --keep-debuginfo=yes \
    --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --num-callers=40 --suppressions="$suppressions" --log-file="$work/memcheck.log" \
    "$vadrun" &
vadrun_pid=$!

closed=0
"$close_when_drawn" Vadrun 45 || closed=$?
# A program that was never closed, or does not end once closed, is stopped
# here rather than left to the test's timeout.
for _ in $(seq 300); do
    [ "$closed" -eq 0 ] && kill -0 "$vadrun_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$vadrun_pid" 2>/dev/null && { echo "vadrun still running; stopping it"; kill "$vadrun_pid"; }
status=0
wait "$vadrun_pid" || status=$?
vadrun_pid=

if [ "$closed" -ne 0 ] || [ "$status" -ne 0 ]; then
    echo "close_when_drawn: $closed, vadrun under memcheck: $status (97: memcheck errors)"
    cat "$work/memcheck.log"
    exit 1
fi
grep -E 'ERROR SUMMARY|definitely lost|suppressed:' "$work/memcheck.log" || true
