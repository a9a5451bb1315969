# Sourced by the tests that drive a real window on an X display.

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
