#!/usr/bin/env bash
# The MSI under Wine, in a Wine prefix of its own: a quiet install puts the
# programs, the texts and a Start menu shortcut in place and an entry in Apps
# and Features, both named in Chinese; the installed command-line program prints the
# Linux program's batch (with CR LF) and the installed window starts; a newer
# version replaces the older one; a quiet uninstall removes all of it. The
# portable zip holds the same programs and texts.
#   wine_installer.sh DIST_DIR VERSION LINUX_LCG_RANDOM
# DIST_DIR is where scripts/pack-windows left the MSI, the zip and package/.
set -euo pipefail
dist=$(cd "$1" && pwd) version=$2 cli=$(realpath "$3")
msi=$dist/lcg-random-$version-x64.msi
zip=$dist/lcg-random-$version-windows-x64.zip
. "$(dirname "${BASH_SOURCE[0]}")/wine_display.sh"
export WINEPREFIX=$work/prefix

# The zip: one folder with the programs and texts that the installer carries.
(cd "$work" && unzip -q "$zip")
unpacked=$work/lcg-random-$version
for f in lcg_app.exe lcg_random.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  cmp -s "$unpacked/$f" "$dist/package/$f" || fail "the zip's $f differs from the installer's"
done
echo "zip: $(unzip -Z1 "$zip" | tr '\n' ' ')"

# The package's summary gives the product's language, Simplified Chinese.
template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
[ "$template" = 'x64;2052' ] || fail "the MSI's summary says '$template', not x64;2052"

start_display 1024x768

make_prefix "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
prefix_files >"$work/before"

msiexec() { wine msiexec "$@" </dev/null >"$work/msiexec.log" 2>&1; }
product=$(product_value PRODUCT_NAME)
# entry FIELD: that string field of the product's Apps and Features entries,
# one a line.
entry() {
  reg_text 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | awk -v f="\"$1\"" -v p="\"$product\"" '
    function flush() { if (name == p && value != "") print value; name = value = "" }
    /^\[/ { flush(); next }
    index($0, "\"DisplayName\"=") == 1 { name = substr($0, 15) }
    index($0, f "=") == 1 { value = substr($0, length(f) + 2); gsub(/^"|"$/, "", value) }
    END { flush() }'
}

msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i: $(cat "$work/msiexec.log")"
installed=$WINEPREFIX/drive_c/Program\ Files/LCG\ Random
for f in lcg_app.exe lcg_random.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  cmp -s "$installed/$f" "$dist/package/$f" || fail "installed $f differs or is missing"
done
shortcut=$(cd "$WINEPREFIX/drive_c" && find . -name "$product.lnk" | head -n 1)
[ -n "$shortcut" ] || fail "no Start menu shortcut"
[ "$(entry DisplayVersion)" = "$version" ] || fail "Apps and Features: version '$(entry DisplayVersion)'"
publisher=$(product_value PRODUCT_PUBLISHER)
[ "$(entry Publisher)" = "$publisher" ] || fail "Apps and Features: publisher '$(entry Publisher)'"
echo "installed: $(ls "$installed" | tr '\n' ' '); shortcut ${shortcut#./}; Apps and Features: $product $version, $publisher"

expected=$("$cli" --seed 12345 --count 3 | sed 's/$/\r/')
out=$(wine 'C:\Program Files\LCG Random\lcg_random.exe' --seed 12345 --count 3 </dev/null)
[ "$out" = "$expected" ] || fail "the installed lcg_random printed: $out"
echo "installed lcg_random.exe: the Linux program's batch, with CR LF"

wine 'C:\Program Files\LCG Random\lcg_app.exe' </dev/null >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
wid=$(wait_window '线性同余随机数生成器 LCG')
[ -n "$wid" ] || fail "the installed window did not show"
close_window "$wid" "$app"
echo "installed lcg_app.exe: the window showed and closed"

# A newer version (the same package under the next version number) replaces it.
newer=$work/newer
cp -r "$dist/package" "$newer"
next=${version%.*}.$((${version##*.} + 1))
(cd "$newer" && bash build-msi.sh "$next" "$work/newer.msi") >/dev/null 2>&1
msiexec /i "$(winepath -w "$work/newer.msi")" /qn || fail "msiexec /i (newer): $(cat "$work/msiexec.log")"
[ "$(entry DisplayVersion)" = "$next" ] || fail "after the upgrade, Apps and Features lists: $(entry DisplayVersion | tr '\n' ' ')"
[ -f "$installed/lcg_app.exe" ] || fail "the upgrade lost lcg_app.exe"
echo "upgrade: $version replaced by $next, one entry in Apps and Features"

msiexec /x "$(winepath -w "$work/newer.msi")" /qn || fail "msiexec /x: $(cat "$work/msiexec.log")"
[ -z "$(entry DisplayVersion)" ] || fail "still in Apps and Features after uninstalling"
[ -z "$(reg_text 'HKLM\Software\LCG random project')" ] || fail "the product's registry key is left"
prefix_files >"$work/after"
# Wine's own logs and caches aside, the prefix is as before the install.
if ! diff "$work/before" "$work/after" >"$work/left"; then
  cat "$work/left"
  fail "the uninstall left files behind or took others away"
fi
echo "uninstall: programs, texts, shortcut, registry entries and installer cache removed"
