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
# The options of XScreenSaver's settings program: a bad value names the option; an option this program does not
# know, as a programs: line may carry, is named too.
for args in "--size 7" "-size 2" "--size -5" "--size +5" "--size 0x5" "--size 4.5" "--size" "-holdspacing 8" \
  "--holdspacing 3" "--holdspacing 6.0"; do
  # shellcheck disable=SC2086
  expect_refused 2 --root $args
  option=$(sed 's/^-*\([a-z]*\).*/\1/' <<<"$args")
  grep -q -- "--$option" "$work/err" || fail "'$args': the message does not name --$option: $(cat "$work/err")"
done
expect_refused 2 --root --size " 5"
expect_refused 2 --root --size 5 --count 3
grep -q -- "--count" "$work/err" || fail "an unknown option is not named: $(cat "$work/err")"
expect_refused 2 --config --fps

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

# The frame-rate display in written frames: over its box in the bottom-left corner and nowhere else; the climb
# and its trace are the same as without it. The box is 112 by 36 pixels.
frames_of() {
  local dir=$1
  shift
  "$program" --headless --turns 2 --seed 8 --geometry 320x240 --settings "$work/none.conf" --frames "$dir" \
    --trace "$dir.jsonl" "$@" >/dev/null 2>"$work/err" || fail "frames $*: $(cat "$work/err")"
}
frames_of "$work/plain"
frames_of "$work/fps" --fps
cmp -s "$work/plain.jsonl" "$work/fps.jsonl" || fail "--fps changed the trace"
count=$(find "$work/plain" -name 'frame-*.png' | wc -l)
[ "$count" -eq 21 ] && [ "$(find "$work/fps" -name 'frame-*.png' | wc -l)" -eq "$count" ] ||
  fail "--fps changed the number of frames: $count and $(find "$work/fps" -name 'frame-*.png' | wc -l)"
# Every frame, one under the other, with the box painted out.
for run in plain fps; do
  convert "$work/$run"/frame-*.png -fill black -draw 'rectangle 0,204 111,239' -append "$work/$run-rest.png"
done
differing=$(compare -metric AE "$work/plain-rest.png" "$work/fps-rest.png" null: 2>&1)
[ "$differing" = 0 ] || fail "--fps changed $differing pixels outside its box"
# The box of every frame: black with white text, so that few of its pixels are lit; without --fps, the wall.
lit_in_box() { convert "$1"/frame-*.png -crop 112x36+0+204 +repage -threshold 25% -format '%[fx:mean]\n' info:; }
frame=0
while read -r lit; do
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0.03 && lit < 0.4) }' || fail "frame $frame: the box is $lit lit"
  frame=$((frame + 1))
done < <(lit_in_box "$work/fps")
[ "$frame" -eq "$count" ] || fail "the boxes of $frame frames were read, not $count"
while read -r lit; do
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0.6) }' || fail "without --fps the corner is not the wall: $lit lit"
done < <(lit_in_box "$work/plain")

finish command-line
