#!/usr/bin/env bash
# The setup program under Wine, each case in a new Wine prefix (Windows 10):
# silent installs for the current user and for all users, with and without
# PATH; what they put in place (files, Chinese shortcut names in the mode's own
# Start menu and desktop, the Apps and Features entry with its size, PATH
# gaining the folder once as REG_EXPAND_SZ); the command line run from PATH;
# the installed window; PATH values of many lengths restored byte for byte by
# the uninstaller, and one too long to grow left as it was; programs left
# running; the folder rules; Windows 8.1 refused; an upgrade and a refused
# downgrade; the setup and the MSI refusing each other's copy; a silent
# uninstall leaving the prefix's files and PATH as before. Then the wizard,
# page by page, on a display. Every exit status is the one that the setup
# documents.
#   wine_setup.sh DIST_DIR VERSION LINUX_LCG_RANDOM SETUP_RIGHTS_EXE
# DIST_DIR is where scripts/pack-windows left the setup, the MSI and
# package/. With LCG_WINE_SCREENSHOT=FILE.png (and ImageMagick's import), a
# picture of the wizard's components page is kept.
set -euo pipefail
dist=$(cd "$1" && pwd) version=$2 cli=$(realpath "$3") rights=$(realpath "$4")
setup=$dist/lcg-random-$version-setup-x64.exe
msi=$dist/lcg-random-$version-x64.msi
package=$dist/package
stage=$package/lcg-random-$version
. "$(dirname "${BASH_SOURCE[0]}")/wine_display.sh"
product=$(product_value PRODUCT_NAME)
publisher=$(product_value PRODUCT_PUBLISHER)
uninstall_key="Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(product_value PRODUCT_UNINSTALL_KEY)"
expected=$("$cli" --seed 12345 --count 3 | sed 's/$/\r/')

# The setup and its uninstaller ask Windows for no elevation: the per-user
# install needs none (all users restarts the setup elevated when chosen).
grep -aq 'requestedExecutionLevel level="asInvoker"' "$setup" || fail "the setup's manifest does not say asInvoker"

start_display 1024x768

# One freshly made prefix, copied for each case: every case starts from a new
# prefix without paying for Wine's set-up each time.
pristine=$work/pristine
make_prefix "$pristine"
# Wine's start of the copied prefix (and any update of it that Wine decides
# on, which rewrites registry keys such as the user's environment) runs to its
# end first; then one wineserver is kept running until the next case: a Wine
# command started while the last one's server was still ending could fail.
new_prefix() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  export WINEPREFIX=$work/prefix-$1
  cp -a "$pristine" "$WINEPREFIX"
  wine_step wineboot
  wine_step wineserver -w
  wine_step wineserver -p
}
win() { wine "$@" </dev/null 2>>"$work/wine.log"; }
# The helpers that run a Windows program leave its exit status in $ran and
# return 0: a step of theirs that fails (a file not written, a folder not
# removed) ends the test, as everywhere else (set -e; were they called as
# "cmd || status=$?", set -e would be off inside them).
ran=
# wincmd LINE: LINE as Windows' own command line, from a batch file: wine
# would quote an argument with a space, which /D= and _?= must not be. The
# batch file is removed first: a write that failed would never run the last
# case's. Now and then, on a loaded machine, Wine fails to start cmd itself
# ("ShellExecuteEx failed", status 1; seen once in about a dozen whole runs
# of this test): then nothing of the line ran, and it is started once more,
# the first failure said.
wincmd() {
  local bat=$WINEPREFIX/drive_c/windows/temp/lcg-run.bat try since
  rm -f "$bat"
  printf '@%s\r\n@exit /b %%errorlevel%%\r\n' "$1" >"$bat"
  for try in 1 2; do
    since=$(($(stat -c %s "$work/wine.log" 2>/dev/null || echo 0) + 1))
    ran=0
    win cmd /c 'C:\windows\temp\lcg-run.bat' >>"$work/wine.log" || ran=$?
    if [ $try -eq 1 ] && [ "$ran" -eq 1 ] && tail -c +"$since" "$work/wine.log" | grep -q 'ShellExecuteEx failed'; then
      echo "note: Wine could not start cmd for \"$1\"; starting it once more" >&2
      continue
    fi
    break
  done
}
# run_setup FILE ARGS: the setup.
run_setup() { wincmd "$(winepath -w "$1") ${*:2}"; }
# uninstall FOLDER ARGS: the uninstaller, waiting for its end (_?=: without
# it the uninstaller returns at once and goes on in a copy). That way it
# cannot delete itself: uninstall.exe and the folder are removed after it,
# when nothing else is left in it.
uninstall() {
  local dir
  wincmd "\"$1\\uninstall.exe\" ${*:2} _?=$1"
  dir=$(winepath -u "$1")
  if [ "$ran" -eq 0 ]; then
    [ "$(ls -A "$dir")" = uninstall.exe ] || fail "the uninstall left in $1: $(ls -A "$dir" | tr '\n' ' ')"
    rm "$dir/uninstall.exe"
    rmdir "$dir"
  fi
}
# expect_status WANT WHAT COMMAND...: COMMAND (one of the helpers above) ran
# a program that ended with status WANT.
expect_status() {
  ran=
  "${@:3}"
  [ "$ran" = "$1" ] || fail "$2: status ${ran:-none}, not $1"
}
# The setup's own statuses, from their one table.
status_of() {
  local line
  line=$(product_field "$1" "$package/exit-statuses.txt")
  echo "${line%% *}"
}
REFUSED_COPY=$(status_of REFUSED_COPY) PATH_UNCHANGED=$(status_of PATH_UNCHANGED) IN_USE=$(status_of IN_USE)
REFUSED_FOLDER=$(status_of REFUSED_FOLDER) OLD_WINDOWS=$(status_of OLD_WINDOWS)
RIGHTS_FAILED=$(status_of RIGHTS_FAILED) WRONG_MODE=$(status_of WRONG_MODE)

