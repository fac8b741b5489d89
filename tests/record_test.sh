#!/usr/bin/env bash
# --record: a headless run as a video, read back by FFmpeg's own tools. Its length and rate (every turn and every
# new wall a second, 20 frames a second), its pictures beside the frames the same run writes with --frames, both
# formats, and how it fails: a full disk, a file-size limit, a path it cannot write, a signal. Needs root for the
# tmpfs, as CI runs it. Usage: record_test.sh PROGRAM
set -u
program="$1"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW

if "$program" --headless --turns 1 --record "$work/probe.mp4" --settings "$work/none.conf" 2>&1 >/dev/null |
  grep -q "records no video"; then
  echo "SKIP: this build has no recording (FFmpeg's libraries were not found when it was configured)"
  exit 77
fi

# video_field FILE FIELD: one field of the video stream, its frames counted by decoding them all.
video_field() {
  ffprobe -v error -select_streams v:0 -count_frames -show_entries "stream=$2" -of default=noprint_wrappers=1:nokey=1 "$1"
}

# frame_of VIDEO N PNG: the video's frame N (from 0), decoded to a PNG file.
frame_of() {
  ffmpeg -nostdin -v error -y -i "$1" -vf "select=eq(n\\,$2)" -frames:v 1 "$3"
}

# same_pixels A B: the two pictures are the same, pixel for pixel.
same_pixels() { compare -metric AE "$1" "$2" null: >/dev/null 2>&1; }

# psnr A B: how close two pictures are, in dB; 1000 for the same pixels (ImageMagick 6.9.11 says "inf" there,
# 6.9.13 "0", and adds the normalised value in brackets after the figure).
psnr() {
  local value
  if same_pixels "$1" "$2"; then
    echo 1000
  else
    value=$(compare -metric PSNR "$1" "$2" null: 2>&1)
    echo "${value%% *}"
  fi
}

# shows VIDEO N EXPECTED: the video's frame N is the frames folder's picture EXPECTED (cut to the video's even
# size), as near as a lossy video comes (25 dB and more), and no other picture of the run's first second and a
# half is nearer: frames of one turn differ by a limb, which a measure of the whole picture alone would miss.
shows() {
  local frame=$1 expected=$2 candidate nearest="" best=-1 value
  frame_of "$work/$video" "$frame" "$work/shot.png"
  for candidate in "$work"/cut/frame-0000[0-2]?.png; do
    value=$(psnr "$work/shot.png" "$candidate")
    if awk -v v="$value" -v b="$best" 'BEGIN { exit !(v > b) }'; then
      best=$value
      nearest=$candidate
    fi
  done
  awk -v b="$best" 'BEGIN { exit !(b >= 25) }' || { fail "$video: frame $frame is no picture of the run ($best dB)"; return; }
  # The nearest picture, or one with the same pixels as the one expected.
  same_pixels "$nearest" "$work/cut/frame-$expected.png" ||
    fail "$video: frame $frame shows $(basename "$nearest"), not frame-$expected.png"
}

# The climb recorded in both formats: 20 frames a second, a second for each turn and each wall, at the size
# asked less an odd side's last pixel; its pictures are those of the frames of the same run.
turns=6
"$program" --headless --turns "$turns" --seed 5 --geometry 321x241 --settings "$work/none.conf" \
  --frames "$work/frames" >"$work/frames.out" 2>"$work/err" || fail "--frames: $(cat "$work/err")"
mkdir "$work/cut"
for picture in "$work"/frames/frame-0000[0-2]?.png; do
  convert "$picture" -crop 320x240+0+0 +repage "$work/cut/$(basename "$picture")"
