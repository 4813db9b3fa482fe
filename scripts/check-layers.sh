#!/usr/bin/env bash
# Fails when a file in src/ includes a header of a folder above its own, naming the file and the
# include. The folders, lowest first; the two of a pair stand side by side and may include each
# other's headers.
#   usage: check-layers.sh [source folder]   (default: src/ beside this script)
set -eu
src=${1:-"$(dirname "$0")/../src"}
layers="platform model resources events playback document edit,tracks app ui,cli"
order=$(sed 's/ / <- /g; s/,/, /g' <<<"$layers")

cd "$src"
find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  { xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' /dev/null || true; } |
  awk -v layers="$layers" -v order="$order" '
    BEGIN {
      n = split(layers, group, " ")
      for (i = 1; i <= n; ++i) {
        m = split(group[i], member, ",")
        for (j = 1; j <= m; ++j) rank[member[j]] = i
      }
    }
    {
      # ./folder/file.cpp:line:#include "target/header.h"
      split($0, part, ":")
      file = substr(part[1], 3)
      own = file; sub(/\/.*/, "", own)
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      folder = target; sub(/\/.*/, "", folder)
      if ((own in rank) && (folder in rank) && rank[folder] > rank[own]) {
        printf "src/%s:%s: includes \"%s\": %s/ is above %s/ in the layers\n", file, part[2], target, folder, own
        bad = 1
      }
    }
    END {
      if (bad) {
        print "Includes point down the layers only: " order
        exit 1
      }
    }'
