#!/usr/bin/env bash
# How fast a key ends the full-screen saver while a turn animates: starts an X server of its own and, several
# times, the saver on it, and lets bench/key_latency (one X client) press a key during a turn and time the way
# to the window's unmapping. Prints each run and the median.
# Usage: bench/latency.sh PROGRAM [CLIENT] [RUNS]
#   PROGRAM  the vellomar program (a sanitizer build works too)
#   CLIENT   the key_latency program; by default build/bench/key_latency of this checkout
#   RUNS     how many runs, 7 by default
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
client=${2:-$here/../build/bench/key_latency}
runs=${3:-7}
[ -x "$client" ] || { echo "latency.sh: no key_latency program at $client (build bench/ first)"; exit 2; }
source "$here/../tests/lib.sh"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../tests/x11_lsan.supp:print_suppressions=0"

start_xvfb 24
figures=()
for run in $(seq "$runs"); do
  "$program" --fullscreen --seed "$run" --settings "$work/none.conf" >"$work/out" 2>"$work/err" &
  pid=$!
  started+=("$pid")
  if line=$("$client"); then
    figures+=("${line//[^0-9]/}")
    echo "run $run: $line"
  else
    fail "run $run: the key did not end the saver"
  fi
  wait_until 20000 gone "$pid" || fail "run $run: the saver still runs"
  status_of "$pid" || fail "run $run: the saver's status was $?: $(head -c 400 "$work/err")"
done
if [ ${#figures[@]} -gt 0 ]; then
  sorted=($(printf '%s\n' "${figures[@]}" | sort -n))
  echo "median latency ${sorted[$((${#sorted[@]} / 2))]} ms over ${#sorted[@]} runs (from the key event to the unmapped window)"
fi
finish latency
