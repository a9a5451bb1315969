# Sourced by the tests that drive Windows programs under Wine on an X display:
# a work folder, clean-up, fail, a display of their own with a window manager,
# and waiting for windows by title.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/on-error.sh"
export WINEDEBUG=-all
# Wine's menu builder would put the programs' shortcuts into the host's menus.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
. "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
. "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
work=$(mktemp -d)
# What X, Mesa, openbox and Wine keep for a user (caches, menus, settings)
# goes into the test's own folder, never the home folder.
export XDG_CACHE_HOME=$work/xdg/cache XDG_CONFIG_HOME=$work/xdg/config XDG_DATA_HOME=$work/xdg/data
pids=()
. "$(dirname "${BASH_SOURCE[0]}")/../packaging/product.sh"
# product_value KEY: that line's value in the packed product.env ($dist is
# where scripts/pack-windows left package/).
product_value() { product_field "$1" "$dist/package/product.env"; }
cleanup() {
  wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# fail MESSAGE: ends the test, from a subshell too ($(...), a pipeline),
# whose own exit would end only itself: the test's shell is told to end.
trap 'exit 1' TERM
fail() {
  {
    echo "FAIL: $*"
    [ -s "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log"
    # What Wine said last (a status no program of ours gives is Wine's).
    [ -s "$work/wine.log" ] && tail -n 20 "$work/wine.log" | sed 's/^/  wine: /'
  } >&2
  [ "$BASHPID" = "$$" ] || kill -TERM "$$"
  exit 1
}

# start_display WxH: Xvfb on a free display, openbox on it; sets DISPLAY.
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$work/display")
  openbox >/dev/null 2>&1 &
  pids+=($!)
  wait_for_wm || fail "openbox did not take the screen"
}

# wait_window NAME: the id of a visible window whose title is NAME, within a
# minute. (A search fails when a window goes away while it looks: try again.)
wait_window() {
  local w
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
}

# wait_gone NAME: no such window any more (two searches agree: a search that
# fails says nothing either).
wait_gone() {
  local empty=0
  for _ in $(seq 100); do
    if [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; then
      empty=$((empty + 1))
      [ "$empty" -ge 2 ] && return 0
    else
      empty=0
    fi
    sleep 0.1
  done
  fail "the window '$1' did not close"
}

# close_window WID PID: Alt+F4 as a user presses it, until the program has
# ended (a window that has only just shown may miss the first keys), then its
# exit status must be 0. Fails after three tries rather than wait for ever.
close_window() {
  local try
  for try in 1 2 3; do
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    sleep 1
    xdotool key alt+F4
    for _ in $(seq 50); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$2" 2>/dev/null || break
  done
  kill -0 "$2" 2>/dev/null && fail "the program still runs after Alt+F4"
  wait "$2" || fail "the program ended with status $?"
}

# reg_text KEY: KEY of WINEPREFIX exported as UTF-8 text; nothing when there
# is no such key; a registry that cannot be read fails the test (reg_read).
reg_text() {
  local status=0
  reg_read "$WINEPREFIX" "$1" || status=$?
  [ $status -le 1 ] || fail "cannot read the registry key $1"
}

# prefix_files: the files of the prefix in WINEPREFIX, but Wine's temporary
# folders, Windows Installer's cache folder and the per-user programs folder
# (known folders of Windows, made on first use and kept once made).
prefix_files() {
  (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort |
     grep -v -e '^./windows/temp' -e '^./users/[^/]*/Temp' -e '^./windows/Installer$' \
             -e '^./users/[^/]*/AppData/Local/Programs$')
}
