#!/usr/bin/env bash
# The program as a user runs it: exit statuses, one-line errors, the summary line.
set -u
program="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

# Misuse: status 2, one line on standard error, nothing on standard output.
expect_refused 2 --frobnicate
expect_refused 2 --headless --turns 0
expect_refused 2 --headless --turns abc
expect_refused 2 --headless --seed -4
expect_refused 2 --headless --geometry 0x5
expect_refused 2 --headless --geometry 20000x20000
expect_refused 2 --window-id 0xZZ
expect_refused 2 --window-id
expect_refused 2 --headless --trace "$work"
expect_refused 2 --headless --trace "$work/no/such/dir/trace.jsonl"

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

# The trace to standard output carries the records before the summary.
"$program" --headless --turns 3 --seed 5 --settings "$work/none.conf" --trace - >"$work/out"
[ "$(head -c 18 "$work/out")" = '{"event":"route","' ] || fail "trace to standard output"
tail -n 1 "$work/out" | grep -q '^turns 3 ' || fail "summary after the trace"

finish command-line
