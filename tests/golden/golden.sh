#!/usr/bin/env bash
# The golden traces: fixed headless runs whose traces are checked in. A change to them is a change of the
# climb's behaviour and is made on purpose.
#   golden.sh PROGRAM          compare the program's traces with the checked-in ones, byte for byte
#   golden.sh PROGRAM --write  write them anew (then commit them, naming the change)
set -u
program="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib.sh"

# name and arguments of each run; the settings file does not exist, so every value takes its default
runs=(
  "640x480-seed4242|--geometry 640x480 --seed 4242 --turns 300"
  "3840x2160-seed77|--geometry 3840x2160 --seed 77 --turns 20"
)

for run in "${runs[@]}"; do
  name=${run%%|*}
  read -r -a args <<<"${run#*|}"
  if ! "$program" --headless --settings "$work/none.conf" "${args[@]}" --trace "$work/$name.jsonl" >/dev/null; then
    fail "$name: the run failed"
    continue
  fi
  if [ "${2:-}" = "--write" ]; then
    cp "$work/$name.jsonl" "$here/$name.jsonl"
    echo "wrote $name.jsonl"
  elif ! cmp -s "$work/$name.jsonl" "$here/$name.jsonl"; then
    first=$(cmp "$work/$name.jsonl" "$here/$name.jsonl" 2>&1 | head -n 1)
    fail "$name differs from the golden trace: $first"
    diff <(sed -n '1,400p' "$here/$name.jsonl") <(sed -n '1,400p' "$work/$name.jsonl") | head -n 4 | cut -c1-300
  fi
done
finish golden-trace
