#!/usr/bin/env bash
# Builds the setup program with makensis from the files in this folder:
# lcg-random.nsi, elevate.nsh, product.env, exit-statuses.txt, lcg-random.ico,
# plugins/lcgsetup.dll and the staged programs and texts in
# lcg-random-VERSION/ (or STAGE); run in that folder (with on-error.sh and
# sign-windows.sh).
#   build-setup.sh VERSION OUTPUT.exe [STAGE]
. "$PWD/on-error.sh"
version=$1 out=$2 stage=${3:-$PWD/lcg-random-$1}
rm -f "$out"
# NSIS's 64-bit Unicode stub: a Wine or Windows without 32-bit support cannot
# start the default 32-bit one.
# Signed when a certificate is given (sign-windows.sh).
. "$PWD/sign-windows.sh"
sign=()
if windows_signing; then sign=(-DSIGN="bash \"$PWD/sign-windows.sh\""); fi
makensis -V2 -INPUTCHARSET UTF8 "-XTarget amd64-unicode" -DVERSION="$version" -DSTAGE="$stage" \
  -DICON="$PWD/lcg-random.ico" -DPLUGINS="$PWD/plugins" -DPRODUCT_FILE="$PWD/product.env" \
  -DSTATUS_FILE="$PWD/exit-statuses.txt" -DOUTFILE="$out" "${sign[@]}" \
  "$PWD/lcg-random.nsi"
[ -s "$out" ] || { echo "makensis made no setup program" >&2; exit 1; }
