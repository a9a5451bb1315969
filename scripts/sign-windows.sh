#!/usr/bin/env bash
# Authenticode signing of the Windows files, when a certificate is given:
#   LCG_SIGN_PKCS12         a PKCS#12 file with the certificate (and its chain)
#                           and the private key; unset: nothing is signed
#   LCG_SIGN_PASSWORD       its password (read through a pipe, never put on a
#                           command line, where ps and logs would show it)
#   LCG_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional)
# Signatures are SHA-256, with SOURCE_DATE_EPOCH as the signing time, so the
# same files and key give the same signed bytes. Only the setup and the MSI
# (the files downloaded, which SmartScreen and policies check) are
# time-stamped: the programs and the uninstaller inside them keep bytes that
# a rebuild repeats (their signatures hold while the certificate is valid).
# Sourced (windows_signing, sign_file) by scripts/build-windows, build-msi.sh
# and scripts/release; run as "sign-windows.sh FILE [stamp]" by makensis
# (!uninstfinalize, !finalize) for the uninstaller and the setup.

# windows_signing: whether a certificate is given.
windows_signing() { [ -n "${LCG_SIGN_PKCS12:-}" ]; }

# sign_file FILE [stamp]: FILE (a program, a setup or an MSI) signed in
# place; with stamp, time-stamped too when a server is given.
sign_file() {
  local file=$1 signed ts=()
  [ -f "${LCG_SIGN_PKCS12:-}" ] || { echo "LCG_SIGN_PKCS12: no such file '${LCG_SIGN_PKCS12:-}'" >&2; return 1; }
  [ "${2:-}" != stamp ] || [ -z "${LCG_SIGN_TIMESTAMP_URL:-}" ] || ts=(-ts "$LCG_SIGN_TIMESTAMP_URL")
  signed=$file.signing
  rm -f "$signed"
  osslsigncode sign -pkcs12 "$LCG_SIGN_PKCS12" -readpass <(printf '%s' "${LCG_SIGN_PASSWORD:-}") -h sha256 \
    -time "${SOURCE_DATE_EPOCH:-$(date +%s)}" "${ts[@]}" -in "$file" -out "$signed" >/dev/null
  mv "$signed" "$file"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  . "$(dirname "$0")/on-error.sh"
  sign_file "$@"
fi
