#!/bin/sh
# Runs inside xvfb-run: starts the editor on a song, waits for its window, takes a screenshot of
# the screen, closes the window as a window manager would and exits with the editor's exit code.
# Usage: session.sh DUZIDU WMCLOSE SONG OUTDIR
duzidu=$1 wmclose=$2 song=$3 out=$4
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
# Close as a window manager would. On a loaded machine a close has been seen to go unanswered
# once; ask again, as a user would click again, and say so.
for attempt in 1 2 3; do
  "$wmclose" "$id"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
  echo "close request $attempt went unanswered" >>"$out/closes"
done
wait "$pid"
