#!/usr/bin/env bash
# Run by debian_install.sh inside a clean root of a Debian release, where
# nothing of the build is: installs the package as a user does, checks what
# the user gets, then removes it.
#   debian_installed.sh DEB [SCREENSHOT.png]
# Copied alone into Debian roots, where scripts/on-error.sh is not: a failing
# command still names itself, its status and its line.
set -eEu
trap 'echo "error: \"$BASH_COMMAND\" failed with status $? at line $LINENO of $0" >&2' ERR
deb=$1 shot=${2:-}
fail() { echo "FAIL: $*"; exit 1; }
# say TEXT: a line of the test's own, told apart from apt's in the transcript.
say() { echo "test: $*"; }
# The user's transcript: apt resolves the package's dependencies in the
# suite's archive and takes its recommended fonts.
say "== apt-get install $deb"
apt-get update -q
apt-get install -y "$deb"
dpkg-query -W -f='${Status}\n' fonts-noto-cjk | grep -q 'ok installed' || fail "fonts-noto-cjk (recommended) not installed"
say "== installed:"
dpkg-query -W lcg-random

out=$(lcg_random --seed 12345 --count 3)
[ "$out" = $'77508559\n79605332\n92230280' ] || fail "lcg_random printed: $out"
say "lcg_random --seed 12345 --count 3: the known numbers"

# What a desktop has beside the package, to try it there: a display, a window
# manager, a session bus, the manual reader, completion, a Chinese locale.
say "== the test's own tools"
tools=(xvfb xauth xdotool openbox dbus-daemon man-db bash-completion locales fontconfig)
[ -z "$shot" ] || tools+=(netpbm)
apt-get install -y -q --no-install-recommends "${tools[@]}" >/dev/null
echo 'zh_CN.UTF-8 UTF-8' >/etc/locale.gen
locale-gen >/dev/null

# The window, under Xvfb with its own session bus, drawn in a Chinese font.
font=$(LANG=zh_CN.UTF-8 fc-match 'sans-serif:lang=zh-cn' family)
[[ $font == *CJK* ]] || fail "no Chinese font for the window: fc-match gives $font"
say "Chinese text is drawn in: $font"
# The root shares the host's network namespace, and with it the X servers'
# abstract sockets: Xvfb takes a display that no server of the host holds
# (-displayfd), never a fixed number that one may already answer on.
# -noreset: the server does not reset when its last client (the readiness
# probe below) closes, which would refuse openbox's connection meanwhile.
fb=$(mktemp -d)
Xvfb -noreset -displayfd 3 -screen 0 1024x768x24 -fbdir "$fb" -nolisten tcp 3>"$fb/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$fb/display" ] && break; sleep 0.1; done
[ -s "$fb/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$fb/display")
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
openbox >/dev/null 2>&1 &
wm=$!
# The window is started only once openbox manages the screen (it then sets
# _NET_CURRENT_DESKTOP, which get_desktop reads): a window mapped while
# openbox is still starting can stay unmapped, named but never visible, until
# some later client's window makes openbox look again.
for _ in $(seq 100); do xdotool get_desktop >/dev/null 2>&1 && break; sleep 0.1; done
xdotool get_desktop >/dev/null 2>&1 || fail "openbox did not take the screen"
# Should a start still miss the minute, the window is given a second start
# before the test fails, and says what it printed and what windows there were.
wid=
for try in 1 2; do
  LANG=zh_CN.UTF-8 dbus-run-session -- lcg_app >/tmp/lcg_app.log 2>&1 &
  app=$!
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^线性同余随机数生成器 LCG$' | head -n 1) || true
  [ -z "$wid" ] || break
  say "start $try: no window within 60 s; lcg_app printed:"
  sed 's/^/  /' /tmp/lcg_app.log
  for w in $(xdotool search --name . 2>/dev/null); do echo "  window $w: $(xdotool getwindowname "$w" 2>&1)"; done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
done
[ -n "$wid" ] || fail "the window did not appear"
sleep 1
# 生成: the first batch drawn.
xdotool mousemove --window "$wid" 60 110 click 1
sleep 2
kill -0 "$app" 2>/dev/null || { cat /tmp/lcg_app.log; fail "lcg_app ended by itself"; }
if [ -n "$shot" ]; then
  xwdtopnm "$fb/Xvfb_screen0" 2>/dev/null | pnmtopng >"$shot"
  say "screenshot: $shot"
fi
kill "$app" "$wm" 2>/dev/null || true
wait "$app" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
say "the window opened under Xvfb and drew a batch"

say "== LANG=zh_CN.UTF-8 man lcg_random"
page=$(LANG=zh_CN.UTF-8 MANWIDTH=80 man lcg_random 2>&1)
head -n 6 <<<"$page" | sed "s/^/test:   /"
grep -q '名称' <<<"$page" && grep -q '从一个固定的生成器输出一批伪随机整数' <<<"$page" || fail "man shows no Chinese page"

say "== bash completion, as an interactive shell loads it"
got=$(bash --norc --noprofile -c '
  . /usr/share/bash-completion/bash_completion
  if declare -F _comp_load >/dev/null; then _comp_load lcg_random; else _completion_loader lcg_random; fi
  registered=$(complete -p lcg_random) || exit 3
  function=${registered#*-F }; function=${function%% *}
  COMP_WORDS=(lcg_random --cou); COMP_CWORD=1; COMP_LINE="lcg_random --cou"; COMP_POINT=${#COMP_LINE}
  "$function" lcg_random --cou lcg_random
  printf "%s\n" "${COMPREPLY[@]}"') || fail "no completion for lcg_random"
[ "$got" = --count ] || fail "lcg_random --cou + Tab gave: $got"
say "lcg_random --cou + Tab: $got"

say "== apt-get remove lcg-random"
files=$(dpkg -L lcg-random)
apt-get remove -y lcg-random
status=$(dpkg-query -W -f='${Status}' lcg-random 2>/dev/null || true)
[ -z "$status" ] || [[ $status == *not-installed* ]] || fail "after remove, dpkg says: $status"
left=
for f in $files; do
  # The folders that other packages share stay (dpkg removes ours when empty).
  if [ -e "$f" ] && ! [ -d "$f" ]; then left+=" $f"; fi
  if [ -d "$f" ] && [[ $f == */lcg-random ]]; then left+=" $f"; fi
done
[ -z "$left" ] || fail "left after remove:$left"
say "nothing of the package is left"
