#!/usr/bin/env bash
# Starts the real window under Xvfb, presses 生成, saves the results through
# Qt's own save dialog (Ctrl+S, a path typed in full, Return), checks the file
# and that the dialog recorded nothing in the user's settings (the home folder
# here is one of the test's own), then closes the window.
set -eu
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/out"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  work=$2
  . "$3"
  # A window manager, so that windows take the keyboard as on a desktop.
  openbox >/dev/null 2>&1 & wm=$!
  "$1" & pid=$!
  fail() { echo "FAIL: $*"; kill "$pid" "$wm" 2>/dev/null; exit 1; }
  wid=$(timeout 30 xdotool search --sync --name "^线性同余随机数生成器 LCG\$" | head -n 1)
  [ -n "$wid" ] || fail "the window did not appear"
  sleep 0.5
  xdotool mousemove --window "$wid" 60 110 click 1
  sleep 0.5
  kill -0 "$pid" || fail "the window program ended by itself"
  xdotool windowactivate --sync "$wid" key ctrl+s
  dialog=$(other_window "$wid" --pid "$pid")
  [ -n "$dialog" ] || fail "no save dialog after Ctrl+S"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  sleep 1
  # The file name box has the focus, the suggested name selected.
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/out/saved.txt"
  xdotool key Return
  saved=$(timeout 60 xdotool search --sync --onlyvisible --name "^已保存\$" | head -n 1)
  [ -n "$saved" ] || fail "no 已保存 dialog"
  xdotool key Return
  sleep 0.5
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$wm" 2>/dev/null || true
  echo "window opened, drew, saved and closed"
' _ "$app" "$work" "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
[ "$(wc -l <"$work/out/saved.txt")" = 100 ] || { echo "FAIL: the saved file has $(wc -l <"$work/out/saved.txt") lines"; exit 1; }
left=$(cd "$work/home" && find . -path ./.cache -prune -o -type f -print)
[ -z "$left" ] || { echo "FAIL: the window left files in the home folder: $left"; exit 1; }
echo "saved 100 lines; the home folder's settings are as they were"