# field ROOT NAME: that value of the product's uninstall entry ("" when none).
field() {
  reg_text "$1\\$uninstall_key" | awk -v n="\"$2\"" '
    index($0, n "=") == 1 { v = substr($0, length(n) + 2); gsub(/^"|"$/, "", v); gsub(/\\"/, "\"", v); gsub(/\\\\/, "\\", v); print v }'
}
# entries ROOT: how many Apps and Features entries carry the product's name.
entries() { reg_text "$1\\${uninstall_key%\\*}" | grep -c "^\"DisplayName\"=\"$product\"\$" || true; }
env_key() {
  if [ "$1" = HKLM ]; then echo 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'; else echo 'HKCU\Environment'; fi
}
# path_of ROOT: the PATH value of that install mode (user or system), as
# stored; path_type ROOT: its type.
# (The whole key is read, by reg_key, which tries a failed query again: on a
# loaded machine one query in many prints nothing, which is not an empty PATH.)
env_values() { reg_key "$WINEPREFIX" "$(env_key "$1")" || fail "cannot read $(env_key "$1")"; }
path_of() { env_values "$1" | sed -n 's/^    [Pp][Aa][Tt][Hh]    REG_[A-Z_]*    //p'; }
path_type() { env_values "$1" | sed -n 's/^    [Pp][Aa][Tt][Hh]    \(REG_[A-Z_]*\).*/\1/p'; }
# set_user_path TEXT: the user's PATH, REG_EXPAND_SZ, by a registry import
# (a command line cannot carry the longest).
set_user_path() {
  local got
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Environment]\r\n"Path"=hex(2):%s\r\n' \
    "$(utf16_hex "$1" 1)" | iconv -f UTF-8 -t UTF-16 >"$WINEPREFIX/drive_c/windows/temp/lcg-path.reg"
  win regedit /S 'C:\windows\temp\lcg-path.reg'
  got=$(path_of HKCU)
  [ "$got" = "$1" ] || fail "cannot set the user's PATH to a value of ${#1} characters (it holds ${#got})"
}
# env_bytes FILE: the user's environment key, every value's type and bytes.
env_bytes() { reg_text 'HKCU\Environment' >"$1"; }
# count_in PATH FOLDER: how often FOLDER is an entry of PATH.
count_in() { printf '%s' "$1" | D=$2 awk -v RS=';' 'tolower($0) == tolower(ENVIRON["D"]) { n++ } END { print n + 0 }'; }

