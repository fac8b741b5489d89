#!/usr/bin/env bash
# Makes the README's animated climb, resources/screenshots/climb.gif: eleven seconds of a climb recorded by the
# program's own --record, made a GIF (one palette for the whole climb, no dithering, only what changes written
# per frame) by Debian's ffmpeg.
#
#   tools/readme-climb.sh PROGRAM   (a build with recording, e.g. build/vellomar)
set -euo pipefail
program="$1"
out="$(cd "$(dirname "$0")/.." && pwd)/resources/screenshots/climb.gif"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$program" --headless --turns 10 --seed 7 --geometry 640x360 --settings "$work/none.conf" \
  --record "$work/climb.mp4" >/dev/null
ffmpeg -v error -y -i "$work/climb.mp4" -filter_complex \
  "[0:v]split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=none:diff_mode=rectangle" \
  -loop 0 "$work/climb.gif"
mv "$work/climb.gif" "$out"
echo "$out: $(stat -c %s "$out") bytes"
