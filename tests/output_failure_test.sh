#!/usr/bin/env bash
# How a headless run ends when its output fails or it is cut short, and what it reads and prints on the way:
# a full disk (a small tmpfs), /dev/full, a closed standard output, signals, settings files that are pipes or
# huge, and arguments holding escape sequences. Needs root for the tmpfs, as CI runs it.
set -u
program="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW

# A file system of its own that fills up: the trace and the frames meet a full disk.
disk="$work/disk"
mkdir "$disk"
if ! mount -t tmpfs -o size=96k tmpfs "$disk" 2>"$work/mount.err"; then
  echo "FAIL: cannot mount a small tmpfs (root is needed): $(cat "$work/mount.err")"
  exit 1
fi
at_exit+=("umount '$disk' 2>/dev/null")

# The trace on a full disk, on /dev/full, and on a standard output that is full or closed.
run_failing 1 "trace to '$disk/trace.jsonl': No space left on device" --headless --turns 100000 --seed 3 \
  --trace "$disk/trace.jsonl"
whole_records "$disk/trace.jsonl" || fail "the trace on a full disk ends with half a record: $(tail -c 100 "$disk/trace.jsonl")"
[ -s "$disk/trace.jsonl" ] || fail "the trace on a full disk kept nothing"
[ ! -s "$work/out" ] || fail "a failed run printed its summary: $(cat "$work/out")"
rm -f "$disk/trace.jsonl"
run_failing 1 "trace to '/dev/full': No space left on device" --headless --turns 5 --trace /dev/full
timeout 20 "$program" --headless --turns 5 --settings "$work/none.conf" --trace - >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^vellomar: .*standard output' "$work/err" ||
  fail "the trace to a full standard output: status $status: $(cat "$work/err")"
timeout 20 "$program" --headless --turns 5 --settings "$work/none.conf" --trace - >&- 2>"$work/err"
status=$?
[ "$status" -eq 2 ] && grep -q '^vellomar: .*standard output: Bad file descriptor' "$work/err" ||
  fail "the trace to a closed standard output: status $status: $(cat "$work/err")"
# The summary cannot be printed: that fails the run too, and the trace file is not written in its place.
timeout 20 "$program" --headless --turns 5 --settings "$work/none.conf" --trace "$work/t.jsonl" >&- 2>"$work/err"
status=$?
[ "$status" -eq 1 ] && grep -q '^vellomar: cannot write the summary to standard output' "$work/err" ||
  fail "the summary to a closed standard output: status $status: $(cat "$work/err")"
[ "$(grep -c '"event":"turn"' "$work/t.jsonl")" -eq 5 ] && whole_records "$work/t.jsonl" ||
  fail "with standard output closed the trace is not the run's: $(tail -c 200 "$work/t.jsonl")"

# With --trace -, standard output is the trace alone and the summary goes to standard error.
"$program" --headless --turns 20 --seed 5 --settings "$work/none.conf" --trace - >"$work/out" 2>"$work/err"
whole_records "$work/out" || fail "standard output holds more than the trace: $(grep -v '^{' "$work/out" | head -3)"
grep -q '^turns 20 routes ' "$work/err" || fail "the summary is not on standard error: $(cat "$work/err")"

# Frames on a full disk: one line, status 1, and every file under a frame's name is a whole picture.
run_failing 1 "frame '$disk/frames/frame-[0-9]*.png': No space left on device" --headless --turns 200 \
  --geometry 160x120 --frames "$disk/frames"
count=0
for frame in "$disk"/frames/*; do
  count=$((count + 1))
  case "$frame" in */frame-[0-9][0-9][0-9][0-9][0-9][0-9].png) ;; *) fail "a stray file in the frames: $frame" ;; esac
  [ "$(tail -c 8 "$frame" | head -c 4)" = IEND ] || fail "$frame is not a whole picture"
done
[ "$count" -ge 1 ] || fail "no frame was written before the disk filled"
rm -rf "$disk/frames"

# Every argument and output path is checked before anything is written: a refused frames folder, a refused
# argument or a refused XSCREENSAVER_WINDOW leaves an existing trace as it was.
echo "kept" >"$work/kept.jsonl"
touch "$work/not-a-folder"
for args in "--headless --frames $work/not-a-folder/frames" "--headless --turns 0" "--headless --bogus"; do
  # shellcheck disable=SC2086
  run_failing 2 "" --trace "$work/kept.jsonl" $args
  [ "$(cat "$work/kept.jsonl")" = kept ] || fail "'$args' changed the trace file"
done
DISPLAY=:0 XSCREENSAVER_WINDOW=nonsense run_failing 2 XSCREENSAVER_WINDOW --root --trace "$work/kept.jsonl"
[ "$(cat "$work/kept.jsonl")" = kept ] || fail "a refused XSCREENSAVER_WINDOW changed the trace file"
[ ! -e "$work/not-a-folder/frames" ] || fail "a refused run made a folder"

