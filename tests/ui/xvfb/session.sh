#!/bin/sh
# Starts an Xvfb server of its own, starts the editor on a song on it, waits for its window, takes
# a screenshot of the screen, closes the window as a window manager would and exits with the
# editor's exit code.
# Usage: session.sh DUZIDU WMCLOSE SONG OUTDIR
duzidu=$1 wmclose=$2 song=$3 out=$4
# Not xvfb-run: it waits for the server's ready signal with `wait`, and a signal that arrives
# before the wait starts (a loaded machine) leaves it waiting for the server to end. -displayfd
# writes the display number once the server accepts clients. A display number of the session's
# own: a server still ending on a number just freed removes the socket of the next one there.
display=$((100 + $$ % 800))
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" \
  2>"$out/xvfb.log" &
xvfb=$!
# The server is gone before the session ends, so the next session cannot meet it ending.
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb"' EXIT
trap 'exit 143' TERM INT HUP
for _ in $(seq 1200); do
  [ -s "$out/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$out/display" ]; then
  echo "Xvfb did not start" >&2
  exit 91
fi
DISPLAY=:$(cat "$out/display")
export DISPLAY
"$duzidu" "$song" >"$out/stdout" 2>"$out/stderr" &
pid=$!
id=
for _ in $(seq 600); do
  id=$(xwininfo -root -tree | grep -F "\"VU DUVE Duzidu - $song\"" | awk '{print $1}' | head -n 1)
  [ -n "$id" ] && break
  sleep 0.05
done
if [ -z "$id" ]; then
  echo "no window of the editor appeared" >&2
  kill "$pid"
  exit 90
fi
xwininfo -id "$id" | grep 'xwininfo:' >"$out/window"
# The first paint may take a while on a busy machine: shoot until the screen is not one colour.
for _ in $(seq 60); do
  sleep 0.25
  import -window root "$out/screen.png"
  spread=$(convert "$out/screen.png" -format '%[fx:standard_deviation]' info:)
  [ "$spread" != 0 ] && break
done
# Close as a window manager would. A close that goes unanswered is asked again, as a user would
# click again, and said.
for attempt in 1 2 3; do
  "$wmclose" "$id"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
  echo "close request $attempt went unanswered" >>"$out/closes"
done
wait "$pid"
