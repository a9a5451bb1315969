#!/usr/bin/env bash
# Installs a Debian package of the project in a clean root of the Debian
# release it was built for (mmdebstrap's apt variant, nothing else in it) and
# tests it there as a user would have it (debian_installed.sh): apt-get
# install, the command line's numbers, the window under Xvfb, the Chinese
# manual page, bash completion, apt-get remove.
#   debian_install.sh SUITE DEB [EVIDENCE_DIR]
# With EVIDENCE_DIR, the transcript and a screenshot of the window go there
# (SUITE-install.txt, SUITE-window.png).
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
[ $# -ge 2 ] || { echo "usage: debian_install.sh SUITE DEB [EVIDENCE_DIR]" >&2; exit 2; }
suite=$1 deb=$2 evidence=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/debian-root.sh"
. "$here/../scripts/apt.sh"
install_packages mmdebstrap
tarball=$(root_tarball "$suite")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack_root "$tarball" "$work/root"
mkdir -p "$work/root/tmp/test"
cp "$deb" "$here/debian_installed.sh" "$work/root/tmp/test/"
shot=
[ -z "$evidence" ] || shot=/tmp/test/window.png
status=0
in_root "$work/root" "$suite" bash /tmp/test/debian_installed.sh "/tmp/test/$(basename "$deb")" $shot \
  >"$work/transcript.txt" 2>&1 || status=$?
if [ -n "$evidence" ]; then
  mkdir -p "$evidence"
  cp "$work/transcript.txt" "$evidence/$suite-install.txt"
  [ ! -f "$work/root$shot" ] || cp "$work/root$shot" "$evidence/$suite-window.png"
fi
if [ $status -ne 0 ]; then
  tail -n 40 "$work/transcript.txt"
  echo "FAIL: the package in a clean $suite root (the transcript's tail above)"
  exit 1
fi
sed -n 's/^test: //p' "$work/transcript.txt"
echo "the package installs, works and removes cleanly in a clean $suite root"
