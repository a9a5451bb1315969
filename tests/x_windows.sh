# Sourced by the tests that drive a real window on an X display.

# wait_for_wm: returns once the window manager manages the screen (openbox
# then sets _NET_CURRENT_DESKTOP), within 10 seconds; fails, saying so,
# otherwise. A window mapped while openbox is still starting can stay
# unmapped, named but never visible.
wait_for_wm() {
  for _ in $(seq 100); do
    xdotool get_desktop >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the window manager did not take the screen within 10 s" >&2
  return 1
}

# other_window WID SEARCH...: the id of a visible window that xdotool finds
# with "search --onlyvisible SEARCH..." other than WID (a dialog of the same
# program), within 20 seconds; nothing when none shows.
other_window() {
  local main=$1 w found=
  shift
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible "$@" 2>/dev/null || true); do
      [ "$w" != "$main" ] && found=$w
    done
    [ -n "$found" ] && break
    sleep 0.2
  done
  echo "$found"
}
