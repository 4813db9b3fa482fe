#!/bin/sh
# Runs inside xvfb-run: starts the editor on a song, waits for its window, takes a screenshot of
# the screen, closes the window as a window manager would and exits with the editor's exit code.
# Usage: session.sh DUZIDU WMCLOSE SONG OUTDIR
duzidu=$1 wmclose=$2 song=$3 out=$4
"$duzidu" "$song" >"$out/stdout" 2>"$out/stderr" &
pid=$!
id=
for _ in $(seq 200); do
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
sleep 0.5
import -window root "$out/screen.png"
"$wmclose" "$id"
wait "$pid"