done
routes=$(sed -n 's/.* routes \([0-9]*\) .*/\1/p' "$work/frames.out")
expected_frames=$((20 * (turns + routes)))
for video in climb.mp4 climb.webm; do
  "$program" --headless --turns "$turns" --seed 5 --geometry 321x241 --settings "$work/none.conf" \
    --record "$work/$video" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] && [ ! -s "$work/err" ] || { fail "$video: status $status: $(cat "$work/err")"; continue; }
  cmp -s <(cut -d' ' -f1-10 "$work/out") <(cut -d' ' -f1-10 "$work/frames.out") ||
    fail "$video: the summary differs from the frames' run: $(cat "$work/out")"
  codec=$(video_field "$work/$video" codec_name)
  [ "$codec" = "$([ "$video" = climb.mp4 ] && echo h264 || echo vp9)" ] || fail "$video: codec $codec"
  [ "$(video_field "$work/$video" width)x$(video_field "$work/$video" height)" = 320x240 ] ||
    fail "$video: not 320x240 from 321x241"
  [ "$(video_field "$work/$video" r_frame_rate)" = 20/1 ] || fail "$video: frame rate $(video_field "$work/$video" r_frame_rate)"
  frames=$(video_field "$work/$video" nb_read_frames)
  [ "$frames" = "$expected_frames" ] || fail "$video: $frames frames, expected $expected_frames"
  duration=$(ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$work/$video")
  awk -v d="$duration" -v e="$((turns + routes))" 'BEGIN { exit !(d >= e - 0.05 && d <= e + 0.05) }' ||
    fail "$video: $duration seconds, expected $((turns + routes))"
  # The first wall is shown for a second (frames 0 to 19), then the first turn's ten frames (20 to 29) and its
  # still half (30 to 39), its last picture; then the second turn (40 to 49).
  shows 0 000000
  shows 19 000000
  shows 21 000002
  shows 29 000010
  shows 39 000010
  shows 43 000014
  [ -z "$(find "$work" -maxdepth 1 -name ".$video.*")" ] || fail "$video: a temporary was left"
done

# on_terminal TRANSCRIPT PATTERN COMMAND...: runs the command with a terminal of its own (a pseudo-terminal, TERM
# xterm) as its standard output and error, and keeps what it wrote there in TRANSCRIPT; once that matches the
# regular expression PATTERN, the command is sent SIGINT. Returns the command's status, or 124 when it still ran
# two minutes on (it is then killed).
on_terminal() {
  TERM=xterm python3 - "$@" <<'PY'
import os, pty, re, select, signal, subprocess, sys, time

transcript, pattern, command = sys.argv[1], re.compile(sys.argv[2].encode()), sys.argv[3:]
controller, terminal = pty.openpty()
child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=terminal, stderr=terminal)
os.close(terminal)
written, interrupted, timed_out = b"", False, False
deadline = time.monotonic() + 120
while True:
    if time.monotonic() >= deadline:
        timed_out = True
        child.kill()
        break
    if not select.select([controller], [], [], 1)[0]:
        continue
    try:
        chunk = os.read(controller, 65536)
    except OSError:  # EIO: whatever had the terminal open has closed it
        break
    if not chunk:
        break
    written += chunk
    if not interrupted and pattern.search(written):
        child.send_signal(signal.SIGINT)
        interrupted = True
with open(transcript, "wb") as out:
    out.write(written)
status = child.wait()
sys.exit(124 if timed_out else 128 - status if status < 0 else status)
PY
}

# The progress on a terminal (turns done, time left), gone before the summary; none where standard error is no
# terminal. The run is interrupted once the time left shows, however quick the machine.
estimate="recording [0-9]+ of 100000 turns, about ([0-9]+ min )?[0-9]+ s left"
on_terminal "$work/typescript" "$estimate" "$program" --headless --turns 100000 --seed 5 --geometry 640x480 \
  --settings "$work/none.conf" --record "$work/progress.mp4"
status=$?
[ "$status" -eq 130 ] || fail "the run on a terminal: status $status, expected 130 (SIGINT)"
tr '\r' '\n' <"$work/typescript" | grep -qE "^$estimate" ||
  fail "no progress line on a terminal: $(tr '\r' '\n' <"$work/typescript" | tail -n 5)"
