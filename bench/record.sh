#!/usr/bin/env bash
# How fast a headless run writes its pictures at 1920x1080: --record as H.264 in MP4 and as VP9 in WebM, and
# --frames as PNG files, for the same climb.
#
#   bench/record.sh PROGRAM [TURNS]   (default 30 turns; a turn is 20 frames of video, 10 PNG frames)
#
# For each it prints the frames written per second (the goal: 20 and more, faster than the climb itself runs),
# how many seconds of climbing each second of writing makes, and the size on disk per second of climbing.
set -u
program="$1"
turns="${2:-30}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# measure NAME ARGS...: one run with these output options; its frames written and its figures.
measure() {
  local name=$1 started finished seconds routes frames climbed bytes
  shift
  started=$(date +%s%N)
  "$program" --headless --turns "$turns" --seed 3 --geometry 1920x1080 --settings "$work/none.conf" "$@" \
    >"$work/out" 2>"$work/err" || { echo "$name: failed: $(cat "$work/err")"; return; }
  finished=$(date +%s%N)
  seconds=$(awk -v a="$started" -v b="$finished" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
  routes=$(sed -n 's/.* routes \([0-9]*\) .*/\1/p' "$work/out")
  climbed=$((turns + routes))
  if [ "$name" = frames ]; then
    frames=$(find "$work/frames" -name 'frame-*.png' | wc -l)
    bytes=$(du -sb "$work/frames" | cut -f1)
  else
    frames=$((20 * climbed))
    bytes=$(stat -c %s "$work/$name")
  fi
  awk -v n="$name" -v f="$frames" -v s="$seconds" -v c="$climbed" -v b="$bytes" 'BEGIN {
    printf "%-12s %5d frames in %6.2f s: %6.1f frames/s, %5.1f s of climbing a second, %6.2f MB a second of climbing\n",
      n, f, s, f / s, c / s, b / c / 1e6 }'
}

echo "$turns turns at 1920x1080, $(nproc) processors"
measure climb.mp4 --record "$work/climb.mp4"
measure climb.webm --record "$work/climb.webm"
measure frames --frames "$work/frames"
