#!/usr/bin/env bash
# The one rule for the modes and times of files that go into a package (the
# .deb, the zip, the setup program, the MSI), so that the same files give the
# same package bytes whatever the builder's umask and clock: folders and
# programs 755 (a program has its owner's execute bit, or is a Windows .exe),
# other files 644; with EPOCH given, every time is EPOCH (the packers that
# take file times as they find them). Symbolic links are left as they are.
#   bash scripts/pack-modes.sh DIR [EPOCH]
. "$(dirname "${BASH_SOURCE[0]}")/on-error.sh"

dir=$1
find "$dir" -type d -exec chmod 0755 {} +
find "$dir" -type f \( -perm -u+x -o -name '*.exe' \) -exec chmod 0755 {} +
find "$dir" -type f ! -perm -u+x ! -name '*.exe' -exec chmod 0644 {} +
if [ -n "${2:-}" ]; then
  find "$dir" -exec touch -h -d "@$2" {} +
fi