# SIGTERM and SIGINT: the run stops after the turn in hand with whole records and a whole last frame, the
# summary says so, and the status is 128 plus the signal.
for signal in TERM INT; do
  interrupt_long_run "$signal" --frames "$work/frames-$signal"
  check_cut_short "SIG$signal" $? "$signal" "$work/out" "$work/err" "$work/long-$signal.jsonl"
  last=$(find "$work/frames-$signal" -name 'frame-*.png' | sort | tail -n 1)
  [ "$(tail -c 8 "$last" | head -c 4)" = IEND ] || fail "SIG$signal: the last frame $last is not whole"
  [ -z "$(find "$work/frames-$signal" -type f ! -name 'frame-*.png')" ] || fail "SIG$signal: stray files"
done

# A file-size limit: the write meets EFBIG instead of the signal ending the program, and is reported; the trace
# keeps its whole records, and no frame's temporary is left behind.
(trap - EXIT; ulimit -f 20 && run_failing 1 "trace to '$work/limited.jsonl': File too large" --headless --turns 1000 --seed 3 \
  --trace "$work/limited.jsonl"; exit "$failures") || failures=$((failures + $?))
whole_records "$work/limited.jsonl" || fail "the trace past the size limit ends with half a record"
(trap - EXIT; ulimit -f 40 && run_failing 1 "frame .*: File too large" --headless --turns 50 --geometry 400x300 \
  --frames "$work/limited"; exit "$failures") || failures=$((failures + $?))
[ -z "$(find "$work/limited" -type f ! -name 'frame-*.png')" ] || fail "a frame's temporary stayed: $(ls -a "$work/limited")"

# A trace FIFO that no program reads is refused at once; one whose reader takes nothing holds a headless run
# only until a signal asks it to stop.
# Whether the process catches SIGTERM (signal 15: bit 14 of the caught-signal mask the kernel shows).
takes_sigterm() { (( 0x$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0) & 0x4000 )); }
mkfifo "$work/trace.fifo"
run_failing 1 "trace to '$work/trace.fifo': it is a FIFO that no program reads" --headless --turns 5 \
  --trace "$work/trace.fifo"
exec {held}<>"$work/trace.fifo"
for target in "$work/trace.fifo" -; do
  if [ "$target" = - ]; then
    "$program" --headless --turns 100000000 --seed 3 --settings "$work/none.conf" --trace - \
      >"$work/trace.fifo" 2>"$work/err" &
  else
    "$program" --headless --turns 100000000 --seed 3 --settings "$work/none.conf" --trace "$target" \
      >"$work/out" 2>"$work/err" &
  fi
  pid=$!
  started+=("$pid")
  # SIGTERM is sent once the program has taken it over (a busy machine can take over a second to get there), and
  # after a second more of holding.
  wait_until 30000 takes_sigterm "$pid" || fail "a stalled reader of $target: the run never took SIGTERM over"
  sleep 1
  running "$pid" || fail "a stalled reader of $target: the run ended by itself: $(cat "$work/err")"
  kill -TERM "$pid"
  wait_until 10000 gone "$pid" || fail "a stalled reader of $target: SIGTERM did not end the run"
  status_of "$pid"
  status=$?
  summary=$([ "$target" = - ] && cat "$work/err" || cat "$work/out")
  [ "$status" -eq 143 ] && grep -q ', interrupted by SIGTERM$' <<<"$summary" ||
    fail "a stalled reader of $target: status $status: $summary $(cat "$work/err")"
done
exec {held}>&-

# A signal at the very start still ends the run with its summary.
for try in 1 2 3 4 5 6 7 8; do
  "$program" --headless --turns 100000 --settings "$work/none.conf" >"$work/out" 2>"$work/err" &
  pid=$!
  # As soon as the program's own code has run: it has taken SIGTERM over (bit 15 of the caught signals).
  wait_until 30000 takes_sigterm "$pid" || fail "SIGTERM at the start (try $try): the run never took SIGTERM over"
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 143 ] && grep -q '^turns [0-9]* .*, interrupted by SIGTERM$' "$work/out" ||
    fail "SIGTERM at the start (try $try): status $status: $(cat "$work/out" "$work/err")"
done

# Frames go through temporaries of unpredictable names and are renamed into place: a link planted under a
# frame's name or its old temporary name is replaced, never written through.
mkdir "$work/planted"
echo VICTIM >"$work/victim"
ln -s ../victim "$work/planted/.frame-000000.png.part"
ln -s ../victim "$work/planted/frame-000001.png"
timeout 20 "$program" --headless --turns 1 --geometry 64x48 --settings "$work/none.conf" --frames "$work/planted" \
  >/dev/null 2>"$work/err" || fail "frames over planted links: status $?: $(cat "$work/err")"
[ "$(cat "$work/victim")" = VICTIM ] || fail "a frame was written through a planted link"
[ -z "$(find "$work/planted" -type l)" ] && [ "$(find "$work/planted" -name 'frame-*.png' -type f | wc -l)" -eq 11 ] ||
  fail "frames over planted links: $(ls -la "$work/planted")"

