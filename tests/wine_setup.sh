#!/usr/bin/env bash
# The setup program under Wine, each case in a new Wine prefix: silent installs
# for the current user and for all users, with and without PATH; what they put
# in place (files, Chinese shortcut names, the Apps and Features entry, PATH
# gaining the folder once, a PATH too long to edit left as it was); the
# command line run from PATH; the installed window; an upgrade and a refused
# downgrade; the setup and the MSI refusing each other's copy; a silent
# uninstall leaving the prefix's files and PATH as before. Then the wizard,
# page by page, on a display.
#   wine_setup.sh DIST_DIR VERSION LINUX_LCG_RANDOM
# DIST_DIR is where scripts/windows-package left the setup, the MSI and
# package/. With LCG_WINE_SCREENSHOT=FILE.png (and ImageMagick's import), a
# picture of the wizard's components page is kept.
set -euo pipefail
dist=$(cd "$1" && pwd) version=$2 cli=$(realpath "$3")
setup=$dist/lcg-random-$version-setup-x64.exe
msi=$dist/lcg-random-$version-x64.msi
stage=$dist/package/lcg-random-$version
. "$(dirname "${BASH_SOURCE[0]}")/wine_display.sh"
product=线性同余随机数生成器
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall'
expected=$("$cli" --seed 12345 --count 3 | sed 's/$/\r/')

start_display 1024x768

# One freshly made prefix, copied for each case: every case starts from a new
# prefix without paying for Wine's set-up each time.
pristine=$work/pristine
make_prefix "$pristine"
new_prefix() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  export WINEPREFIX=$work/prefix-$1
  cp -a "$pristine" "$WINEPREFIX"
}
win() { wine "$@" </dev/null 2>>"$work/wine.log"; }
# run_setup FILE ARGS...: its exit status, once every process of the prefix
# has ended (an uninstaller goes on in a copy of itself after it returns).
run_setup() {
  local status=0
  win "$(winepath -w "$1")" "${@:2}" >>"$work/wine.log" || status=$?
  wineserver -w
  return $status
}

