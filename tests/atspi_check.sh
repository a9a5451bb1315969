#!/usr/bin/env bash
# The window as a screen reader on Linux reads it: the real program under
# Xvfb with a window manager, in a D-Bus session of its own with the
# accessibility bus, read with pyatspi (atspi_check.py). Everything it writes
# (the buses' sockets, any settings) stays in a temporary folder.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
app=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
  XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  . "$3"
  openbox >/dev/null 2>&1 & wm=$!
  wait_for_wm || { kill "$wm"; exit 1; }
  /usr/bin/python3 "$1" "$2"; status=$?  # the system Python, where python3-pyatspi is
  kill "$wm" 2>/dev/null || true
  exit $status
' _ "$here/atspi_check.py" "$app" "$here/x_windows.sh"
