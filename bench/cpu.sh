#!/usr/bin/env bash
# What the saver costs while it runs, beside XScreenSaver's own hacks: the program's processor time and its X
# server's, at 1920x1080 and 3840x2160, each program on an X server of its own, all at the same time.
#
#   bench/cpu.sh PROGRAM [SECONDS [MODE]]   (default 40 s of measuring, after 3 s to settle; MODE is --root, as
#                                            XScreenSaver runs it, or --fullscreen)
#
# For each screen size it prints, per program: its own CPU and its X server's, in percent of one core, the
# wake-ups per second (voluntary context switches of all its threads: a program that sleeps until its next timer
# wakes once per timer event), and for Vellomar its private memory and the time from start to its first picture.
# Beside it run, where they are built or installed: floor (bench/frame_floor, next to the program in its build
# tree), a plain X client that shows the same ten frames a second with nothing drawn, what any program pays for
# that rhythm here; fadeplot (Debian's xscreensaver-data-extra), which redraws all the time; deco
# (xscreensaver-data), which redraws every few seconds.
set -u

# column_sum COLUMN PREFIX FILE...: the sum of that column over the files' lines that start with PREFIX (all lines
# for ""), as a whole number. Printed with %.0f: mawk, Debian's default awk, prints a sum past 2^31 as
# 2.39924e+09, which the shell cannot count with. Files that are gone (a thread that ended) count nothing.
column_sum() {
  cat "${@:3}" 2>/dev/null | awk -v column="$1" -v prefix="$2" \
    'index($0, prefix) == 1 {sum += $column} END {printf "%.0f\n", sum}'
}
# Processor time of a process so far, all its threads, in nanoseconds: the scheduler's own count, exact where
# the clock-tick count of /proc/PID/stat only samples a program that runs a fraction of a millisecond at a time.
cpu_ns() { column_sum 1 "" /proc/"$1"/task/*/schedstat; }
switches() { column_sum 2 voluntary_ctxt_switches: /proc/"$1"/task/*/status; }
# Memory of its own the process has written (its heap, its pictures), as opposed to the libraries it shares.
private_kb() { awk '/^Private_Dirty:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null; }

# Sourced (by its test): the functions only.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

program=$(readlink -f "$1")
seconds=${2:-40}
mode=${3:---root}
hacks=/usr/libexec/xscreensaver
floor=$(dirname "$program")/bench/frame_floor
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_server SIZE: an Xvfb of its own; prints "pid display".
start_server() {
  local fd_file=$work/display-$RANDOM
  Xvfb -displayfd 9 -screen 0 "${1}x24" -nolisten tcp -noreset 9>"$fd_file" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q '[0-9]' "$fd_file" 2>/dev/null && break; sleep 0.05; done
  echo "$pid :$(head -n 1 "$fd_file")"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# What runs beside the saver; a comparison that cannot run is said, not silently left out of the figures.
beside=()
if [ -x "$floor" ]; then beside+=(floor); else echo "note: no $floor (build the frame_floor target): no floor"; fi
for hack in fadeplot:xscreensaver-data-extra deco:xscreensaver-data; do
  if [ -x "$hacks/${hack%%:*}" ]; then
    beside+=("${hack%%:*}")
  else
    echo "note: no $hacks/${hack%%:*} (Debian: apt-get install ${hack#*:}): no ${hack%%:*}"
  fi
done

for size in 1920x1080 3840x2160; do
  declare -A server=() client=() started=()
  names=(vellomar "${beside[@]}")
  for name in "${names[@]}"; do
    read -r xpid display < <(start_server "$size")
    server[$name]=$xpid
    pids+=("$xpid")
    if [ "$name" = vellomar ]; then
      started[$name]=$(now_ms)
      DISPLAY=$display "$program" "$mode" --seed 7 --settings "$work/none.conf" --trace "$work/trace.jsonl" \
        >/dev/null 2>&1 &
    elif [ "$name" = floor ]; then
      DISPLAY=$display "$floor" >/dev/null 2>&1 &
    else
      DISPLAY=$display "$hacks/$name" -root >/dev/null 2>&1 &
    fi
    client[$name]=$!
    pids+=("${client[$name]}")
  done
  # The first picture: the first route record is written as the first wall is made, right before it is painted.
  first=""
  for _ in $(seq 400); do
    [ -s "$work/trace.jsonl" ] && { first=$(($(now_ms) - started[vellomar])); break; }
    sleep 0.005
  done
  sleep 3
  declare -A own0=() x0=() sw0=()
  for name in "${names[@]}"; do
    own0[$name]=$(cpu_ns "${client[$name]}")
    x0[$name]=$(cpu_ns "${server[$name]}")
    sw0[$name]=$(switches "${client[$name]}")
  done
  sleep "$seconds"
  echo "screen $size, $seconds s:"
  for name in "${names[@]}"; do
    own=$(($(cpu_ns "${client[$name]}") - own0[$name]))
    x=$(($(cpu_ns "${server[$name]}") - x0[$name]))
    wakes=$(($(switches "${client[$name]}") - sw0[$name]))
    awk -v n="$name" -v own="$own" -v x="$x" -v s="$seconds" -v w="$wakes" 'BEGIN {
      printf "  %-9s own %5.2f %%  X server %5.2f %%  total %5.2f %%  wake-ups %5.1f/s\n",
        n, 100 * own / 1e9 / s, 100 * x / 1e9 / s, 100 * (own + x) / 1e9 / s, w / s }'
  done
  echo "  vellomar private memory $(($(private_kb "${client[vellomar]}") / 1024)) MB (one screen image is" \
    "$((${size%x*} * ${size#*x} * 4 / 1048576)) MB), first picture after ${first:-?} ms"
  for name in "${names[@]}"; do kill "${client[$name]}" "${server[$name]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -f "$work/trace.jsonl"
  unset server client started own0 x0 sw0
done
