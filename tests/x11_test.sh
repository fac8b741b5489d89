#!/usr/bin/env bash
# The program on a real X server (Xvfb) as a user or XScreenSaver runs it: what it draws, what ends it, and
# how it fails. Usage: x11_test.sh PROGRAM PROBE GROUP, where GROUP is one of
#   window      the ordinary window: draws the scene (with --fps, and the frame-rate box), Esc closes it,
#               nothing else does
#   fullscreen  full screen: a key, a click or a real mouse move ends it; a one-pixel move does not
#   key_during_turn  full screen: a key pressed while a turn animates ends it
#   embedded    --window-id: draws into another program's window, follows its size and exposure, and ends
#               quietly when that window is destroyed
#   root        --root: XSCREENSAVER_WINDOW or the root window; SIGTERM
#   errors      bad window ids, a window of the wrong depth, no display
#   limits      a window too large to draw in ends the saver with one line, a preview pane of extreme proportions
#               never does; every mode opens one connection
#   output      a trace that no program reads, or whose reader stops reading or goes, never holds up the screen
#               or its input; a resize right after a clip; a display that goes away
#   depth8      an 8-bit screen: one line and status 1
#   picture     full screen and on the root window, the screen shows exactly the frames the saver drew
#   noshm       a server without shared memory (MIT-SHM): every mode draws with plain images and goes on
#   dpi         the scale Xft.dpi sets: full screen and under XScreenSaver's daemon, the wall in 96-DPI pixels
#               drawn at the scale
# Each run has an X server of its own on a free display number, stopped at the end whatever happens.
# The checks ask what happened, not how fast: every wait is generous (20 s), so that the tests hold under the
# sanitizers on a busy machine. bench/latency.sh measures how fast a key is answered.
set -u
program="$1"
probe="$2"
group="$3"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
# How long any awaited thing may take, in milliseconds.
limit=20000
# The test's X server has no session bus, as a bare X session has none (a group that wants one starts its own).
unset DBUS_SESSION_BUS_ADDRESS
# Under the sanitizers, leaks inside the system libraries that the toolkit loads on X11 are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/x11_lsan.supp:print_suppressions=0"


