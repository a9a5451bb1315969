#!/usr/bin/env bash
# Starts the real window under Xvfb, presses 生成, opens Qt's own save dialog
# (Ctrl+S) and closes it, checks that the dialog recorded nothing in the
# user's settings (the home folder here is one of the test's own), then closes
# the window. The window runs with a session bus of its own, as on a desktop:
# with none, libdbus would start one itself (dbus-launch, where dbus-x11 is
# installed) and write its address into the home folder.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  work=$2
  . "$3"
  # A window manager, so that windows take the keyboard as on a desktop.
  openbox >/dev/null 2>&1 & wm=$!
  wait_for_wm || { kill "$wm"; exit 1; }
  "$1" & pid=$!
  fail() { echo "FAIL: $*"; kill "$pid" "$wm" 2>/dev/null; exit 1; }
  wid=$(timeout 60 xdotool search --sync --name "^线性同余随机数生成器 LCG\$" | head -n 1)
  [ -n "$wid" ] || fail "the window did not appear"
  sleep 0.5
  xdotool mousemove --window "$wid" 60 110 click 1
  sleep 0.5
  kill -0 "$pid" || fail "the window program ended by itself"
  xdotool windowactivate --sync "$wid" key ctrl+s
  dialog=$(other_window "$wid" --pid "$pid")
  [ -n "$dialog" ] || fail "no save dialog after Ctrl+S"
  # Cancelled: the Qt file dialog writes its settings when it closes, saved or
  # not, and there is no typing for a busy machine to lose.
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  sleep 1
  xdotool key Escape
  closed=
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$wid")" ] && closed=1 && break
    sleep 0.2
  done
  [ -n "$closed" ] || fail "the save dialog did not close on Escape"
  sleep 0.5
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$wm" 2>/dev/null || true
  echo "window opened, drew, showed the save dialog and closed"
' _ "$app" "$work" "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
left=$(cd "$work/home" && find . -path ./.cache -prune -o -type f -print)
[ -z "$left" ] || { echo "FAIL: the window left files in the home folder: $left"; exit 1; }
echo "the home folder's settings are as they were"