# The frames folder: checked with the trace before anything is made; an earlier run's frames are replaced, and
# a folder holding anything else is refused.
run_failing 2 "the trace '$work/same' cannot be where the frames go" --headless --trace "$work/same" --frames "$work/same"
run_failing 2 "cannot be where the frames go" --headless --trace "$work/up" --frames "$work/./up//frames/"
[ ! -e "$work/same" ] && [ ! -e "$work/up" ] || fail "a refused frames folder was made"
run_failing 2 "frames/*'*: Not a directory" --headless --frames "$work/not-a-folder/frames"
timeout 20 "$program" --headless --turns 3 --geometry 64x48 --settings "$work/none.conf" --frames "$work/again" \
  --trace "$work/again/trace.jsonl" >/dev/null 2>&1
mkdir -p "$work/again" && touch "$work/again/.frame-000002.png.Ab3dE9"
timeout 20 "$program" --headless --turns 1 --geometry 64x48 --settings "$work/none.conf" --frames "$work/again" \
  >/dev/null 2>"$work/err" || fail "frames over an earlier run's: status $?: $(cat "$work/err")"
[ "$(find "$work/again" -name '*frame-*' | wc -l)" -eq 11 ] || fail "an earlier run's frames stayed: $(ls -a "$work/again")"
touch "$work/again/notes.txt"
run_failing 2 "holds other files than frames, such as 'notes.txt'" --headless --frames "$work/again"
[ -e "$work/again/frame-000000.png" ] || fail "a refused frames folder lost its frames"

# Paths are the bytes the user gave, whatever their encoding.
latin=$'caf\xe9'
printf 'size=3\nholdspacing=7\n' >"$work/$latin.conf"
timeout 20 "$program" --headless --turns 1 --geometry 64x48 --settings "$work/$latin.conf" --frames "$work/$latin" \
  --trace - 2>"$work/err" | grep -q '"size":3,"holdspacing":7' || fail "a Latin-1 settings path was not read: $(cat "$work/err")"
[ -e "$work/$latin/frame-000000.png" ] || fail "a Latin-1 frames folder: $(ls "$work")"

# Settings files: a pipe never holds up a route start, a huge sparse file raises no memory, and a pipe or
# file swapped in by rename while routes start is read safely or not at all.
mkfifo "$work/pipe.conf"
timeout 20 "$program" --headless --turns 50 --seed 3 --settings "$work/pipe.conf" --trace "$work/pipe.jsonl" \
  >/dev/null 2>"$work/err" || fail "a pipe as the settings file: status $?: $(cat "$work/err")"
grep -q '"size":5,"holdspacing":5' "$work/pipe.jsonl" || fail "a pipe as the settings file did not give the defaults"
truncate -s 6G "$work/huge.conf"
# AddressSanitizer reserves terabytes of address space for itself: there the limit cannot be set.
limit=1500000
ldd "$program" 2>/dev/null | grep -q libasan && limit=unlimited
(ulimit -v "$limit" && timeout 20 "$program" --headless --turns 50 --seed 3 --settings "$work/huge.conf" \
  --trace "$work/huge.jsonl" >/dev/null 2>"$work/err") || fail "a huge settings file: status $?: $(cat "$work/err")"
grep -q '"size":5,"holdspacing":5' "$work/huge.jsonl" || fail "a huge settings file did not give the defaults"
printf 'size=3\nholdspacing=7\n' >"$work/plain.conf"
(
  while :; do
    cp "$work/plain.conf" "$work/swap.tmp" && mv "$work/swap.tmp" "$work/swap.conf"
    rm -f "$work/swap.fifo" && mkfifo "$work/swap.fifo" && mv "$work/swap.fifo" "$work/swap.conf"
  done
) &
started+=("$!")
timeout 30 "$program" --headless --turns 3000 --seed 3 --geometry 160x120 --settings "$work/swap.conf" \
  --trace "$work/swap.jsonl" >"$work/out" 2>"$work/err" || fail "settings swapped for a pipe: status $?: $(cat "$work/err")"
kill "${started[-1]}"
routes=$(grep -c '"event":"route"' "$work/swap.jsonl")
[ "$routes" -ge 10 ] || fail "too few route starts ($routes) to try the swapped settings"
[ "$(grep -c '"event":"route".*"size":3,"holdspacing":7' "$work/swap.jsonl")" -ge 1 ] ||
  fail "the plain settings file was never read between the swaps"

# Escape sequences and newlines in what the user gives are shown escaped, on one line.
esc=$'\e'
options=(--seed --trace --turns "--bogus${esc}[H")
values=("${esc}[31m1${esc}]0;owned${esc}\\" "$work/no/${esc}[2J/x" $'1\n2' x)
for i in "${!options[@]}"; do
  run_failing 2 "" --headless "${options[$i]}" "${values[$i]}"
  if grep -q "$esc" "$work/err"; then fail "an escape character reached the terminal: $(od -c "$work/err" | head -3)"; fi
  grep -q '\\x1b\|\\n' "$work/err" || fail "the message does not show the control character escaped: $(cat "$work/err")"
done
DISPLAY=:0 XSCREENSAVER_WINDOW="${esc}[2J" run_failing 2 'x1b\[2J' --root

finish "output and input"