grep -qE $'\r\e\\[Kturns [0-9]+ routes .*, interrupted by SIGINT\r?$' "$work/typescript" ||
  fail "the progress line is not cleared before the summary: $(tail -n 1 "$work/typescript" | cat -v)"
grep -q "recording" "$work/err" && fail "a progress line without a terminal: $(cat "$work/err")"

# Paths it cannot write, refused before anything is made: a missing folder, a folder, the trace's own file.
mkdir "$work/a-folder.mp4"
run_failing 2 "cannot record '$work/missing/x.mp4': " --headless --turns 2 --record "$work/missing/x.mp4"
run_failing 2 "cannot record '$work/a-folder.mp4': it is a directory" --headless --turns 2 --record "$work/a-folder.mp4"
run_failing 2 "the trace '$work/same.mp4' cannot be where the recording goes" --headless --turns 2 \
  --trace "$work/same.mp4" --record "$work/./same.mp4"
run_failing 2 "give a name ending in .mp4 (H.264) or .webm (VP9)" --headless --record "$work/climb.mkv"
[ ! -e "$work/missing" ] && [ ! -e "$work/same.mp4" ] || fail "a refused recording made a file or folder"

# A full disk and a file-size limit: one line, status 1, and no half-written video under its name or beside it.
disk="$work/disk"
mkdir "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>"$work/mount.err"; then
  at_exit+=("umount '$disk' 2>/dev/null")
  run_failing 1 "cannot record '$disk/climb.mp4': No space left on device" --headless --turns 200 --seed 3 \
    --geometry 640x480 --record "$disk/climb.mp4"
  [ -z "$(ls -A "$disk")" ] || fail "a full disk kept part of a recording: $(ls -A "$disk")"
else
  fail "cannot mount a small tmpfs (root is needed): $(cat "$work/mount.err")"
fi
(trap - EXIT; ulimit -f 100 && run_failing 1 "cannot record '$work/limited.webm': File too large" --headless \
  --turns 200 --seed 3 --geometry 640x480 --record "$work/limited.webm"; exit "$failures") || failures=$((failures + $?))
[ -z "$(find "$work" -maxdepth 1 -name '*limited*')" ] || fail "a file-size limit kept part of a recording"

# An earlier recording under the name is replaced; a link planted there is replaced, its target untouched.
echo "not a video" >"$work/target"
ln -s "$work/target" "$work/linked.mp4"
"$program" --headless --turns 2 --seed 3 --geometry 64x48 --settings "$work/none.conf" --record "$work/linked.mp4" \
  >/dev/null 2>"$work/err" || fail "a link at the recording's name: $(cat "$work/err")"
[ "$(cat "$work/target")" = "not a video" ] && [ ! -L "$work/linked.mp4" ] &&
  [ "$(video_field "$work/linked.mp4" codec_name)" = h264 ] || fail "the link planted at the recording's name was followed"

# SIGTERM and SIGINT: the run stops after the turn in hand and the video of what was climbed takes its name,
# whole, a second for each turn done and each wall.
for signal in TERM INT; do
  interrupt_long_run "$signal" --record "$work/cut-$signal.mp4"
  check_cut_short "SIG$signal" $? "$signal" "$work/out" "$work/err" "$work/long-$signal.jsonl"
  done_turns=$(sed -n 's/^turns \([0-9]*\) routes \([0-9]*\) .*/\1/p' "$work/out")
  done_routes=$(sed -n 's/^turns \([0-9]*\) routes \([0-9]*\) .*/\2/p' "$work/out")
  frames=$(video_field "$work/cut-$signal.mp4" nb_read_frames)
  [ -n "$done_turns" ] && [ "$frames" = $((20 * (done_turns + done_routes))) ] ||
    fail "SIG$signal: $frames frames for $done_turns turns and $done_routes walls"
done

[ "$failures" -eq 0 ] && echo "all recording checks passed"
[ "$failures" -eq 0 ]
