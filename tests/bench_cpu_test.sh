#!/usr/bin/env bash
# bench/cpu.sh's counts from /proc: whole numbers the shell can subtract, also past 2^31 (a program's processor
# time in nanoseconds after about two seconds), with Debian's default awk.
#   bench_cpu_test.sh SOURCE_DIR
set -u
source "$1/bench/cpu.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Two threads' schedstat lines (time on the processor, time waiting, time slices) and status files.
printf '2399240000 5100000 812\n' >"$work/schedstat1"
printf '1800000017 700000 96\n' >"$work/schedstat2"
printf 'Name:\tfadeplot\nvoluntary_ctxt_switches:\t3000000000\nnonvoluntary_ctxt_switches:\t7\n' >"$work/status1"
printf 'Name:\tfadeplot\nvoluntary_ctxt_switches:\t12\nnonvoluntary_ctxt_switches:\t5\n' >"$work/status2"
# column | prefix | files | the sum
cases=(
  "1||schedstat1|2399240000"
  "1||schedstat1 schedstat2|4199240017"
  "2|voluntary_ctxt_switches:|status1 status2|3000000012"
  # A thread that ended between listing and reading counts nothing.
  "1||schedstat1 gone|2399240000"
  "1||gone|0"
)
for row in "${cases[@]}"; do
  IFS='|' read -r column prefix names expected <<<"$row"
  files=()
  for name in $names; do files+=("$work/$name"); done
  sum=$(column_sum "$column" "$prefix" "${files[@]}")
  [ "$sum" = "$expected" ] || fail "column $column of $names: '$sum', not $expected"
  # As the benchmark uses it: an operand of the shell's arithmetic.
  (: $((sum - 1))) 2>/dev/null || fail "column $column of $names: '$sum' is no number to the shell"
done

# On a live process: this shell's own time and wake-ups, as whole numbers.
for count in "cpu_ns $$" "switches $$"; do
  value=$($count)
  [[ $value =~ ^[0-9]+$ ]] || fail "$count gave '$value'"
done
[ "$failures" -eq 0 ] && echo "all bench/cpu.sh count checks passed"
exit "$failures"