# The scene covers the window (or the part of it): at least 60 % rock-grey, little black, and no row or
# column left black from end to end.
scene_covers() {
  local stats size total
  stats=$(look "$@" 2>/dev/null) || return 1
  size=$(sed -n 's/^size=\([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$stats")
  total=$((${size% *} * ${size#* }))
  [ $(($(field grey "$stats") * 10)) -ge $((total * 6)) ] && [ $(($(field black "$stats") * 20)) -le "$total" ] &&
    [ "$(field blackrows "$stats")" -eq 0 ] && [ "$(field blackcolumns "$stats")" -eq 0 ]
}
# The climber's torso (yellow, 255,255,0, the default colour) shows in the window or the part of it.
figure_shows() {
  local stats
  stats=$(look "$@" 2>/dev/null) || return 1
  [ "$(field yellow "$stats")" -ge 100 ]
}

# The program's visible top-level window.
saver_window() { xdotool search --onlyvisible --name '^Vellomar$' 2>/dev/null | head -n 1; }
has_saver_window() { [ -n "$(saver_window)" ]; }

# open_probe_window NAME WIDTH HEIGHT [KIND]: a window of the probe's, driven through ${probe_fd[NAME]};
# its id is in ${window_of[NAME]}.
declare -A probe_fd window_of
open_probe_window() {
  local name=$1 fd
  shift
  mkfifo "$work/$name-in"
  "$probe" window "$@" <"$work/$name-in" >"$work/$name-out" &
  started+=("$!")
  exec {fd}>"$work/$name-in"
  probe_fd[$name]=$fd
  wait_until "$limit" grep -q . "$work/$name-out" || { echo "FAIL: the probe window did not open"; exit 1; }
  window_of[$name]=$(head -n 1 "$work/$name-out")
}
answers() { grep -c '^ok$' "$work/$1-out"; }
# probe_command NAME COMMAND...: sends a command to the probe window and waits for its answer.
probe_command() {
  local name=$1 before
  shift
  before=$(answers "$name")
  echo "$*" >&"${probe_fd[$name]}"
  wait_until "$limit" eval '[ "$(answers '"$name"')" -gt '"$before"' ]' || fail "the probe did not answer '$*'"
}

# expect_gone WHAT: the program ends (soon, within the limit) with status 0.
expect_gone() {
  local what=$1 status
  wait_until "$limit" gone "$pid" || fail "$what: still running after $limit ms"
  status_of "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "$what: status $status: $(cat "$work/err")"
}
expect_quiet() { [ ! -s "$work/err" ] || fail "$1 wrote to standard error: $(head -c 600 "$work/err")"; }

test_window() {
  start --window --seed 3
  wait_until "$limit" has_saver_window || { fail "no window appeared: $(cat "$work/err")"; return; }
  local id
  id=$(saver_window)
  wait_until "$limit" scene_covers "$id" || fail "window: no rock wall: $(look "$id")"
  figure_shows "$id" || fail "window: no yellow torso: $(look "$id")"
  timeout 20 xdotool windowfocus --sync "$id" || fail "window: cannot take the focus"
  # Only Esc closes the ordinary window.
  xdotool key space
  xdotool mousemove --window "$id" 200 200 click 1 mousemove_relative 80 80
  sleep 0.4
  running "$pid" || fail "window: closed on a key, a click or a mouse move other than Esc"
  xdotool key Escape
  expect_gone "window after Esc"
  expect_quiet "window"
  # Without a session bus it started none: the D-Bus library names the one it starts for a display in a property
  # of the display's, which would then exist.
  xprop -root _DBUS_SESSION_BUS_ADDRESS 2>&1 | grep -q 'no such atom' ||
    fail "window: a session bus was started for the display: $(xprop -root _DBUS_SESSION_BUS_ADDRESS 2>&1)"

  # The frame-rate box in the bottom-left corner (112 by 36), the wall around it.
  start --window --seed 3 --fps
  wait_until 10000 has_saver_window || { fail "no window appeared with --fps: $(cat "$work/err")"; return; }
  id=$(saver_window)
  local height
  height=$(look "$id" | sed -n 's/^size=[0-9]*x\([0-9]*\).*/\1/p')
  wait_until 30000 eval '[ "$(field black "$(look "$id" 0 $((height - 36)) 112 36)")" -ge 2000 ]' ||
    fail "window --fps: no frame-rate box: $(look "$id" 0 $((height - 36)) 112 36)"
  [ "$(field colours "$(look "$id" 0 $((height - 36)) 112 36)")" -ge 3 ] || fail "window --fps: no text in the box"
  scene_covers "$id" 0 0 1024 $((height - 40)) || fail "window --fps: no rock wall above the box"
  xdotool windowfocus --sync "$id" key Escape
  expect_gone "window --fps after Esc"
  expect_quiet "window --fps"
}

# Starts full screen and waits until its window shows the scene and holds the keyboard.
start_fullscreen() {
  xdotool mousemove 640 400
  start --fullscreen --seed 3 "$@"
  wait_until "$limit" has_saver_window || { fail "no full-screen window appeared: $(cat "$work/err")"; return 1; }
  local id
  id=$(saver_window)
  wait_until "$limit" scene_covers "$id" || fail "full screen: no rock wall: $(look "$id")"
  local size
  size=$(look "$id" | sed -n 's/^size=\([0-9x]*\).*/\1/p')
  [ "$size" = 1280x800 ] || fail "full screen: window is $size, not the screen's 1280x800"
}

test_fullscreen() {
  if start_fullscreen; then
    xdotool key space
    expect_gone "full screen after a key"
    expect_quiet "full screen"
  fi
  if start_fullscreen; then
    xdotool click 1
    expect_gone "full screen after a click"
  fi
  if start_fullscreen; then
    # The wheel (button 4 to X11) is input like any button.
    xdotool click 4
    expect_gone "full screen after the wheel"
  fi
  if start_fullscreen; then
    # Jitter of a pixel or so, however often, leaves it running.
    xdotool mousemove_relative 1 0
    sleep 0.15
    xdotool mousemove_relative -- 0 1
    sleep 0.15
    xdotool mousemove_relative -- -1 0
    sleep 0.15
    # Three and four pixels from the first place, along each axis: still within the slack.
    xdotool mousemove_relative -- 3 0
    sleep 0.15
    xdotool mousemove_relative -- 0 3
    sleep 0.4
    running "$pid" || fail "full screen ended on a mouse move of four pixels or less"
    xdotool mousemove_relative 50 0
    expect_gone "full screen after a 50-pixel mouse move"
  fi
  if start_fullscreen; then
    # A real move right after the window appeared, before any other: the first one seen counts too.
    xdotool mousemove_relative 0 50
    expect_gone "full screen after its first mouse move"
  fi
}

# A frame never holds up input: a key pressed while a turn is animating ends the program. The probe watches the
# window from one X client and presses the key when a turn's frames begin to be drawn after a still spell.
test_key_during_turn() {
  start_fullscreen --trace "$work/trace.jsonl" || return
  local id answer
  id=$(saver_window)
  wait_until "$limit" grep -q '"event":"turn"' "$work/trace.jsonl" || { fail "key during a turn: no turn ran"; return; }
  answer=$("$probe" key-in-turn "$id") || fail "key during a turn: $answer"
  expect_gone "full screen after a key during a turn"
  expect_quiet "full screen after a key during a turn"
}

test_embedded() {
  open_probe_window pane 400 300
  local win=${window_of[pane]}
  start --window-id "$win" --seed 3
  wait_until "$limit" scene_covers "$win" || fail "embedded: no rock wall in the window: $(look "$win")"
  figure_shows "$win" || fail "embedded: no yellow torso: $(look "$win")"
  [ -z "$(saver_window)" ] || fail "embedded: the program opened a window of its own"

  # Input never ends it.
  xdotool mousemove 100 100 click 1 mousemove 300 250 key space
  sleep 0.3
  running "$pid" || fail "embedded: ended on input"

  # Growing: the new area fills with the scene and the route restarts on the new size, with the figure
  # standing on the new bottom edge.
  probe_command pane resize 640 480
  wait_until "$limit" scene_covers "$win" 400 0 240 480 ||
    fail "embedded: the grown area stays empty: $(look "$win" 400 0 240 480)"
  wait_until "$limit" figure_shows "$win" 0 300 640 180 ||
    fail "embedded: no figure at the new bottom: $(look "$win" 0 300 640 180)"
  scene_covers "$win" || fail "embedded: after growing the window is not covered: $(look "$win")"

  # Exposure: a part covered by another window and uncovered again is drawn again. The part is far from the
  # gauges and from the figures at the bottom of the new route, which the turns redraw anyway.
  probe_command pane cover 400 20 220 100
  [ "$(field black "$(look "$win" 400 20 220 100)")" -eq 22000 ] || fail "embedded: the cover did not cover"
  probe_command pane uncover
  wait_until "$limit" scene_covers "$win" 400 20 220 100 ||
    fail "embedded: an exposed part stays empty: $(look "$win" 400 20 220 100)"

  # Shrinking below the figure's old place: the route restarts and the figure shows again.
  probe_command pane resize 260 200
  wait_until "$limit" figure_shows "$win" || fail "embedded: no figure after shrinking: $(look "$win")"
  scene_covers "$win" || fail "embedded: after shrinking the window is not covered: $(look "$win")"

  probe_command pane destroy
  expect_gone "embedded after its window was destroyed"
  expect_quiet "embedded"

  # A 32-bit window (a composited preview pane) is drawn opaque.
  open_probe_window deep 320 240 argb
  start --window-id "${window_of[deep]}" --seed 3
  wait_until "$limit" scene_covers "${window_of[deep]}" ||
    fail "embedded 32-bit: no rock wall: $(look "${window_of[deep]}")"
  [ "$(field clear "$(look "${window_of[deep]}")")" -eq 0 ] ||
    fail "embedded 32-bit: not opaque: $(look "${window_of[deep]}")"
  probe_command deep destroy
  expect_gone "embedded 32-bit after its window was destroyed"
  expect_quiet "embedded 32-bit"

  # A preview pane of Windows' size shows the climb as on a screen five times larger, reduced: the whole wall,
  # with small climbers (at full size the torsos alone would cover over 2000 pixels).
  open_probe_window mini 152 112
  start --window-id "${window_of[mini]}" --seed 3 --trace "$work/mini.jsonl"
  wait_until "$limit" scene_covers "${window_of[mini]}" || fail "miniature: no rock wall: $(look "${window_of[mini]}")"
  local torso
  torso=$(field yellow "$(look "${window_of[mini]}" 0 56 152 56)")
  [ "$torso" -ge 20 ] && [ "$torso" -le 400 ] || fail "miniature: $torso yellow pixels at the bottom"
  grep -q '"event":"route","route":1,"seed":3,"width":760,"height":560,' "$work/mini.jsonl" ||
    fail "miniature: the route is not on a screen five times the pane: $(head -c 120 "$work/mini.jsonl")"
  probe_command mini destroy
  expect_gone "miniature after its window was destroyed"

  # An input-only window has no pixels.
  open_probe_window glass 320 240 inputonly
  expect_refused 1 --window-id "${window_of[glass]}" --settings "$work/none.conf"
}

test_root() {
  # The daemon's window covers the monitor (the screen); a smaller one is a settings program's preview pane.
  open_probe_window daemon 1280 800
  open_probe_window preview 200 150
  local daemon_window=${window_of[daemon]} preview=${window_of[preview]}
  [ "$daemon_window" = "$(printf '0x%x' "$daemon_window")" ] || fail "the probe printed $daemon_window"

  # XScreenSaver's settings preview passes both, the id in upper-case hex: the window id wins.
  XSCREENSAVER_WINDOW=$daemon_window start -root -window-id "0x$(printf '%X' "$preview")" --seed 3
  wait_until "$limit" scene_covers "$preview" || fail "preview: no rock wall in the -window-id window: $(look "$preview")"
  [ "$(field black "$(look "$daemon_window")")" -eq $((1280 * 800)) ] ||
    fail "preview: XSCREENSAVER_WINDOW was drawn into as well: $(look "$daemon_window")"
  probe_command preview destroy
  expect_gone "preview after its window was destroyed"
  expect_quiet "preview"

  # The daemon's way: XSCREENSAVER_WINDOW in hex, ended by SIGTERM; the wall at the window's own size.
  XSCREENSAVER_WINDOW=$daemon_window start --root --seed 3 --trace "$work/daemon.jsonl"
  wait_until "$limit" scene_covers "$daemon_window" ||
    fail "root: no rock wall in XSCREENSAVER_WINDOW: $(look "$daemon_window")"
  figure_shows "$daemon_window" || fail "root: no yellow torso: $(look "$daemon_window")"
  grep -q '"event":"route","route":1,"seed":3,"width":1280,"height":800,' "$work/daemon.jsonl" ||
    fail "root: the wall is not the window's size: $(head -c 120 "$work/daemon.jsonl")"
  kill -TERM "$pid"
  expect_gone "root after SIGTERM"
  expect_quiet "root"

  # A smaller XSCREENSAVER_WINDOW is a settings program's preview pane (MATE's and Xfce's run the saver there as
  # their daemons do): a miniature, a screen three times the pane's size reduced.
  open_probe_window pane 300 200
  XSCREENSAVER_WINDOW=${window_of[pane]} start --root --seed 3 --trace "$work/pane.jsonl"
  wait_until "$limit" scene_covers "${window_of[pane]}" || fail "root: no rock wall in the pane: $(look "${window_of[pane]}")"
  grep -q '"event":"route","route":1,"seed":3,"width":900,"height":600,' "$work/pane.jsonl" ||
    fail "root: the pane shows no miniature: $(head -c 120 "$work/pane.jsonl")"
  probe_command pane destroy
  expect_gone "root in a pane after the pane was destroyed"
  expect_quiet "root in a pane"

  # XScreenSaver 6.06 writes the id in upper-case hex.
  probe_command daemon cover 0 0 1280 800
  probe_command daemon uncover
  [ "$(field black "$(look "$daemon_window")")" -eq $((1280 * 800)) ] || fail "root: the window was not wiped"
  XSCREENSAVER_WINDOW=0x$(printf '%X' "$daemon_window") start --root --seed 3
  wait_until "$limit" scene_covers "$daemon_window" ||
    fail "root: no rock wall in an upper-case XSCREENSAVER_WINDOW: $(look "$daemon_window")"
  kill -TERM "$pid"
  expect_gone "root (upper-case id) after SIGTERM"
  probe_command daemon destroy

  # Unset, or set to nothing: the root window itself.
  local root unset
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  for unset in "env -u XSCREENSAVER_WINDOW" "env XSCREENSAVER_WINDOW="; do
    # A window over the whole screen, mapped and destroyed, leaves the root window as the server paints it.
    open_probe_window "wipe${#started[@]}" 1280 800
    probe_command "wipe$((${#started[@]} - 1))" destroy
    scene_covers "$root" 300 0 980 800 && fail "root: the root window was not wiped"
    $unset "$program" --root --seed 3 --settings "$work/none.conf" >"$work/out" 2>"$work/err" &
    pid=$!
    started+=("$pid")
    wait_until "$limit" scene_covers "$root" 300 0 980 800 || fail "root ($unset): the root window is not drawn: $(look "$root")"
    kill -TERM "$pid"
    expect_gone "root window ($unset) after SIGTERM"
    expect_quiet "root window ($unset)"
  done

  local value
  for value in garbage 0x 0x12g 12abc " " -5 0; do
    XSCREENSAVER_WINDOW=$value expect_refused 2 --root
    grep -q 'XSCREENSAVER_WINDOW' "$work/err" || fail "the message does not name XSCREENSAVER_WINDOW: $(cat "$work/err")"
  done
}

test_errors() {
  # Well-formed ids that name no window on the display.
  local id
  for id in 0x7fffff0 0X7FFFFF1 123456789; do
    expect_refused 2 --window-id "$id"
    grep -q "no window 0x" "$work/err" || fail "--window-id $id: $(cat "$work/err")"
  done
  XSCREENSAVER_WINDOW=0x7fffff2 expect_refused 2 --root
  XSCREENSAVER_WINDOW=0x7fffff2 expect_refused 2 -root -window-id 0x7fffff3
  expect_refused 2 --window-id 0x7fffff0x
  expect_refused 2 --fullscreen --bogus
  # A bad value of XScreenSaver's options, where a display is there to open windows on.
  expect_refused 2 --window --size 9 --fps
  expect_refused 2 --fullscreen -holdspacing 3

  # A window whose pixels are not 24 or 32-bit TrueColor: the 16-bit root window.
  expect_refused 1 --root --settings "$work/none.conf"
  grep -q 'TrueColor' "$work/err" || fail "a 16-bit window: $(cat "$work/err")"

  # No display: status 1 and one line, whatever the mode.
  local mode
  for mode in --window --fullscreen "--window-id 0x200000" --root; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" $mode --settings "$work/none.conf" \
      >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq 1 ] || fail "$mode with no display: status $status, expected 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$mode with no display: $(cat "$work/err")"
  done
  DISPLAY=:59999 expect_refused 1 --window-id 0x200000
  # A Wayland display that is not there is named as one.
  mkdir -m 700 "$work/runtime"
  DISPLAY="" WAYLAND_DISPLAY=wl-none XDG_RUNTIME_DIR="$work/runtime" expect_refused 1 --window --settings "$work/none.conf"
  grep -q "cannot open Wayland display 'wl-none'" "$work/err" || fail "a Wayland display that is not there: $(cat "$work/err")"
}

# connections PID: how many times that process connected to the X server (the server's audit log).
connections() { grep -c "connected from .*pid=$1 )" "$work/xvfb.log"; }

test_limits() {
  # A pane of extreme proportions is never too large: a narrow, tall one shows the screen its long side allows,
  # one too thin for any miniature is black, and each draws again once it gets its old size back.
  open_probe_window thin 400 300
  local thin=${window_of[thin]}
  start --window-id "$thin" --seed 3 --trace "$work/thin.jsonl"
  wait_until "$limit" scene_covers "$thin" || fail "thin: no rock wall: $(look "$thin")"
  probe_command thin resize 20 600
  wait_until "$limit" grep -q '"event":"route","route":2,"seed":4,"width":540,"height":16200,' "$work/thin.jsonl" ||
    fail "thin: no route on a screen 27 times a 20x600 pane: $(cat "$work/err")"
  wait_until "$limit" scene_covers "$thin" || fail "thin: a 20x600 pane is not drawn: $(look "$thin")"
  # (Only the part on the 800-pixel screen can be read back.)
  probe_command thin resize 1 4000
  wait_until "$limit" eval '[ "$(field black "$(look "$thin" 0 0 1 800)")" -eq 800 ]' ||
    fail "thin: a 1x4000 pane is not black: $(look "$thin" 0 0 1 800)"
  probe_command thin resize 400 300
  wait_until "$limit" grep -q '"event":"route","route":3,"seed":5,"width":800,"height":600,' "$work/thin.jsonl" ||
    fail "thin: no route once the pane had its size back: $(cat "$work/err")"
  wait_until "$limit" scene_covers "$thin" || fail "thin: the pane is not drawn again: $(look "$thin")"
  running "$pid" || fail "thin: ended: $(cat "$work/err")"
  expect_quiet "thin"
  probe_command thin destroy
  expect_gone "thin after its window was destroyed"

  # A window that grows past the largest side the saver draws on: one line and status 1, never a flood of
  # messages or a window left black; one that starts too large likewise.
  open_probe_window pane 400 300
  start --window-id "${window_of[pane]}" --seed 3
  wait_until 30000 scene_covers "${window_of[pane]}" || fail "limits: no rock wall: $(look "${window_of[pane]}")"
  probe_command pane resize 20000 300
  wait_until 30000 gone "$pid" || fail "limits: still running in a window 20000 wide"
  status_of "$pid"
  local status=$?
  [ "$status" -eq 1 ] || fail "limits: a window grown too large gave status $status"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^vellomar: the window is too large to draw in: 20000x300' "$work/err" ||
    fail "limits: a window grown too large: $(head -c 600 "$work/err")"
  open_probe_window wide 16385 200
  expect_refused 1 --window-id "${window_of[wide]}" --settings "$work/none.conf"
  grep -q 'too large' "$work/err" || fail "limits: a window too large from the start: $(cat "$work/err")"

  # A trace that cannot be written ends the drawing modes too, with one line and status 1.
  probe_command pane resize 400 300
  expect_refused 1 --window-id "${window_of[pane]}" --trace /dev/full --settings "$work/none.conf"
  grep -q "trace to '/dev/full': No space left on device" "$work/err" || fail "limits: trace on /dev/full: $(cat "$work/err")"

  # Each mode connects to the display once: no connection to look, then another to draw.
  local mode
  for mode in --root "--window-id ${window_of[pane]}" --window; do
    # shellcheck disable=SC2086
    start $mode --seed 3
    wait_until 30000 eval '[ "$(connections '"$pid"')" -ge 1 ]' || fail "$mode: never connected: $(cat "$work/err")"
    sleep 0.5
    kill -TERM "$pid"
    expect_gone "$mode after SIGTERM"
    [ "$(connections "$pid")" -eq 1 ] || fail "$mode connected $(connections "$pid") times to the display"
  done
}

# The last record of the trace file, or nothing.
last_record() { tail -n 1 "$1" 2>/dev/null; }

test_output() {
  # A FIFO that no program reads is refused at once, before any window shows.
  mkfifo "$work/fifo"
  local mode status
  for mode in --window --fullscreen --root; do
    expect_refused 1 "$mode" --trace "$work/fifo" --settings "$work/none.conf"
    grep -q "trace to '$work/fifo': it is a FIFO that no program reads" "$work/err" || fail "$mode, FIFO: $(cat "$work/err")"
  done

  # A reader that takes nothing, its pipe full at once: the wall shows all the same, and a key still ends the
  # saver, which then says that the trace lost its last records.
  mkfifo "$work/reader-in"
  "$probe" stalled-reader "$work/fifo" <"$work/reader-in" >"$work/reader" &
  started+=("$!")
  local reader_input
  exec {reader_input}>"$work/reader-in"
  wait_until "$limit" grep -q reading "$work/reader" || fail "the stalled reader did not start"
  if start_fullscreen --trace "$work/fifo"; then
    sleep 2
    xdotool key space
    wait_until "$limit" gone "$pid" || fail "full screen with a stalled trace reader: a key did not end it"
    status_of "$pid"
    status=$?
    [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "did not take the last records" "$work/err" ||
      fail "full screen with a stalled trace reader: status $status: $(cat "$work/err")"
  fi

  # A reader that goes: the next record fails with one line and status 1, in a window and on the root window.
  for mode in --window --root; do
    timeout 20 "$program" "$mode" --seed 3 --trace - --settings "$work/none.conf" 2>"$work/err" | head -c 100 >/dev/null
    status=${PIPESTATUS[0]}
    [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "standard output: Broken pipe" "$work/err" ||
      fail "$mode --trace - | head: status $status: $(cat "$work/err")"
  done

  # A resize settling while a clip is in hand (seed 19 clips on its third turn): the new wall starts afresh.
  local try resized=""
  for try in 1 2 3; do
    rm -f "$work/clip.jsonl"
    start --window --seed 19 --trace "$work/clip.jsonl"
    wait_until "$limit" has_saver_window || { fail "resize at a clip: no window: $(cat "$work/err")"; return; }
    wait_until "$limit" eval 'last_record "$work/clip.jsonl" | grep -q "\"clipHand\":[12]"' ||
      { fail "resize at a clip: no clip in the first turns"; return; }
    xdotool windowsize "$(saver_window)" 700 500
    wait_until "$limit" grep -q '"event":"route".*"width":700' "$work/clip.jsonl" ||
      fail "resize at a clip: no new wall: $(cat "$work/err")"
    # The resize counts only if it came before the next turn took the clip in hand away.
    if grep -B 1 '"event":"route".*"width":700' "$work/clip.jsonl" | head -n 1 | grep -q '"clipHand":[12]'; then
      resized=yes
      break
    fi
    kill "$pid"
    status_of "$pid"
  done
  [ -n "$resized" ] || fail "resize at a clip: three tries missed the clip"
  wait_until "$limit" scene_covers "$(saver_window)" || fail "resize at a clip: no wall after it"
  wait_until "$limit" eval '[ "$(grep -A 3 "\"width\":700" "$work/clip.jsonl" | grep -c "\"event\":\"turn\"")" -ge 3 ]' ||
    fail "resize at a clip: the new wall is not climbed"
  running "$pid" || fail "resize at a clip: the saver ended: $(cat "$work/err")"
  expect_quiet "resize at a clip"
  kill "$pid"
  status_of "$pid"

  # A tiny scale factor makes the wall far larger than the screen: refused rather than made.
  QT_SCALE_FACTOR=0.0001 expect_refused 1 --root --settings "$work/none.conf"
  grep -q 'too large to draw in' "$work/err" || fail "a tiny scale factor: $(cat "$work/err")"

  # The X server goes away: one line of the program's own, status 1.
  start --window --seed 3
  expect_display_lost "the X server went"

  # The same while the toolkit, as it starts, waits on a session bus that does not answer (a bus that went with
  # the display): the event loop is held up, and the saver ends all the same.
  : >"$work/display"
  start_xvfb 24
  dbus-daemon --session --nofork --print-address >"$work/bus" 2>/dev/null &
  local bus=$!
  started+=("$bus")
  wait_until "$limit" grep -q . "$work/bus" || { fail "no session bus: $(cat "$work/bus")"; return; }
  kill -STOP "$bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus") start --window --seed 3
  # Qt 6.4 asks the bus once the window shows; newer versions ask it as they start, before any window, where the
  # case cannot be made.
  if wait_until "$limit" has_saver_window; then
    expect_display_lost "the X server went while the session bus stalled"
  else
    echo "note: this toolkit waits on the session bus before it shows a window: no held-up event loop to try"
    status_of "$pid"
  fi
  kill -9 "$bus"
}

# expect_display_lost WHAT: once the saver started last shows its window, its X server is ended; the saver ends
# too, with one line of its own and status 1.
expect_display_lost() {
  local status
  wait_until "$limit" has_saver_window || { fail "$1: no window before: $(cat "$work/err")"; return; }
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=""
  wait_until "$limit" gone "$pid" || fail "$1: the saver outlived its X server"
  status_of "$pid"
  status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^vellomar: lost the connection to the display '$DISPLAY'" "$work/err" ||
    fail "$1: status $status: $(cat "$work/err")"
}

test_depth8() {
  local mode
  for mode in --window --fullscreen; do
    expect_refused 1 "$mode" --settings "$work/none.conf"
    grep -q '8-bit colour' "$work/err" || fail "$mode on an 8-bit screen: $(cat "$work/err")"
  done
}

# turns_in_trace: how many turns the trace holds (0 before it exists).
turns_in_trace() { grep -c '"event":"turn"' "$work/trace.jsonl" 2>/dev/null || true; }

# turns_traced N: the trace holds at least N turns.
turns_traced() { [ "$(turns_in_trace)" -ge "$1" ]; }

# headless_frames_for TURNS: the headless run's frames, one picture per frame, cover at least TURNS turns.
headless_frames_for() {
  [ "${headless_turns:-0}" -ge "$1" ] && return
  headless_turns=$(($1 + 2))
  rm -rf "$work/frames"
  "$program" --headless --seed 3 --geometry 1280x800 --turns "$headless_turns" --frames "$work/frames" \
    --settings "$work/none.conf" >/dev/null || { headless_turns=0; return 1; }
}

# shown_frame FIRST LAST: the number of the headless frame between FIRST and LAST that the screenshot equals,
# or nothing; the count of pixels it differs from FIRST goes to $work/differing.
shown_frame() {
  local frame differing
  for frame in $(seq "$1" "$2"); do
    convert "$work/frames/frame-$(printf %06d "$frame").png" -depth 8 "$work/drawn.ppm"
    differing=$(compare -metric AE "$work/shot.ppm" "$work/drawn.ppm" null: 2>&1)
    [ "$differing" = 0 ] && { echo "$frame"; return; }
    [ "$frame" = "$1" ] && echo "$differing" >"$work/differing"
  done
}

# After each of the first turns, the screen equals, pixel for pixel, one of the headless run's pictures of the turns
# the saver went through while the screenshot was taken (the trace's record of a turn may come just before its last
# frame reaches the screen): the screen only ever shows frames the saver drew, never a mix of two or a part left out.
# The turns are counted around each screenshot, since comparing takes longer than a turn on a busy machine.
test_picture() {
  local headless_turns=0 mode turn before after first last shown
  for mode in --fullscreen --root; do
    rm -f "$work/trace.jsonl"
    start "$mode" --seed 3 --trace "$work/trace.jsonl"
    for turn in 1 2 3; do
      wait_until "$limit" turns_traced "$turn" || { fail "picture $mode: no turn $turn: $(cat "$work/err")"; break; }
      before=$(turns_in_trace)
      import -window root "$work/shot.ppm"
      after=$(turns_in_trace)
      headless_frames_for $((after + 1)) || { fail "picture: the headless run failed"; return; }
      first=$((before * 10 - 1))
      last=$(((after + 1) * 10))
      shown=$(shown_frame "$first" "$last")
      [ -n "$shown" ] || fail "picture $mode: after turn $before the screen is no frame the saver drew between" \
        "$first and $last ($(cat "$work/differing") pixels differ from the first)"
    done
    kill -TERM "$pid"
    expect_gone "picture $mode after SIGTERM"
  done
}

# A server without shared memory (MIT-SHM), as a display forwarded over SSH or a nested server is: every mode
# draws with plain images, keeps running, and ends on SIGTERM.
test_noshm() {
  xdpyinfo -queryExtensions | grep -q MIT-SHM && { fail "noshm: the server offers MIT-SHM"; return; }
  local root mode
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  for mode in --root --fullscreen --window --window-id; do
    # The pane opens last, so that it covers no part of the root window.
    [ "$mode" = --window-id ] && open_probe_window pane 400 300 && mode="--window-id ${window_of[pane]}"
    # shellcheck disable=SC2086
    start $mode --seed 3
    case "$mode" in
      --root) wait_until "$limit" scene_covers "$root" || fail "noshm $mode: no rock wall: $(look "$root")" ;;
      --window-id*)
        wait_until "$limit" scene_covers "${window_of[pane]}" ||
          fail "noshm $mode: no rock wall: $(look "${window_of[pane]}")" ;;
      *)
        wait_until "$limit" has_saver_window || { fail "noshm $mode: no window: $(cat "$work/err")"; continue; }
        wait_until "$limit" scene_covers "$(saver_window)" || fail "noshm $mode: no rock wall: $(look "$(saver_window)")" ;;
    esac
    # Drawn once is not enough: the turns go on being shown.
    sleep 2
    running "$pid" || fail "noshm $mode: ended: $(cat "$work/err")"
    kill -TERM "$pid"
    expect_gone "noshm $mode after SIGTERM"
    expect_quiet "noshm $mode"
  done
}

# The scale a desktop sets with Xft.dpi, which the toolkit follows (no QT_SCALE_FACTOR): the saver works in the
# pixels of a 96-DPI screen and draws at the scale. At 1.25, 1.5 and 2, full screen and in XScreenSaver's
# daemon's window, the wall is the one a screen of the size divided by the scale shows at 96 DPI, route for route,
# and its first picture shows the climbers that many times taller.

# restart_xvfb WIDTHxHEIGHT DPI: a new X server of that size, whose resources set Xft.dpi.
restart_xvfb() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  : >"$work/display"
  start_xvfb 24 "$1"
  echo "Xft.dpi: $2" | xrdb -nocpp -merge - || fail "xrdb cannot set Xft.dpi $2"
}
# first_picture SAVER-PID TRACE: once the wall shows on the screen, the saver is stopped before its first turn
# and the screen's first picture looked at; prints the trace's first route record and the picture's yellowspan.
# False when the first turn began before the wall was seen (the caller starts again).
first_picture() {
  local root stats
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  wait_until "$limit" scene_covers "$root" || { kill -9 "$1"; fail "no wall on the screen: $(look "$root")"; return 2; }
  kill -STOP "$1"
  stats=$(look "$root")
  grep -q '"event":"turn"' "$2" && { kill -9 "$1"; return 1; }
  grep -m 1 '"event":"route"' "$2"
  field yellowspan "$stats"
  kill -9 "$1"
}
# scaled_first_picture MODE: the first picture and route of the saver in that mode (fullscreen or daemon), tried
# again while a first turn overtakes the look.
scaled_first_picture() {
  local try found
  for try in 1 2 3 4 5; do
    rm -f "$work/dpi.jsonl" "$work/home/daemon.jsonl"
    if [ "$1" = fullscreen ]; then
      start --fullscreen --seed 7 --trace "$work/dpi.jsonl"
      found=$(first_picture "$pid" "$work/dpi.jsonl")
    else
      found=$(picture_in_daemon)
    fi
    case $? in
      0) echo "$found"; return 0 ;;
      2) return 1 ;;
    esac
  done
  fail "$1: a turn began before the wall was seen, five times"
  return 1
}
# The first picture under XScreenSaver's daemon, with Vellomar as its one saver.
picture_in_daemon() {
  local home="$work/home" saver status
  start_xscreensaver --root --seed 7 --settings "$home/none.conf" --trace "$home/daemon.jsonl" || return 2
  daemon_command -activate
  wait_until "$limit" eval '[ -n "$(pgrep -f "^$program .*--trace $home/daemon.jsonl")" ]' ||
    { fail "the daemon started no saver: $(tail -n 5 "$work/daemon.log")"; return 2; }
  saver=$(pgrep -f "^$program .*--trace $home/daemon.jsonl" | head -n 1)
  first_picture "$saver" "$home/daemon.jsonl"
  status=$?
  daemon_command -exit
  wait_until "$limit" gone "$daemon" || kill -9 "$daemon"
  return "$status"
}