user=$(id -un)
user_folder="C:\\users\\$user\\AppData\\Local\\Programs\\LCG Random"
machine_folder='C:\Program Files\LCG Random'
# start_menu ROOT, desktop ROOT: where that mode's shortcuts belong.
start_menu() {
  if [ "$1" = HKLM ]; then echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  else echo "$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; fi
}
desktop() {
  if [ "$1" = HKLM ]; then echo "$WINEPREFIX/drive_c/users/Public/Desktop"; else echo "$WINEPREFIX/drive_c/users/$user/Desktop"; fi
}

# check_install ROOT FOLDER: the files, the shortcut and the entry of an install.
check_install() {
  local root=$1 folder=$2 dir kib size
  dir=$(winepath -u "$folder")
  for f in lcg_app.exe lcg_random.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    cmp -s "$dir/$f" "$stage/$f" || fail "$root: installed $f differs or is missing"
  done
  [ -f "$dir/uninstall.exe" ] || fail "$root: no uninstall.exe"
  # A signed release (LCG_SIGN_VERIFY_CA: the certificate to trust, as CI
  # gives it): the programs and the uninstaller carry signatures that verify.
  if [ -n "${LCG_SIGN_VERIFY_CA:-}" ]; then
    for f in lcg_app.exe lcg_random.exe uninstall.exe; do
      osslsigncode verify -CAfile "$LCG_SIGN_VERIFY_CA" -in "$dir/$f" >/dev/null 2>&1 || fail "$root: $f is not signed"
    done
  fi
  grep -aq 'requestedExecutionLevel level="asInvoker"' "$dir/uninstall.exe" || fail "$root: the uninstaller's manifest does not say asInvoker"
  [ -f "$(start_menu "$root")/$product.lnk" ] || fail "$root: no $product.lnk in $(start_menu "$root")"
  [ "$(entries "$root")" = 1 ] || fail "$root: $(entries "$root") Apps and Features entries"
  [ "$(field "$root" DisplayVersion)" = "$version" ] || fail "$root: version '$(field "$root" DisplayVersion)'"
  [ "$(field "$root" Publisher)" = "$publisher" ] || fail "$root: publisher '$(field "$root" Publisher)'"
  [ "$(field "$root" InstallLocation)" = "$folder" ] || fail "$root: location '$(field "$root" InstallLocation)'"
  [ "$(field "$root" DisplayIcon)" = "$folder\\lcg_app.exe,0" ] || fail "$root: icon '$(field "$root" DisplayIcon)'"
  [[ "$(field "$root" QuietUninstallString)" == *'uninstall.exe" /'*' /S' ]] || fail "$root: quiet uninstall string"
  [ "$(field "$root" NoModify)" = dword:00000001 ] && [ "$(field "$root" NoRepair)" = dword:00000001 ] ||
    fail "$root: modify or repair offered"
  # The folder's size in KiB, as Windows shows it.
  size=$(field "$root" EstimatedSize)
  [[ $size == dword:* ]] || fail "$root: no EstimatedSize"
  kib=$(( $(cat "$dir"/* | wc -c) / 1024 ))
  size=$((16#${size#dword:}))
  [ $((size - kib)) -ge -8 ] && [ $((size - kib)) -le 8 ] || fail "$root: EstimatedSize $size KiB, the files $kib KiB"
}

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
    expect_status 0 "$mode: the setup" run_setup "$setup" "${args[@]}"
    check_install $root "$folder"
    if [ $with_path = yes ]; then
      [ "$(count_in "$(path_of $root)" "$folder")" = 1 ] || fail "$mode: PATH is '$(path_of $root)'"
      [ "$(path_of $root)" = "${path_before:+$path_before;}$folder" ] || fail "$mode: PATH is '$(path_of $root)'"
      [ "$(path_type $root)" = REG_EXPAND_SZ ] || fail "$mode: PATH is of type $(path_type $root)"
      [ -f "$(desktop $root)/$product.lnk" ] || fail "$mode: no $product.lnk in $(desktop $root)"
      # Again over itself: the folder is still there once.
      expect_status 0 "$mode: the second setup" run_setup "$setup" "${args[@]}"
      [ "$(count_in "$(path_of $root)" "$folder")" = 1 ] || fail "$mode: after a reinstall PATH is '$(path_of $root)'"
      out=$(win cmd /c lcg_random.exe --seed 12345 --count 3) || fail "$mode: lcg_random from PATH: $out"
      [ "$out" = "$expected" ] || fail "$mode: lcg_random from PATH printed: $out"
      win "$folder\\lcg_app.exe" >"$work/app.log" 2>&1 &
      app=$!
      pids+=($app)
      wid=$(wait_window "$product")
      [ -n "$wid" ] || fail "$mode: the installed window did not show"
      close_window "$wid" "$app"
    else
      [ "$(path_of $root)" = "$path_before" ] || fail "$mode: PATH changed without /AddToPath"
    fi
    expect_status 0 "$mode: the uninstaller" uninstall "$folder" /S "/$mode"
    [ "$(entries $root)" = 0 ] || fail "$mode: still in Apps and Features after the uninstall"
    [ "$(path_of $root)" = "$path_before" ] || fail "$mode: after the uninstall PATH is '$(path_of $root)'"
    prefix_files >"$work/after"
    diff "$work/before" "$work/after" >"$work/left" || { cat "$work/left"; fail "$mode: the uninstall left files or took some"; }
    echo "$mode, PATH $with_path: files, $product.lnk, Apps and Features entry with its size$([ $with_path = yes ] && echo ', PATH once (REG_EXPAND_SZ), desktop shortcut, lcg_random from PATH, the window'); uninstall leaves the prefix and PATH as before"
  done
done

# PATH values of every length up to what Windows allows, with and without a
# final ';': the folder is appended whole, and the uninstall restores the
# value's type and bytes exactly. A PATH that would grow past 32767
# characters is left as it was (PATH_UNCHANGED).
new_prefix path-lengths
# a_path LENGTH TRAIL: a PATH of LENGTH characters, ending in ';' if TRAIL.
a_path() {
  local p
  p=$(printf 'C:\\Tools\\t%05d;' $(seq 1 $(($1 / 15 + 1))))
  p=${p:0:$(($1 - 1))}
  if [ "$2" = yes ]; then p="$p;"; else p="${p}x"; fi
  printf '%s' "$p"
}
for length in none 1000 1023 1024 5000 20000 32760; do
  for trail in no yes; do
    [ $length = none ] && [ $trail = yes ] && continue
    if [ $length = none ]; then
      win reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true
      before=
    else
      before=$(a_path $length $trail)
      set_user_path "$before"
    fi
    env_bytes "$work/env-before.reg"
    run_setup "$setup" /S /CurrentUser /AddToPath
    status=$ran
    if [ $length = 32760 ]; then
      [ $status = "$PATH_UNCHANGED" ] || fail "PATH of $length: the setup ended with status $status, not $PATH_UNCHANGED"
      env_bytes "$work/env-during.reg"
      cmp -s "$work/env-before.reg" "$work/env-during.reg" || fail "PATH of $length: changed by the setup"
      [ -z "$(field HKCU PathEntry)" ] || fail "PATH of $length: the entry records a PATH change"
    else
      [ $status = 0 ] || fail "PATH of $length ($trail ;): the setup ended with status $status"
      sep=';'
      [ -z "$before" ] || [ "${before: -1}" = ';' ] && sep=
      [ "$(path_of HKCU)" = "$before$sep$user_folder" ] ||
        fail "PATH of $length ($trail ;): now ends '$(path_of HKCU | tail -c 80)'"
      [ "$(path_type HKCU)" = REG_EXPAND_SZ ] || fail "PATH of $length: type $(path_type HKCU)"
    fi
    expect_status 0 "PATH of $length: the uninstaller" uninstall "$user_folder" /S /CurrentUser
    env_bytes "$work/env-after.reg"
    cmp -s "$work/env-before.reg" "$work/env-after.reg" || fail "PATH of $length ($trail ;): not restored byte for byte"
  done
done
echo "PATH: none, and 1000, 1023, 1024, 5000 and 20000 characters with and without a final ';', gained the folder whole and were restored byte for byte; 32760 characters: left as it was (status $PATH_UNCHANGED)"

# The next version of the same programs, for upgrades.
next=${version%.*}.$((${version##*.} + 1))
(cd "$package" && bash build-setup.sh "$next" "$work/next-setup.exe" "$stage") >/dev/null

# Programs left running: an upgrade or an uninstall changes nothing (IN_USE).
new_prefix in-use
expect_status 0 "in use: the first install" run_setup "$setup" /S /CurrentUser
dir=$(winepath -u "$user_folder")
ls -l --time-style=+%s "$dir" >"$work/files-before"
win "$user_folder\\lcg_app.exe" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
wid=$(wait_window "$product")
[ -n "$wid" ] || fail "in use: the window did not show"
expect_status "$IN_USE" "in use: the upgrade with the window open" run_setup "$work/next-setup.exe" /S
expect_status "$IN_USE" "in use: the uninstall with the window open" wincmd "\"$user_folder\\uninstall.exe\" /S /CurrentUser _?=$user_folder"
[ "$(field HKCU DisplayVersion)" = "$version" ] && [ "$(entries HKCU)" = 1 ] || fail "in use: the entry changed"
ls -l --time-style=+%s "$dir" >"$work/files-after"
diff "$work/files-before" "$work/files-after" || fail "in use: the installed files changed"
close_window "$wid" "$app"
# The command line, blocked on a full pipe that nobody reads.
mkfifo "$work/pipe"
exec 7<>"$work/pipe"
win "$user_folder\\lcg_random.exe" --count 100000000 >"$work/pipe" &
cli_pid=$!
pids+=($cli_pid)
sleep 3
expect_status "$IN_USE" "in use: the upgrade with lcg_random running" run_setup "$work/next-setup.exe" /S
[ "$(field HKCU DisplayVersion)" = "$version" ] || fail "in use: upgraded under a running lcg_random"
kill $cli_pid 2>/dev/null || true
wineserver -k 2>/dev/null || true
exec 7<&-
wineserver -w
wineserver -p
expect_status 0 "in use: the upgrade once closed" run_setup "$work/next-setup.exe" /S
[ "$(field HKCU DisplayVersion)" = "$next" ] || fail "in use: not upgraded once closed"
echo "programs left running: the upgrade (window or command line) and the uninstall changed nothing (status $IN_USE); once closed, the upgrade went through"
# A denied access is no running program: with a folder in lcg_random.exe's
# place (opening it to write is denied), nobody is asked to close a program;
# the install stops on that file with NSIS's own 2 and leaves a registered
# copy, which the next run mends.
rm "$dir/lcg_random.exe"
mkdir "$dir/lcg_random.exe"
expect_status 2 "in use: a folder in lcg_random.exe's place" run_setup "$work/next-setup.exe" /S
[ "$(entries HKCU)" = 1 ] || fail "in use: no entry left after the half-way stop"
rmdir "$dir/lcg_random.exe"
expect_status 0 "in use: the run after the half-way stop" run_setup "$work/next-setup.exe" /S
cmp -s "$dir/lcg_random.exe" "$stage/lcg_random.exe" || fail "in use: the next run did not mend lcg_random.exe"
echo "a denied access (a folder in a program's place) is not taken for a running program: NSIS's own 2, and the next run mended the copy"

# The folder: never one holding another program's files, never another
# folder for an upgrade; an all-users folder outside Program Files.
new_prefix folder
mkdir -p "$WINEPREFIX/drive_c/Shared"
echo "another program's uninstaller" >"$WINEPREFIX/drive_c/Shared/uninstall.exe"
expect_status "$REFUSED_FOLDER" "a folder of another program" run_setup "$setup" /S /CurrentUser '/D=C:\Shared'
[ "$(cat "$WINEPREFIX/drive_c/Shared/uninstall.exe")" = "another program's uninstaller" ] || fail "the other program's file changed"
[ "$(entries HKCU)" = 0 ] || fail "installed into a folder of another program"
# A copy without an entry (an install that stopped, or the portable zip's
# folder) is this program's: the setup takes it over, the user's own file stays.
mkdir -p "$WINEPREFIX/drive_c/Tools/LCG Random"
cp "$stage/lcg_app.exe" "$WINEPREFIX/drive_c/Tools/LCG Random/"
echo "the user's note" >"$WINEPREFIX/drive_c/Tools/LCG Random/notes.txt"
expect_status 0 "/D= with a space, over a copy without an entry" run_setup "$setup" /S /CurrentUser '/D=C:\Tools\LCG Random'
check_install HKCU 'C:\Tools\LCG Random'
[ "$(cat "$WINEPREFIX/drive_c/Tools/LCG Random/notes.txt")" = "the user's note" ] || fail "the user's file in the folder changed"
expect_status "$REFUSED_FOLDER" "an upgrade into another folder" run_setup "$work/next-setup.exe" /S '/D=C:\Other'
[ "$(field HKCU DisplayVersion)" = "$version" ] && [ ! -e "$WINEPREFIX/drive_c/Other" ] || fail "upgraded into another folder"
expect_status 0 "the upgrade in place" run_setup "$work/next-setup.exe" /S
[ "$(field HKCU InstallLocation)" = 'C:\Tools\LCG Random' ] || fail "the upgrade moved to $(field HKCU InstallLocation)"
echo "folder: another program's refused (status $REFUSED_FOLDER, its file kept); /D= with a space over a copy without an entry (the user's file kept); an upgrade keeps the folder (status $REFUSED_FOLDER for another)"

# All users: never a folder holding files that are someone's own (the zip's
# copy as a user unpacked it), never through a link, and Program Files
# known by its canonical path, not by a prefix of the name.
new_prefix folder-all-users
mkdir -p "$WINEPREFIX/drive_c/LCG"
cp "$stage"/* "$WINEPREFIX/drive_c/LCG/"
expect_status "$REFUSED_FOLDER" "all users over the zip's copy" run_setup "$setup" /S /AllUsers '/D=C:\LCG'
[ "$(entries HKLM)" = 0 ] || fail "all users: installed over the zip's copy"
for f in "$stage"/*; do
  cmp -s "$f" "$WINEPREFIX/drive_c/LCG/${f##*/}" || fail "all users: the zip's ${f##*/} changed"
done
# A link on the way (a junction on Windows; here a Unix link, which Wine
# resolves as Windows does a junction).
mkdir -p "$WINEPREFIX/drive_c/users/Public/Target" "$WINEPREFIX/drive_c/Apps"
ln -s "$WINEPREFIX/drive_c/users/Public/Target" "$WINEPREFIX/drive_c/Apps/Link"
expect_status "$RIGHTS_FAILED" "all users through a link" run_setup "$setup" /S /AllUsers '/D=C:\Apps\Link\LCG Random'
[ -z "$(ls -A "$WINEPREFIX/drive_c/users/Public/Target")" ] && [ "$(entries HKLM)" = 0 ] || fail "all users: installed through a link"
expect_status 0 "all users outside Program Files" run_setup "$setup" /S /AllUsers /AddToPath '/D=C:\Apps\LCG Random'
check_install HKLM 'C:\Apps\LCG Random'
# The uninstaller in the other mode refuses and removes nothing; without a
# mode it takes the entry's.
expect_status "$WRONG_MODE" "the all-users uninstaller with /CurrentUser" uninstall 'C:\Apps\LCG Random' /S /CurrentUser
check_install HKLM 'C:\Apps\LCG Random'
machine_path=$(path_of HKLM)
expect_status 0 "the all-users uninstaller without a mode" uninstall 'C:\Apps\LCG Random' /S
[ "$(entries HKLM)" = 0 ] && [ "$(count_in "$(path_of HKLM)" 'C:\Apps\LCG Random')" = 0 ] ||
  fail "all users: the uninstall without a mode left the entry or the PATH entry ($machine_path)"
# The rights that the plug-in gives an all-users folder, seen as it sets
# them (Wine keeps no file ACLs: it maps a DACL to Unix mode bits and reads
# back its own; setup_rights watches the plug-in's calls instead): a folder
# holding a user's files, one in a folder of its own, and a folder named
# through Program Files but outside it.
tree=$WINEPREFIX/drive_c/Apps/Tree
mkdir -p "$tree/sub"
cp "$stage/lcg_app.exe" "$tree/"
echo "a user's note" >"$tree/sub/notes.txt"
win "$rights" own 'C:\Apps\Tree\lcg_app.exe' >>"$work/wine.log"
plugin=$(winepath -w "$package/plugins/lcgsetup.dll")
for folder in 'C:\Apps\Tree' 'C:\Program Files\..\users\Public\LCG Random'; do
  out=$(win "$rights" secure "$plugin" "$folder" 'C:\Program Files' | tr -d '\r') || { echo "$out"; fail "rights: $folder"; }
  grep -q '^secured .*notes.txt$' <<<"$out" || [ "$folder" != 'C:\Apps\Tree' ] || fail "rights: the user's note was not seen: $out"
done
echo "all users: the zip's copy refused (status $REFUSED_FOLDER, its files kept), a link on the way refused (status $RIGHTS_FAILED, nothing written); C:\\Apps\\LCG Random installed; its uninstaller refused /CurrentUser (status $WRONG_MODE, nothing removed) and without a mode removed the all-users copy with its entry and PATH entry; the plug-in gave every file and folder of a tree holding a user's files, and of C:\\Program Files\\..\\users\\Public\\LCG Random, the all-users owner and DACL"

# The wizard's all-users choice from a per-user start runs the setup again
# elevated: the first process waits for it and ends with its status, and the
# mode switches it was started with are not passed on. Wine's IsUserAnAdmin
# always says yes, so the wizard never takes that way here: a setup built on
# the same elevate.nsh stands in (Wine starts a "runas" program without a
# prompt). Its elevated copy ends with 42 when given /AllUsers and the other
# options but no /CurrentUser.
cat >"$work/elevate.nsi" <<'NSI'
Unicode true
RequestExecutionLevel user
OutFile "${OUTFILE}"
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include "${PACKAGE}/elevate.nsh"
!insertmacro RUN_ELEVATED ""
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/Elevated" $1
  ${IfNot} ${Errors}
    StrCpy $2 42
    ${GetOptions} $0 "/CurrentUser" $1
    ${IfNot} ${Errors}
      StrCpy $2 43
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/AllUsers" $1
    ${IfThen} ${Errors} ${|} StrCpy $2 44 ${|}
    SetErrorLevel $2
    Quit
  ${EndIf}
  !insertmacro ALL_USERS_OPTIONS $1 "$0 /Elevated"
  Push $1
  Call RunElevated
  Pop $0
  ${IfThen} $0 == "" ${|} StrCpy $0 99 ${|}
  SetErrorLevel $0
  Quit
FunctionEnd
Section
SectionEnd
NSI
makensis -V2 "-XTarget amd64-unicode" -DOUTFILE="$work/elevate.exe" -DPACKAGE="$package" "$work/elevate.nsi" >/dev/null
expect_status 42 "the setup started again elevated" run_setup "$work/elevate.exe" /CurrentUser /AddToPath
echo "elevation: the first process waited for the elevated one and ended with its status (42), which had /AllUsers and not /CurrentUser"

# Windows 8.1: refused by the setup (OLD_WINDOWS) and by the MSI.
new_prefix win81
win winecfg /v win81
expect_status "$OLD_WINDOWS" "Windows 8.1" run_setup "$setup" /S /CurrentUser
[ "$(entries HKCU)" = 0 ] || fail "installed on Windows 8.1"
status=0
win msiexec /i "$(winepath -w "$msi")" /qn >/dev/null || status=$?
[ $status -ne 0 ] && [ ! -e "$WINEPREFIX/drive_c/Program Files/LCG Random" ] || fail "the MSI installed on Windows 8.1"
echo "Windows 8.1: the setup refused (status $OLD_WINDOWS), the MSI refused (status $status)"

# Upgrade and downgrade.
new_prefix upgrade
expect_status 0 "upgrade: first install" run_setup "$setup" /S /CurrentUser /AddToPath
expect_status 0 "upgrade: the next version's setup" run_setup "$work/next-setup.exe" /S
[ "$(entries HKCU)" = 1 ] && [ "$(field HKCU DisplayVersion)" = "$next" ] || fail "upgrade: entries $(entries HKCU), version $(field HKCU DisplayVersion)"
[ "$(count_in "$(path_of HKCU)" "$user_folder")" = 1 ] || fail "upgrade: PATH is '$(path_of HKCU)'"
expect_status "$REFUSED_COPY" "downgrade" run_setup "$setup" /S
[ "$(field HKCU DisplayVersion)" = "$next" ] || fail "downgrade: version now $(field HKCU DisplayVersion)"
echo "upgrade: $version replaced by $next in place (one entry, PATH once); $version over $next refused (status $REFUSED_COPY)"
# The PATH record as a user may rewrite it (the per-user entry is the
# user's): a PathCreated that is no DWORD of 1 deletes nothing, a
# PathAppended that is no string is not used; PATH still loses its entry.
win reg add "HKCU\\$uninstall_key" /v PathCreated /t REG_SZ /d 10000000 /f >/dev/null
win reg add "HKCU\\$uninstall_key" /v PathAppended /t REG_DWORD /d 7 /f >/dev/null
expect_status 0 "uninstall with a rewritten PATH record" uninstall "$user_folder" /S
[ "$(count_in "$(path_of HKCU)" "$user_folder")" = 0 ] || fail "rewritten record: PATH is '$(path_of HKCU)'"
echo "a rewritten PATH record (PathCreated REG_SZ 10000000, PathAppended a DWORD): the uninstall took the PATH entry out, nothing else"

# An upgrade from a version whose shortcuts and entry had the former name
# (1.0.0's): the shortcuts of the new name replace them, in one entry.
former=$(product_value PRODUCT_FORMER_NAME)
cp -a "$package" "$work/former-package"
sed -i "s/^PRODUCT_NAME=.*/PRODUCT_NAME=$former/" "$work/former-package/product.env"
(cd "$work/former-package" && bash build-setup.sh "$version" "$work/former-setup.exe" "$stage") >/dev/null
new_prefix former-name
expect_status 0 "former name: first install" run_setup "$work/former-setup.exe" /S /CurrentUser /DesktopShortcut
[ -f "$(start_menu HKCU)/$former.lnk" ] && [ -f "$(desktop HKCU)/$former.lnk" ] || fail "former name: the old setup made no $former.lnk"
expect_status 0 "former name: the upgrade" run_setup "$work/next-setup.exe" /S
for place in "$(start_menu HKCU)" "$(desktop HKCU)"; do
  [ ! -e "$place/$former.lnk" ] || fail "former name: $former.lnk is left in $place"
  [ -f "$place/$product.lnk" ] || fail "former name: no $product.lnk in $place"
done
olds=$(reg_text "HKCU\\${uninstall_key%\\*}" | grep -c "^\"DisplayName\"=\"$former\"\$" || true)
[ "$olds" = 0 ] && [ "$(entries HKCU)" = 1 ] || fail "former name: $olds entries named $former, $(entries HKCU) named $product"
echo "upgrade from the former name $former: its Start menu and desktop shortcuts replaced by $product.lnk, one entry named $product"

# The MSI and the setup refuse each other's copy.
new_prefix msi-first
msi_log=$work/msi-install.log
status=0
win msiexec /i "$(winepath -w "$msi")" /qn '/l*v' "$(winepath -w "$msi_log")" >/dev/null || status=$?
if [ $status -ne 0 ]; then
  # Windows Installer's own account of it, then Wine's.
  [ -f "$msi_log" ] && tr -d '\0\r' <"$msi_log" | tail -n 25
  tail -n 10 "$work/wine.log"
  fail "MSI install: msiexec ended with status $status"
fi
expect_status "$REFUSED_COPY" "the setup beside the MSI's copy" run_setup "$setup" /S /CurrentUser
[ "$(entries HKCU)" = 0 ] || fail "the setup installed beside the MSI's copy"
new_prefix setup-first
expect_status 0 "setup install" run_setup "$setup" /S /CurrentUser
status=0
win msiexec /i "$(winepath -w "$msi")" /qn >/dev/null || status=$?
[ $status -ne 0 ] || fail "the MSI installed beside the setup's copy"
echo "the setup refuses to install beside the MSI's copy (status $REFUSED_COPY), and the MSI beside the setup's"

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
app=$(wait_window "$product")
[ -n "$app" ] || fail "the wizard's finish page did not start the window"
# Its other box, the README and the notices, is left unticked: neither is
# handed to the shell (Wine's explorer.exe, started for each, in this prefix).
sleep 3
for pid in $(pgrep -f 'explorer\.exe .*(README|THIRD-PARTY-NOTICES)\.txt' || true); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
    fail "the finish page opened the README or the notices unasked: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
done
check_install HKCU "$user_folder"
echo "wizard: welcome, install mode, components, folder, progress and finish pages; the window started from the finish page, the README and notices not opened"
