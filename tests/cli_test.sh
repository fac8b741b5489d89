#!/usr/bin/env bash
# The program as a user runs it: exit statuses, one-line errors, the summary line.
set -u
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Refused with status 2 and exactly one line on standard error.
expect_refused() {
  "$program" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq 2 ] || fail "'$*' gave status $status, expected 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$*' printed $(wc -l <"$work/err") error lines: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "'$*' printed on standard output: $(cat "$work/out")"
}

expect_refused --frobnicate
expect_refused --headless --turns 0
expect_refused --headless --turns abc
expect_refused --headless --seed -4
expect_refused --headless --geometry 0x5
expect_refused --headless --geometry 20000x20000
expect_refused --window-id 0xZZ
expect_refused --window-id
expect_refused --headless --trace "$work"
expect_refused --headless --trace "$work/no/such/dir/trace.jsonl"

"$program" --help >"$work/out" 2>&1 || fail "--help failed"
grep -q -- "--headless" "$work/out" || fail "--help does not mention --headless"
"$program" --version | grep -qE '^vellomar [0-9]+\.[0-9]+' || fail "--version"

env -u DISPLAY -u WAYLAND_DISPLAY "$program" --headless --turns 300 --seed 5 --geometry 800x600 \
  --settings "$work/none.conf" --trace "$work/trace.jsonl" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "headless run gave status $status: $(cat "$work/err")"
grep -qE '^turns 300 routes [0-9]+ tops [0-9]+ seconds [0-9]+ falls [0-9]+ elapsed [0-9]+\.[0-9]{2} s$' "$work/out" ||
  fail "summary line: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "headless run wrote to standard error: $(cat "$work/err")"
[ "$(grep -c '"event":"turn"' "$work/trace.jsonl")" -eq 300 ] || fail "trace has not 300 turn records"
[ ! -e "$work/none.conf" ] || fail "the saver wrote a settings file"

# The trace to standard output is all that goes there: the summary goes to standard error.
"$program" --headless --turns 3 --seed 5 --settings "$work/none.conf" --trace - >"$work/out" 2>"$work/err"
[ "$(head -c 18 "$work/out")" = '{"event":"route","' ] || fail "trace to standard output"
[ "$(grep -c '^{"event":"turn"' "$work/out")" -eq 3 ] && ! grep -q '^turns' "$work/out" || fail "standard output is not the trace alone"
grep -q '^turns 3 ' "$work/err" || fail "summary on standard error"

[ "$failures" -eq 0 ] && echo "all command-line checks passed"
exit "$failures"
