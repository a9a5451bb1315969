#!/usr/bin/env bash
# The Wine tests' registry reader (reg_read in wine_prefix.sh) against a
# stand-in for Wine's reg.exe: a key that is there is read (also after a
# failed try), a key that is not is absent only when its parent was read and
# does not list it, and a Wine that fails is a failure, never "absent" (which
# would pass every check that something was removed).
#   reg_read_test.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The stand-in: wine reg query KEY / wine reg export KEY FILE /y over the
# keys listed in $work/keys; FAILS=N makes the first N calls fail with no
# output (a Wine client that could not start), EXPORT=broken every export.
mkdir -p "$work/bin" "$work/prefix/drive_c/windows/temp"
cat >"$work/bin/wine" <<'WINE'
#!/usr/bin/env bash
calls=$(( $(cat "$WORK/calls" 2>/dev/null || echo 0) + 1 ))
echo "$calls" >"$WORK/calls"
[ "$calls" -gt "${FAILS:-0}" ] || exit 1
[ "$1" = reg ] || exit 3
long=$(sed 's/^HKLM/HKEY_LOCAL_MACHINE/; s/^HKCU/HKEY_CURRENT_USER/' <<<"$3")
grep -qixF -- "$long" "$WORK/keys" || exit 1
case $2 in
  query)
    # (Like Wine, a key without values is not named by its listing.)
    grep -qixF -- "$long" "$WORK/values" && printf '\r\n%s\r\n    Value    REG_SZ    text\r\n\r\n' "$long"
    grep -iF -- "$long\\" "$WORK/keys" | grep -v -F -- "$long\\*\\" | sed 's/$/\r/' || true ;;
  export)
    [ "${EXPORT:-}" != broken ] || exit 1
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"Value"="text"\r\n' "$long" |
      iconv -f UTF-8 -t UTF-16 >"$4" ;;
esac
WINE
printf '#!/bin/sh\n[ "$1" = -w ] && echo "$2"\n' >"$work/bin/winepath"
chmod +x "$work/bin/wine" "$work/bin/winepath"
export PATH=$work/bin:$PATH WORK=$work WINE_LOG=$work/wine.log
printf '%s\n' 'HKEY_LOCAL_MACHINE\Software' 'HKEY_LOCAL_MACHINE\Software\Present' >"$work/keys"
printf '%s\n' 'HKEY_LOCAL_MACHINE\Software\Present' >"$work/values"
. "$here/wine_prefix.sh"

# expect WANT_STATUS WANT_TEXT KEY [query] (with the stand-in's settings in
# the environment of the call).
expect() {
  local want=$1 text=$2 status=0 out
  shift 2
  rm -f "$work/calls"
  out=$(reg_read "$work/prefix" "$@" 2>"$work/said") || status=$?
  [ "$status" = "$want" ] || fail "reg_read $*: status $status, not $want (said: $(cat "$work/said"))"
  if [ -n "$text" ]; then grep -qF -- "$text" <<<"$out" || fail "reg_read $*: printed '$out'"
  else [ -z "$out" ] || fail "reg_read $*: printed '$out' for status $status"; fi
  echo "$* ${FAILS:+(first $FAILS calls failing) }${EXPORT:+(export $EXPORT) }: status $status"
}
expect 0 '"Value"="text"' 'HKLM\Software\Present'
expect 0 'Value    REG_SZ    text' 'HKLM\Software\Present' query
expect 1 '' 'HKLM\Software\Absent'
expect 1 '' 'HKLM\Software\Absent' query
FAILS=2 expect 0 '"Value"="text"' 'HKLM\Software\Present'
FAILS=99 expect 2 '' 'HKLM\Software\Absent'
FAILS=99 expect 2 '' 'HKLM\Software\Absent' query
EXPORT=broken expect 2 '' 'HKLM\Software\Present'
# Under a parent that cannot be read, nothing is known.
expect 2 '' 'HKLM\Nowhere\Absent'
echo "reg_read: present, absent and failed told apart"
