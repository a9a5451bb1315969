#!/usr/bin/env bash
# The real Windows window under Wine on an X display with a window manager,
# driven as a user would: it shows with its title; Return in the count entry
# draws the default batch; 复制结果 puts its numbered lines on the clipboard;
# Ctrl+S saves them through the system's save dialog as UTF-8 with CR LF line
# ends. The reference is the Linux command-line program's output for the
# window's default run. Then the window's layout tests run on the Windows
# platform at 100%, 150% and 200% scaling (96, 144 and 192 DPI), with the
# window's dialogs (LCG_SCREENSHOT_DIR, a Windows path, keeps their pictures).
#   wine_window.sh LCG_APP_EXE LINUX_LCG_RANDOM WINDOW_TEST_EXE
# With LCG_WINE_SCREENSHOT=FILE.png (and ImageMagick's import), a picture of
# the window after the run is kept.
set -euo pipefail
app=$1 cli=$2 window_test=$3
. "$(dirname "${BASH_SOURCE[0]}")/wine_display.sh"

"$cli" --seed 985965 --min 100000 --max 999999 --count 100 --unique --numbered >"$work/expected"

start_display 1280x1024

# A Wine server that has shown no window without a display (later windows
# of such a server stay invisible); its output must not reach CTest's pipe.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
}
set_dpi 96

wine "$app" </dev/null >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
title='线性同余随机数生成器 LCG'
wid=$(wait_window "$title")
[ -n "$wid" ] || fail "no window titled '$title'"
echo "the window shows: '$(xdotool getwindowname "$wid")'"
xdotool windowactivate --sync "$wid"
sleep 1

# The count entry has the focus: Return draws the default batch.
xdotool key Return
sleep 1
[ -n "${LCG_WINE_SCREENSHOT:-}" ] && command -v import >/dev/null && import -window "$wid" "$LCG_WINE_SCREENSHOT"

# 复制结果 is the sixth stop after the count entry (seed, bounds, check box, 生成).
xdotool key Tab Tab Tab Tab Tab Tab space
[ -n "$(wait_window '已复制')" ] || fail "no 已复制 dialog after 复制结果"
timeout 10 xclip -o -selection clipboard -t UTF8_STRING >"$work/clipboard" || fail "nothing on the clipboard"
xdotool key Return
wait_gone '已复制'
# Line ends aside: the clipboard has CR LF between lines and none after the last.
if ! diff <(tr -d '\r' <"$work/clipboard"; echo) "$work/expected" >"$work/diff"; then
  head -n 5 "$work/diff"
  fail "the clipboard differs from the command line's output"
fi
echo "clipboard: the $(wc -l <"$work/expected") numbered lines of the command line"

# Qt's settings as they are before the save: the dialog must add nothing.
qt_settings() { reg_text 'HKCU\Software\QtProject'; }
qt_settings >"$work/qt-before"

# Ctrl+S, the system's save dialog, a name typed in full, Return.
xdotool windowactivate --sync "$wid"
xdotool key ctrl+s
# The dialog has no title of its own: it is the program's other window.
dialog=$(other_window "$wid" --class '^lcg_app\.exe$')
[ -n "$dialog" ] || fail "no save dialog after Ctrl+S"
echo "save dialog shown: '$(xdotool getwindowname "$dialog")'"
sleep 1
[ -n "${LCG_WINE_SCREENSHOT:-}" ] && command -v import >/dev/null && import -window root "${LCG_WINE_SCREENSHOT%.png}-save.png"
target=$(winepath -w "$work/saved.txt")
xdotool key Home shift+End  # the suggested name, selected (the edit box knows no Ctrl+A)
xdotool type --delay 30 "$target"
xdotool key Return
[ -n "$(wait_window '已保存')" ] || fail "no 已保存 dialog after saving to $target"
xdotool key Return
wait_gone '已保存'
[ -f "$work/saved.txt" ] || fail "no file saved"
# Closed as a user closes it: the program ends by itself.
close_window "$wid" "$app_pid"
if ! cmp -s <(sed 's/$/\r/' "$work/expected") "$work/saved.txt"; then
  od -c "$work/saved.txt" | head -n 5
  fail "the saved file differs from the command line's output with CR LF line ends"
fi
echo "saved: $(wc -c <"$work/saved.txt") bytes, UTF-8 with CR LF, as the command line's lines"
qt_settings >"$work/qt-after"
diff "$work/qt-before" "$work/qt-after" || fail "the save dialog wrote Qt's settings into the registry"
echo "the registry's HKCU\Software\QtProject is as before the save"
# The layout at the Windows platform's scalings, in its own fonts.
for dpi in 96 144 192; do
  set_dpi "$dpi"
  # A crash fails it whatever status Wine gives (the first crash after the
  # server starts can end with 0).
  if ! wine "$window_test" -platform windows --gtest_filter='window_font_test.*:window_platform_test.*:window_layout_test.*' </dev/null >"$work/layout.log" 2>&1 ||
     grep -q 'wine: Unhandled' "$work/layout.log"; then
    cat "$work/layout.log"
    set_dpi 96
    fail "layout at $dpi DPI"
  fi
  ratio=$(awk -v d="$dpi" 'BEGIN { printf "%.2f", d / 96 }')
  if tr -d "\r" <"$work/layout.log" | grep "device pixel ratio" | grep -qv "ratio $ratio\$"; then
    grep 'device pixel ratio' "$work/layout.log"
    set_dpi 96
    fail "at $dpi DPI the window is not scaled by $ratio"
  fi
  echo "layout at $dpi DPI (scaled by $ratio): $(grep -c '^\[       OK' "$work/layout.log") tests passed"
done
set_dpi 96
grep -q 'OK \] window_platform_test.windows_draws_in_its_own_style' "$work/layout.log" ||
  fail "the native style was not checked"
echo "the windows platform's style: windowsvista"
for exe in "$app" "$(dirname "$window_test")/../lcg_random/lcg_random.exe"; do
  grep -q 'longPathAware' "$exe" || fail "$(basename "$exe") carries no application manifest"
done
echo "both programs carry their application manifest"
echo "window driven under Wine: all checks passed"
