#!/usr/bin/env bash
# What the saver keeps of the walls that ended: --root on two monitors side by side (1920x1080 and 1280x1024,
# Xorg with the dummy driver as the monitors test runs it, so as root), the second unplugged and plugged in again
# CYCLES times, PAUSE seconds after each change.
#
#   bench/monitors_memory.sh PROGRAM [CYCLES [PAUSE]]   (default 20 cycles, 10 s)
#
# After each change it prints the memory the process has written (Private_Dirty: its heap, its buffers, its
# pictures that the X server does not read; not the libraries' pages, which count as its own or as shared as
# other programs come and go): with one wall, after the unplugging, and with two, after the plugging in. A wall
# left behind, or memory that its allocator keeps, shows as a climb of the one-wall figure from cycle to cycle.
set -u
program=$(readlink -f "$1")
cycles=${2:-20}
pause=${3:-10}
source "$(cd "$(dirname "$0")" && pwd)/../tests/lib.sh"

dirty_kib() { awk '/^Private_Dirty:/ {print $2}' "/proc/$1/smaps_rollup"; }

start_xorg
first=1920x1080+0+0 second=1280x1024+1920+0
set_monitors "$first" "$second" >/dev/null || { echo "xrandr cannot lay the monitors out"; exit 1; }
start --root --seed 5
sleep "$pause"
one=() two=()
for ((i = 1; i <= cycles; i++)); do
  set_monitors "$first" >/dev/null 2>&1
  sleep "$pause"
  one+=("$(dirty_kib "$pid")")
  set_monitors "$first" "$second" >/dev/null 2>&1
  sleep "$pause"
  two+=("$(dirty_kib "$pid")")
  running "$pid" || { echo "the saver ended: $(cat "$work/err")"; exit 1; }
  echo "cycle $i: one wall ${one[-1]} KiB, two walls ${two[-1]} KiB"
done
most() { printf '%s\n' "$@" | sort -n | tail -n 1; }
echo "one wall: ${one[0]} KiB after the first cycle, ${one[-1]} KiB after the last, at most $(most "${one[@]}") KiB"
echo "two walls: ${two[0]} KiB after the first cycle, ${two[-1]} KiB after the last, at most $(most "${two[@]}") KiB"
kill -TERM "$pid"
wait_until 20000 gone "$pid"
