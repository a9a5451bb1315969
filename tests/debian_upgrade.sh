#!/usr/bin/env bash
# Not part of CI: shows a user's upgrade from Debian 12 to 13 with the package
# installed. In a clean Debian 12 root: the Debian 12 package installed, the
# system upgraded as a user upgrades it (the sources changed to trixie, apt
# full-upgrade), then the Debian 13 package installed over the Debian 12 one.
#   debian_upgrade.sh DEB12 DEB13 TRANSCRIPT
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
[ $# -eq 3 ] || { echo "usage: debian_upgrade.sh DEB12 DEB13 TRANSCRIPT" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/debian-root.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack_root "$(root_tarball bookworm)" "$work/root"
mkdir -p "$work/root/tmp/test"
cp "$1" "$2" "$work/root/tmp/test/"
in_root "$work/root" bookworm bash -c '
  set -eux
  cd /tmp/test
  apt-get update -q
  apt-get install -y -q ./'"$(basename "$1")"'
  dpkg-query -W lcg-random
  lcg_random --seed 12345 --count 3
  # The upgrade, as Debian 13'\''s release notes ask: the sources changed, then full-upgrade.
  sed -i "s/bookworm/trixie/g" /etc/apt/sources.list
  cat /etc/apt/sources.list
  apt-get update -q
  apt-get full-upgrade -y -q
  cat /etc/debian_version
  dpkg-query -W lcg-random libicu72 libicu76 2>&1 || true
  apt-get install -y -q ./'"$(basename "$2")"'
  dpkg-query -W lcg-random
  lcg_random --seed 12345 --count 3
  apt-get autoremove -y -q
  dpkg-query -W -f="\${Package} \${Version} \${Status}\n" lcg-random libicu72 libicu76 2>&1 || true
' >"$3" 2>&1
echo "the upgrade went through; transcript: $3"