test_dpi() {
  command -v xscreensaver >/dev/null || { echo "SKIP: XScreenSaver is not installed"; exit 77; }
  local case dpi scale small reference mode scaled span
  for case in "120 125 1024x640" "144 150 853x533" "192 200 640x400"; do
    read -r dpi scale small <<<"$case"
    restart_xvfb "$small" 96
    reference=$(scaled_first_picture fullscreen) || continue
    restart_xvfb 1280x800 "$dpi"
    for mode in fullscreen daemon; do
      scaled=$(scaled_first_picture "$mode") || continue
      [ "$(head -n 1 <<<"$scaled")" = "$(head -n 1 <<<"$reference")" ] ||
        fail "$mode at $dpi DPI: not the wall of a $small screen: $(head -c 100 <<<"$scaled")"
      # The climbers' span is scale times the 96-DPI one, give or take 5 % and three rows: only fully covered
      # pixels count, and the smoothed edges are a row or two at any scale.
      span=$(tail -n 1 <<<"$reference")
      local got=$(($(tail -n 1 <<<"$scaled") * 100)) want=$((span * scale))
      echo "$mode at $dpi DPI: the climbers span $((got / 100)) rows, $span at 96 DPI"
      [ "$got" -ge $((want - want / 20 - 300)) ] && [ "$got" -le $((want + want / 20 + 300)) ] ||
        fail "$mode at $dpi DPI: the climbers span $((got / 100)) rows, not $scale % of $span"
    done
  done
}

# The errors run on a 16-bit screen, whose windows cannot be drawn in; the limits on a server that logs every
# connection.
case "$group" in
  errors) start_xvfb 16 ;;
  depth8) start_xvfb 8 ;;
  limits) start_xvfb 24 1280x800 -audit 4 ;;
  noshm) start_xvfb 24 1280x800 -extension MIT-SHM ;;
  *) start_xvfb 24 ;;
esac
case "$group" in
  window | fullscreen | key_during_turn | embedded | root | errors | limits | output | depth8 | picture | noshm | dpi)
    "test_$group" ;;
  *) echo "unknown group '$group'"; exit 2 ;;
esac
finish "$group"