# field ROOT NAME: that value of the product's uninstall entry ("" when none).
field() {
  reg_text "$1\\$uninstall_key\\LCGRandom" | awk -v n="\"$2\"" '
    index($0, n "=") == 1 { v = substr($0, length(n) + 2); gsub(/^"|"$/, "", v); gsub(/\\"/, "\"", v); gsub(/\\\\/, "\\", v); print v }'
}
# entries ROOT: how many Apps and Features entries carry the product's name.
entries() { reg_text "$1\\$uninstall_key" | grep -c "^\"DisplayName\"=\"$product\"\$" || true; }
# path_of ROOT: the PATH value of that install mode (user or system), as
# stored ("reg export" would write it as hex: it is REG_EXPAND_SZ).
path_of() {
  local key='HKCU\Environment'
  [ "$1" = HKLM ] && key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
  { win reg query "$key" /v Path || true; } | tr -d '\r' | sed -n 's/^    [Pp][Aa][Tt][Hh]    REG_[A-Z_]*    //p'
}
set_user_path() { win reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
# count_in PATH FOLDER: how often FOLDER is an entry of PATH.
count_in() { printf '%s' "$1" | D=$2 awk -v RS=';' 'tolower($0) == tolower(ENVIRON["D"]) { n++ } END { print n + 0 }'; }

# check_install ROOT FOLDER: the files, the shortcut and the entry of an install.
check_install() {
  local root=$1 folder=$2 dir
  dir=$(winepath -u "$folder")
  for f in lcg_app.exe lcg_random.exe LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    cmp -s "$dir/$f" "$stage/$f" || fail "$root: installed $f differs or is missing"
  done
  [ -f "$dir/uninstall.exe" ] || fail "$root: no uninstall.exe"
  [ -n "$(cd "$WINEPREFIX/drive_c" && find . -path '*Start Menu/Programs/'"$product.lnk")" ] ||
    fail "$root: no Start menu shortcut $product.lnk"
  [ "$(entries "$root")" = 1 ] || fail "$root: $(entries "$root") Apps and Features entries"
  [ "$(field "$root" DisplayVersion)" = "$version" ] || fail "$root: version '$(field "$root" DisplayVersion)'"
  [ "$(field "$root" Publisher)" = "LCG random project" ] || fail "$root: publisher"
  [ "$(field "$root" InstallLocation)" = "$folder" ] || fail "$root: location '$(field "$root" InstallLocation)'"
  [ "$(field "$root" DisplayIcon)" = "$folder\\lcg_app.exe,0" ] || fail "$root: icon '$(field "$root" DisplayIcon)'"
  [[ "$(field "$root" QuietUninstallString)" == *'uninstall.exe" /'*' /S' ]] || fail "$root: quiet uninstall string"
  [ "$(field "$root" NoModify)" = dword:00000001 ] && [ "$(field "$root" NoRepair)" = dword:00000001 ] ||
    fail "$root: modify or repair offered"
  [ "$(field "$root" EstimatedSize)" != dword:00000000 ] || fail "$root: no size"
}

user_folder="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\LCG Random"
machine_folder='C:\Program Files\LCG Random'
long_path=$(printf 'C:\\tools\\folder%03d;' $(seq 1 70))  # 1190 characters
long_path=${long_path%;}

for mode in CurrentUser AllUsers; do
  root=HKCU folder=$user_folder
  [ $mode = AllUsers ] && root=HKLM folder=$machine_folder
  for with_path in no yes; do
    new_prefix "$mode-$with_path"
    [ $root = HKCU ] && set_user_path 'C:\foo;%USERPROFILE%\bar'
    path_before=$(path_of $root)
    prefix_files >"$work/before"
    args=(/S "/$mode")
    [ $with_path = yes ] && args+=(/AddToPath /DesktopShortcut)
    run_setup "$setup" "${args[@]}" || fail "$mode: the setup ended with status $?"
    check_install $root "$folder"
    if [ $with_path = yes ]; then
      [ "$(count_in "$(path_of $root)" "$folder")" = 1 ] || fail "$mode: PATH is '$(path_of $root)'"
      [ "$(path_of $root)" = "${path_before:+$path_before;}$folder" ] || fail "$mode: PATH is '$(path_of $root)'"
      [ -n "$(cd "$WINEPREFIX/drive_c" && find . -path '*/Desktop/'"$product.lnk")" ] || fail "$mode: no desktop shortcut"
      # Again over itself: the folder is still there once.
      run_setup "$setup" "${args[@]}" || fail "$mode: the second setup ended with status $?"
      [ "$(count_in "$(path_of $root)" "$folder")" = 1 ] || fail "$mode: after a reinstall PATH is '$(path_of $root)'"
      out=$(win cmd /c lcg_random.exe --seed 12345 --count 3) || fail "$mode: lcg_random from PATH: $out"
      [ "$out" = "$expected" ] || fail "$mode: lcg_random from PATH printed: $out"
    else
      [ "$(path_of $root)" = "$path_before" ] || fail "$mode: PATH changed without /AddToPath"
    fi
    if [ $with_path = yes ]; then
      win "$folder\\lcg_app.exe" >"$work/app.log" 2>&1 &
      app=$!
      pids+=($app)
      wid=$(wait_window "$product LCG")
      [ -n "$wid" ] || fail "$mode: the installed window did not show"
      close_window "$wid" "$app"
    fi
    run_setup "$(winepath -u "$folder")/uninstall.exe" /S "/$mode" || fail "$mode: the uninstaller ended with status $?"
    [ "$(entries $root)" = 0 ] || fail "$mode: still in Apps and Features after the uninstall"
    [ "$(path_of $root)" = "$path_before" ] || fail "$mode: after the uninstall PATH is '$(path_of $root)'"
    prefix_files >"$work/after"
    diff "$work/before" "$work/after" >"$work/left" || { cat "$work/left"; fail "$mode: the uninstall left files or took some"; }
    echo "$mode, PATH $with_path: files, $product.lnk, Apps and Features entry$([ $with_path = yes ] && echo ', PATH once, desktop shortcut, lcg_random from PATH, the window'); uninstall leaves the prefix and PATH as before"
  done
done

# A PATH longer than the setup's strings hold is left exactly as it was.
new_prefix long-path
set_user_path "$long_path"
run_setup "$setup" /S /CurrentUser /AddToPath || fail "long PATH: the setup ended with status $?"
[ "$(path_of HKCU)" = "$long_path" ] || fail "long PATH: changed to '$(path_of HKCU)'"
[ -z "$(field HKCU PathEntry)" ] || fail "long PATH: the entry records a PATH change"
run_setup "$(winepath -u "$user_folder")/uninstall.exe" /S /CurrentUser || fail "long PATH: uninstall"
[ "$(path_of HKCU)" = "$long_path" ] || fail "long PATH: changed by the uninstall"
echo "a PATH of ${#long_path} characters: left as it was by the setup and the uninstaller"

# /D= chooses the folder.
new_prefix folder
run_setup "$setup" /S /CurrentUser '/D=C:\Tools\LCG' || fail "/D: the setup ended with status $?"
check_install HKCU 'C:\Tools\LCG'
echo "/D=C:\\Tools\\LCG: installed there"

# Upgrade and downgrade: the same programs as the next version.
next=${version%.*}.$((${version##*.} + 1))
makensis -V1 -INPUTCHARSET UTF8 "-XTarget amd64-unicode" -DVERSION="$next" -DSTAGE="$stage" \
  -DICON="$(dirname "$stage")/lcg-random.ico" -DOUTFILE="$work/next-setup.exe" \
  "$(dirname "${BASH_SOURCE[0]}")/../packaging/windows/lcg-random.nsi" >/dev/null
new_prefix upgrade
run_setup "$setup" /S /CurrentUser /AddToPath || fail "upgrade: first install"
run_setup "$work/next-setup.exe" /S || fail "upgrade: the next version's setup ended with status $?"
[ "$(entries HKCU)" = 1 ] && [ "$(field HKCU DisplayVersion)" = "$next" ] || fail "upgrade: entries $(entries HKCU), version $(field HKCU DisplayVersion)"
[ "$(count_in "$(path_of HKCU)" "$user_folder")" = 1 ] || fail "upgrade: PATH is '$(path_of HKCU)'"
status=0
run_setup "$setup" /S || status=$?
[ $status -ne 0 ] || fail "downgrade: the older setup succeeded"
[ "$(field HKCU DisplayVersion)" = "$next" ] || fail "downgrade: version now $(field HKCU DisplayVersion)"
echo "upgrade: $version replaced by $next in place (one entry, PATH once); $version over $next refused (status $status)"

# The MSI and the setup refuse each other's copy.
new_prefix msi-first
win msiexec /i "$(winepath -w "$msi")" /qn >/dev/null || fail "MSI install"
status=0
run_setup "$setup" /S /CurrentUser || status=$?
[ $status -ne 0 ] && [ "$(entries HKCU)" = 0 ] || fail "the setup installed beside the MSI's copy"
new_prefix setup-first
run_setup "$setup" /S /CurrentUser || fail "setup install"
status=0
win msiexec /i "$(winepath -w "$msi")" /qn >/dev/null || status=$?
[ $status -ne 0 ] || fail "the MSI installed beside the setup's copy"
echo "the setup refuses to install beside the MSI's copy, and the MSI beside the setup's"

# The wizard as a user clicks through it: every page in Chinese, Next by
# Return; the finish page's box that starts the window is left ticked.
new_prefix wizard
map_fonts "$WINEPREFIX"  # the pages' Chinese, in a font that has it
win "$(winepath -w "$setup")" >"$work/app.log" 2>&1 &
pids+=($!)
wizard=$(wait_window "$product 安装")
[ -n "$wizard" ] || fail "the wizard did not show"
for page in welcome mode components folder; do
  sleep 2
  if [ $page = components ] && [ -n "${LCG_WINE_SCREENSHOT:-}" ] && command -v import >/dev/null; then
    import -window root "$LCG_WINE_SCREENSHOT"
  fi
  xdotool windowactivate --sync "$wizard" 2>/dev/null || true
  xdotool key Return
done
# The progress page moves on to the finish page by itself.
for _ in $(seq 60); do [ -n "$(field HKCU DisplayVersion)" ] && break; sleep 1; done
sleep 3
xdotool windowactivate --sync "$wizard" 2>/dev/null || true
xdotool key Return
app=$(wait_window "$product LCG")
[ -n "$app" ] || fail "the wizard's finish page did not start the window"
check_install HKCU "$user_folder"
echo "wizard: welcome, install mode, components, folder, progress and finish pages; the window started from the finish page"
