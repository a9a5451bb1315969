#!/usr/bin/env bash
# Checks a Debian package of the project: unpacks it and runs what it holds,
# its fields, files, manual pages, metainfo and lintian's verdict.
#   package_test.sh BUILD_DIR CLI_STATIC   the package that cpack makes from the
#                                          build tree (CLI_STATIC 1: the command
#                                          line links ICU and the C++ runtime statically)
#   package_test.sh --deb FILE             a package of Debian's build (debian/),
#                                          run in a root of the suite it was built for
# The library packages expected (ICU's, GCC's) are those of the system it runs on.
# Copied alone into Debian roots, where scripts/on-error.sh is not: a failing
# command still names itself, its status and its line.
set -eEu
trap 'echo "error: \"$BASH_COMMAND\" failed with status $? at line $LINENO of $0" >&2' ERR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if [ "$1" = --deb ]; then
  deb=$2 cli_static=1 debian_build=1
else
  build=$1 cli_static=${2:-1} debian_build=
  (cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/pkg/*.deb)
fi
dpkg-deb -x "$deb" "$work/root"

# owner_source FILE: "binary-package source-package" of the package that holds FILE.
owner_source() {
  local owner
  owner=$(dpkg-query -S "$(readlink -f "$1")" | cut -d: -f1)
  echo "$owner $(dpkg-query -W -f='${source:Package}' "$owner")"
}
read -r icu_package icu_source < <(owner_source "$(g++ -print-file-name=libicuuc.so)")
read -r _ gcc_source < <(owner_source "$(g++ -print-file-name=libstdc++.a)")
[ -n "$icu_package" ] && [ -n "$icu_source" ] && [ -n "$gcc_source" ] ||
  fail "cannot tell which packages hold ICU and the C++ runtime here"

out=$("$work/root/usr/bin/lcg_random" --seed 12345 --count 3)
[ "$out" = $'77508559\n79605332\n92230280' ] || fail "packaged lcg_random printed: $out"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 "$icu_package" libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

for f in usr/bin/lcg_app usr/share/applications/lcg-random.desktop \
         usr/share/icons/hicolor/scalable/apps/lcg-random.svg usr/share/man/man1/lcg_random.1.gz \
         usr/share/man/man1/lcg_app.1.gz usr/share/doc/lcg-random/copyright usr/share/doc/lcg-random/changelog.gz \
         usr/share/bash-completion/completions/lcg_random; do
  [ -f "$work/root/$f" ] || fail "missing $f"
done
grep -q '^License: Expat$' "$work/root/usr/share/doc/lcg-random/copyright" || fail "copyright names no MIT (Expat) licence"
# The command line starts without the dynamic loader's work for libstdc++ and
# ICU: they are linked in, which the package declares as Debian asks.
# (The loader itself may be named: the static unwinder finds frames through it.)
built_using=$(dpkg-deb -f "$deb" Built-Using)
if [ "$cli_static" = 1 ]; then
  needed=$(readelf -d "$work/root/usr/bin/lcg_random" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
           grep -v '^ld-linux' | tr '\n' ' ')
  [ "$needed" = "libc.so.6 " ] || fail "lcg_random needs more than the C library: $needed"
  [[ $built_using == *"$icu_source (= "* && $built_using == *"$gcc_source (= "* ]] || fail "Built-Using: $built_using"
fi
grep -q 'Unicode, Inc' "$work/root/usr/share/doc/lcg-random/copyright" || fail "copyright lacks ICU's notice"
desktop-file-validate "$work/root/usr/share/applications/lcg-random.desktop" || fail "desktop entry"
# The software centres' entry: valid (the one note left: the id's first part
# is the reserved name "example", not a known top-level domain), naming the
# desktop entry and this version among its releases.
metainfo=$work/root/usr/share/metainfo/example.lcg_random.lcg_app.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" || fail "AppStream metainfo"
grep -q '<launchable type="desktop-id">lcg-random.desktop</launchable>' "$metainfo" || fail "metainfo: desktop id"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"${version%-*}\"" "$metainfo" || fail "metainfo: no release ${version%-*}"
for page in lcg_random lcg_app; do
  warnings=$(zcat "$work/root/usr/share/man/man1/$page.1.gz" | groff -ww -man -Tutf8 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page warnings in $page: $warnings"
  # The Chinese page: every warning but line breaking, which groff 1.22 cannot
  # do within Chinese text (the page offers breaks after its punctuation).
  zh=$work/root/usr/share/man/zh_CN/man1/$page.1.gz
  [ -f "$zh" ] || fail "missing $zh"
  warnings=$(zcat "$zh" | preconv | groff -ww -Wbreak -man -Tutf8 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page warnings in zh_CN/$page: $warnings"
  # Every option of the English page is in the Chinese one.
  for option in $(zcat "$work/root/usr/share/man/man1/$page.1.gz" | grep -o '^\.B[RI]* \\-[^ ]*' | cut -d' ' -f2); do
    zcat "$zh" | grep -qF -- "$option" || fail "zh_CN/$page lacks $option"
  done
done
# Debian's own checks: no error and no warning (informational notes may stay).
lintian_status=0
lintian --allow-root --fail-on error,warning --tag-display-limit 0 --display-info "$deb" >"$work/lintian.txt" 2>&1 ||
  lintian_status=$?
echo "lintian:" && sed 's/^/  /' "$work/lintian.txt"
[ "$lintian_status" = 0 ] || fail "lintian"
if [ -n "$debian_build" ]; then
  # Debian's build hardens the programs (dpkg-buildflags) and keeps their
  # debug information apart (-dbgsym).
  ! grep -q 'hardening-no-' "$work/lintian.txt" || fail "lintian finds programs not hardened"
  if readelf -S "$work/root/usr/bin/lcg_app" | grep -q '\.debug_info'; then fail "lcg_app was not stripped"; fi
fi
echo "package ok: $(basename "$deb")"
echo "Depends: $depends"
echo "Built-Using: $built_using"
