#!/usr/bin/env bash
# Starts the real window under Xvfb, presses 生成, checks it is still running, closes it.
set -eu
app=$1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" & pid=$!
  wid=$(timeout 30 xdotool search --sync --name "线性同余随机数生成器 LCG" | head -n 1)
  if [ -z "$wid" ]; then echo "the window did not appear"; kill "$pid"; exit 1; fi
  sleep 0.5
  xdotool mousemove --window "$wid" 60 110 click 1
  sleep 0.5
  if ! kill -0 "$pid"; then echo "the window program ended by itself"; exit 1; fi
  kill -TERM "$pid"
  wait "$pid" || true
  echo "window opened and closed"
' _ "$app"
