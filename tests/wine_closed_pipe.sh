#!/usr/bin/env bash
# Under Wine, a reader that goes away (| head) ends lcg_random.exe quietly:
# status 1 and nothing on standard error, as on Linux with SIGPIPE ignored.
set -u
exe=$1
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine "$exe" --count 100000000 2>"$work/err" </dev/null | head -c 10 >"$work/out"
status=${PIPESTATUS[0]}
fail=0
[ "$(wc -c <"$work/out")" -eq 10 ] || { echo "read $(wc -c <"$work/out") bytes, not 10"; fail=1; }
[ "$status" -eq 1 ] || { echo "status $status, not 1"; fail=1; }
[ ! -s "$work/err" ] || { echo "standard error: $(cat "$work/err")"; fail=1; }
[ "$fail" -eq 0 ] && echo "closed pipe: status 1, nothing on standard error"
exit "$fail"
