#!/usr/bin/env bash
# scripts/release and scripts/release-check refuse, saying why, before they
# build or delete anything: unknown arguments, a release folder that holds
# other files (which would be deleted), a file for a folder, release files
# without BUILD-INFO.txt.
#   release_refusals.sh SOURCE_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# refuses STATUS TEXT COMMAND...: COMMAND ends with STATUS and says TEXT.
refuses() {
  local want=$1 text=$2 status=0
  shift 2
  "$@" >"$work/out" 2>&1 </dev/null || status=$?
  [ $status -eq "$want" ] || fail "$*: status $status, not $want: $(cat "$work/out")"
  grep -qF -- "$text" "$work/out" || fail "$*: said '$(cat "$work/out")', not '$text'"
}
mkdir -p "$work/home" "$work/half"
echo "a user's file" >"$work/home/notes.txt"
touch "$work/a-file" "$work/half/SHA256SUMS" "$work/half/lcg-random-1.0.0-x64.msi"
refuses 2 "unknown option: --bogus" bash "$src/scripts/release" --bogus
refuses 2 "one DIST_DIR only" bash "$src/scripts/release" "$work/x" "$work/y"
refuses 1 "notes.txt" bash "$src/scripts/release" "$work/home"
[ "$(cat "$work/home/notes.txt")" = "a user's file" ] || fail "the user's file changed"
refuses 1 "is not a folder" bash "$src/scripts/release" "$work/a-file"
refuses 1 "(no BUILD-INFO.txt)" bash "$src/scripts/release" "$work/half"
refuses 1 "has no BUILD-INFO.txt" bash "$src/scripts/release-check" "$work/half"
refuses 1 "no release files" bash "$src/scripts/release-check" "$work/home"
echo "release and release-check refuse unknown arguments, a folder of other files, a file, and release files without BUILD-INFO.txt, each saying why"
