#!/bin/sh
# Draws the program's four icons (main window, event list, track list, notes) as 64x64 PNGs into
# src/resources/icons/. The PNGs are kept in the repository; run this after changing a drawing.
set -e
cd "$(dirname "$0")/../src/resources/icons"
blue='#2b4c7e'
paper='#f4f6f9'

# The program: a staff with two beamed notes.
convert -size 64x64 xc:none \
  -fill "$blue" -draw 'roundrectangle 2,2 61,61 10,10' \
  -stroke '#dfe8f5' -strokewidth 1.6 \
  -draw 'line 8,18 56,18' -draw 'line 8,25 56,25' -draw 'line 8,32 56,32' \
  -draw 'line 8,39 56,39' -draw 'line 8,46 56,46' \
  -stroke none -fill '#ffd23f' \
  -draw 'ellipse 20,46 6,4.5 0,360' -draw 'ellipse 42,39 6,4.5 0,360' \
  -stroke '#ffd23f' -strokewidth 3 -draw 'line 25,45 25,14' -draw 'line 47,38 47,9' \
  -strokewidth 5 -draw 'line 25,14 47,9' \
  duzidu.png

# The event list: rows of a table, the current one framed.
convert -size 64x64 xc:none \
  -fill "$paper" -stroke "$blue" -strokewidth 3 -draw 'roundrectangle 4,4 59,59 6,6' \
  -stroke none -fill "$blue" -draw 'roundrectangle 4,4 59,16 6,6' \
  -draw 'rectangle 10,22 19,26' -draw 'rectangle 24,22 53,26' \
  -draw 'rectangle 10,32 19,36' -draw 'rectangle 24,32 45,36' \
  -draw 'rectangle 10,42 19,46' -draw 'rectangle 24,42 50,46' \
  -fill none -stroke '#e0861a' -strokewidth 2 -draw 'rectangle 8,30 55,38' \
  eventList.png

# The track list: a track number column and a grid of active bars.
convert -size 64x64 xc:none \
  -fill "$paper" -stroke "$blue" -strokewidth 3 -draw 'roundrectangle 4,4 59,59 6,6' \
  -stroke none -fill "$blue" \
  -draw 'rectangle 10,12 17,19' -draw 'rectangle 10,28 17,35' -draw 'rectangle 10,44 17,51' \
  -fill '#3f9a5a' \
  -draw 'rectangle 22,12 28,19' -draw 'rectangle 31,12 37,19' -draw 'rectangle 49,12 55,19' \
  -draw 'rectangle 31,28 37,35' -draw 'rectangle 40,28 46,35' -draw 'rectangle 49,28 55,35' \
  -draw 'rectangle 22,44 28,51' -draw 'rectangle 40,44 46,51' \
  trackList.png

# The notes: a keyboard on the left and notes as bars over time.
convert -size 64x64 xc:none \
  -fill "$paper" -stroke "$blue" -strokewidth 3 -draw 'roundrectangle 4,4 59,59 6,6' \
  -stroke none -fill "$blue" -draw 'rectangle 6,6 17,57' \
  -fill "$paper" \
  -draw 'rectangle 8,9 15,15' -draw 'rectangle 8,18 15,24' -draw 'rectangle 8,27 15,33' \
  -draw 'rectangle 8,36 15,42' -draw 'rectangle 8,45 15,51' \
  -fill '#e0861a' \
  -draw 'rectangle 22,11 36,15' -draw 'rectangle 40,20 54,24' -draw 'rectangle 28,29 44,33' \
  -draw 'rectangle 22,38 30,42' -draw 'rectangle 34,47 54,51' \
  notes.png
