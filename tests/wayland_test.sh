#!/usr/bin/env bash
# The program on a Wayland compositor, as a user of a Wayland session runs it: sway on its headless backend
# (software rendering, no input devices), grim for screenshots, wtype for keys. Usage:
# wayland_test.sh PROGRAM PROBE GROUP, where GROUP is one of
#   window      the ordinary window shows the wall, whether the session names itself Wayland or only
#               WAYLAND_DISPLAY says so; Esc closes it, another key does not
#   fullscreen  full screen covers the whole output; a key ends it
#   refused     a compositor that takes the window out of full screen: the saver ends with one line, status 1
#   x11only     --window-id and --root, with no X display: one line, status 1
#   idle        swayidle starts it full screen after the idle time, as the README shows; a key ends it
#   lost        the compositor goes away under a running window: one line, status 1
#   outputs     a second output plugged in: a full-screen surface and a wall on each; a key ends both
# Each run has a compositor of its own, stopped at the end whatever happens. Sway refuses to run as root: as
# root, it runs as the user nobody in a runtime folder of its own, and the clients reach its socket by path.
set -u
program="$1"
probe="$2"
group="$3"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/wayland_lsan.supp:print_suppressions=0"

width=800
height=600

# A headless sway of the test's own; the clients' environment names its sockets.
start_sway() {
  if ! command -v sway >/dev/null || ! command -v grim >/dev/null || ! command -v wtype >/dev/null; then
    echo "SKIP: sway, grim or wtype is not installed (bash .ci/deps installs them)"
    exit 77
  fi
  swayrun=$(mktemp -d)
  at_exit+=('[ -n "${sway:-}" ] && kill "$sway" 2>/dev/null; wait "${sway:-}" 2>/dev/null; rm -rf "$swayrun"')
  printf 'xwayland disable\noutput HEADLESS-1 resolution %dx%d\n' "$width" "$height" >"$swayrun/config"
  local as=()
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$swayrun"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  env -i PATH="$PATH" HOME="$swayrun" XDG_RUNTIME_DIR="$swayrun" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as[@]}" sway -c "$swayrun/config" >"$work/sway.log" 2>&1 &
  sway=$!
  if ! wait_until 15000 eval 'compgen -G "$swayrun/wayland-[0-9]" >/dev/null && compgen -G "$swayrun/sway-ipc.*" >/dev/null'; then
    echo "SKIP: sway could not start: $(grep -v '^ *$' "$work/sway.log" | tail -n 3)"
    exit 77
  fi
  export WAYLAND_DISPLAY
  WAYLAND_DISPLAY=$(compgen -G "$swayrun/wayland-[0-9]" | head -n 1)
  export SWAYSOCK
  SWAYSOCK=$(compgen -G "$swayrun/sway-ipc.*" | head -n 1)
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE XSCREENSAVER_WINDOW
  # A keyboard that stays, as a session has one: the keys come from short-lived virtual keyboards, which the
  # seat then already offers to the clients.
  wtype -s 3600000 &
  started+=("$!")
  wait_until 10000 eval 'swaymsg -t get_inputs 2>/dev/null | grep -q "\"type\": \"keyboard\""' ||
    { fail "no virtual keyboard: $(swaymsg -t get_inputs 2>&1 | head -n 5)"; exit 1; }
}

# Starts the program in the background with these arguments; its pid is in $pid.
start() {
  "$program" "$@" --seed 3 --settings "$work/none.conf" >"$work/out" 2>"$work/err" &
  pid=$!
  started+=("$pid")
}

# look [X Y W H]: the probe's pixel summary of a screenshot of the output (or of a part of it).
look() { grim -t ppm "$work/shot.ppm" 2>/dev/null && "$probe" look-ppm "$work/shot.ppm" "$@"; }
# The scene covers the output (or the part): at least 60 % rock-grey, little black, no row or column black
# from end to end.
scene_covers() {
  local stats size total
  stats=$(look "$@") || return 1
  size=$(sed -n 's/^size=\([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$stats")
  total=$((${size% *} * ${size#* }))
  [ $(($(field grey "$stats") * 10)) -ge $((total * 6)) ] && [ $(($(field black "$stats") * 20)) -le "$total" ] &&
    [ "$(field blackrows "$stats")" -eq 0 ] && [ "$(field blackcolumns "$stats")" -eq 0 ]
}
# The climber's torso (yellow, the default colour) shows.
figure_shows() { [ "$(field yellow "$(look)")" -ge 100 ]; }

# press KEY: a key from a short-lived virtual keyboard; the program's own processes are noted first.
press() {
  family=$(descendants "$pid")
  wtype -k "$1"
}

# expect_gone_within MS WHAT: the program ended within MS milliseconds of now, with status 0, saying nothing,
# and no process it started is left.
expect_gone_within() {
  local limit=$1 what=$2 status id
  wait_until "$limit" gone "$pid" || fail "$what: still running after $limit ms"
  status_of "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "$what: status $status: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "$what: wrote to standard error: $(head -c 600 "$work/err")"
  for id in $family; do
    running "$id" && fail "$what: process $id it started is left"
  done
}

# The processes a process started, and theirs, by id.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
# The saver among a process's descendants.
saver_under() {
  local id
  for id in $(descendants "$1"); do
    [[ "$(tr '\0' ' ' <"/proc/$id/cmdline" 2>/dev/null)" == "$program "* ]] && echo "$id"
  done
}

# The libraries a run loaded by name, as the dynamic loader reports them into $work/loaded.*.
loaded_libraries() { cat "$work"/loaded.* 2>/dev/null | sed -n 's/.*file=\([^ ]*\).*/\1/p' | sort -u; }

test_window() {
  local session
  for session in wayland ""; do
    rm -f "$work"/loaded.*
    # The saver paints an image: no OpenGL, so no graphics driver is loaded (a driver that is unloaded again at
    # exit leaves what it kept as a leak no one can name).
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loaded" XDG_SESSION_TYPE=$session start --window
    # The compositor tiles the window over the output under its title bar.
    wait_until 10000 scene_covers 0 40 "$width" $((height - 40)) ||
      { fail "window (session '$session'): no rock wall: $(look) $(cat "$work/err")"; continue; }
    wait_until 30000 figure_shows || fail "window (session '$session'): no yellow torso: $(look)"
    press space
    sleep 0.5
    running "$pid" || fail "window (session '$session'): closed on a key other than Esc"
    press Escape
    expect_gone_within 10000 "window (session '$session') after Esc"
    loaded_libraries | grep -q 'libQt6Gui' || fail "window (session '$session'): the loader's report is missing"
    ! loaded_libraries | grep -E '_dri\.so|libEGL_mesa|wayland-egl|libGLX_mesa' ||
      fail "window (session '$session'): a graphics driver was loaded for a picture painted from an image"
  done
}

# Waits until full screen shows the scene over the whole output, the strip where a title bar would be too.
shows_full_screen() {
  wait_until 10000 eval 'scene_covers && scene_covers 0 0 "$width" 24' ||
    { fail "$1: the scene does not cover the output: $(look) / top: $(look 0 0 "$width" 24) $(cat "$work/err")"; return 1; }
  wait_until 30000 figure_shows || fail "$1: no yellow torso: $(look)"
}

test_fullscreen() {
  start --fullscreen
  shows_full_screen "full screen" || return
  sleep 0.5
  running "$pid" || { fail "full screen ended by itself: $(cat "$work/err")"; return; }
  press space
  expect_gone_within 10000 "full screen after a key"
}

test_refused() {
  swaymsg 'for_window [app_id="^vellomar$"] fullscreen disable' >/dev/null || { fail "swaymsg for_window"; return; }
  expect_refused 1 --fullscreen --seed 3 --settings "$work/none.conf"
  grep -q 'full screen' "$work/err" || fail "refused full screen: $(cat "$work/err")"
}

# The compositor goes away under a running saver: one line of the program's own, status 1.
test_lost() {
  start --window
  # The climber too: the compositor's own empty output is grey enough to pass for the rock, and the compositor
  # must go only once the saver is drawing, not while it is still connecting.
  wait_until 10000 eval 'scene_covers 0 40 "$width" $((height - 40)) && figure_shows' ||
    { fail "lost: no window: $(cat "$work/err")"; return; }
  kill "$sway"
  wait "$sway" 2>/dev/null
  sway=""
  wait_until 10000 gone "$pid" || fail "the saver outlived its compositor"
  status_of "$pid"
  local status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
    grep -q "^vellomar: lost the connection to the Wayland display '$WAYLAND_DISPLAY'" "$work/err" ||
    fail "the compositor went: status $status: $(cat "$work/err")"
}

test_x11only() {
  local arguments
  for arguments in "--window-id 0x200000" "--root" "--root --window-id 0x200000"; do
    # shellcheck disable=SC2086
    expect_refused 1 $arguments
    grep -q 'X11' "$work/err" || fail "$arguments on Wayland: $(cat "$work/err")"
  done
  XSCREENSAVER_WINDOW=0x200000 expect_refused 1 --root
}

# Ends a process and everything it started, by their ids.
end_tree() {
  local id
  kill -STOP "$1" 2>/dev/null
  for id in $(descendants "$1"); do kill -9 "$id" 2>/dev/null; done
  kill -9 "$1" 2>/dev/null
}

# The README's recipe for a Wayland session, with an idle time of a second.
test_idle() {
  swayidle -w timeout 1 "$program --fullscreen --seed 3 --settings $work/none.conf" >"$work/swayidle.log" 2>&1 &
  local idle=$!
  started+=("$idle")
  at_exit+=("end_tree $idle")
  wait_until 10000 eval 'pid=$(saver_under "$idle" | head -n 1); [ -n "$pid" ]' ||
    { fail "swayidle started no saver: $(cat "$work/swayidle.log")"; return; }
  shows_full_screen "started by swayidle" || return
  local saver=$pid
  wtype -k space
  wait_until 10000 gone "$saver" || fail "the saver swayidle started is still running after a key"
}

# look_at OUTPUT [X Y W H]: the pixel summary of a screenshot of one output.
look_at() { grim -o "$1" -t ppm "$work/shot-$1.ppm" 2>/dev/null && "$probe" look-ppm "$work/shot-$1.ppm" "${@:2}"; }
# wall_on OUTPUT W H: the output shows a rock wall with the climbers at its bottom edge.
wall_on() {
  local stats bottom
  stats=$(look_at "$1") || return 1
  [ $(($(field grey "$stats") * 10)) -ge $(($2 * $3 * 6)) ] && [ "$(field blackrows "$stats")" -eq 0 ] || return 1
  bottom=$(look_at "$1" 0 $(($3 * 3 / 4)) "$2" $(($3 / 4))) || return 1
  [ "$(field yellow "$bottom")" -ge 100 ]
}
# wall_below_gauges OUTPUT: a screenshot of the output without its top 70 rows, where the gauges are, as PPM.
wall_below_gauges() { grim -o "$1" -t ppm - | convert ppm:- -chop 0x70 ppm:-; }
# The outputs the saver's surfaces are full screen on.
saver_outputs() {
  swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node, output, found):
    if node.get("type") == "output":
        output = node.get("name")
    if node.get("app_id") == "vellomar" and node.get("fullscreen_mode", 0) != 0:
        found.append(output)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child, output, found)
    return found
print(" ".join(sorted(walk(json.load(sys.stdin), None, []))))'
}

# Two outputs of different sizes: a full-screen surface on each, with a wall of its own, the second plugged in
# while the saver runs; a key ends both. (Sway's headless outputs cannot be switched off again: unplugging is
# tested on X11.)
test_outputs() {
  start --fullscreen
  wait_until 10000 eval '[ "$(saver_outputs)" = "HEADLESS-1" ]' ||
    { fail "outputs: full screen on '$(saver_outputs)': $(cat "$work/err")"; return; }
  swaymsg create_output >/dev/null && swaymsg output HEADLESS-2 resolution 640x480 position "$width" 0 >/dev/null ||
    { fail "sway cannot make a second output"; return; }
  wait_until 10000 eval '[ "$(saver_outputs)" = "HEADLESS-1 HEADLESS-2" ]' ||
    { fail "outputs: plugged in, full screen on '$(saver_outputs)', not on both outputs"; return; }
  wait_until 10000 wall_on HEADLESS-1 "$width" "$height" || fail "outputs: no wall on the first output: $(look_at HEADLESS-1)"
  wait_until 10000 wall_on HEADLESS-2 640 480 || fail "outputs: no wall on the second output: $(look_at HEADLESS-2)"
  # Once the saver has settled on the new layout, both walls are still climbed: below the gauges, neither
  # picture stands still.
  for output in HEADLESS-1 HEADLESS-2; do wall_below_gauges "$output" >"$work/before-$output.ppm"; done
  sleep 2.5
  for output in HEADLESS-1 HEADLESS-2; do
    wall_below_gauges "$output" | cmp -s "$work/before-$output.ppm" - &&
      fail "outputs: the wall on $output stood still for 2.5 s: $(look_at "$output")"
  done
  wall_on HEADLESS-2 640 480 || fail "outputs: the second output's wall did not last: $(look_at HEADLESS-2)"
  press space
  expect_gone_within 10000 "outputs after a key"
}

start_sway
case "$group" in
  window | fullscreen | refused | x11only | idle | lost | outputs) "test_$group" ;;
  *) echo "unknown group '$group'"; exit 2 ;;
esac
finish "$group"
