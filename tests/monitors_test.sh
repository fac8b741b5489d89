#!/usr/bin/env bash
# The saver on a real X server with several monitors (Xorg with the dummy driver, whose outputs the test plugs
# in, lays out and unplugs), as a user with two monitors of different sizes runs it. Usage:
# monitors_test.sh PROGRAM PROBE GROUP, where GROUP is one of
#   root        --root on the root window: a wall on each monitor, black where no monitor shows; monitors
#               unplugged and plugged in while it runs; monitors flickering in and out ten times a second
#   fullscreen  --fullscreen: a window on each monitor; monitors coming and going; a key on either ends both
#   pointer     the monitor under the pointer unplugged or moved far away: the pointer the window system moves
#               is not input; every output off ends the saver with one line
#   overlap     a mirrored pair of monitors: one wall, not two drawn over each other; a monitor too small to
#               draw on stays black
#   daemon      XScreenSaver's daemon, which starts the saver once for each monitor's window: each shows a wall
#               of its monitor's size, and the two walls differ
# Each run has an X server of its own, stopped at the end whatever happens; every wait is generous (20 s).
set -u
program="$1"
probe="$2"
group="$3"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
limit=20000
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/x11_lsan.supp:print_suppressions=0"

root_window() { xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }

# wall_on WINDOW X Y W H: the rock wall covers that part of the window, with the climbers at its bottom edge
# (the default yellow torso in its lowest quarter).
wall_on() {
  local stats total bottom
  stats=$(look "$@" 2>/dev/null) || return 1
  total=$(($4 * $5))
  [ $(($(field grey "$stats") * 10)) -ge $((total * 6)) ] && [ "$(field blackrows "$stats")" -eq 0 ] &&
    [ "$(field blackcolumns "$stats")" -eq 0 ] || return 1
  bottom=$(look "$1" "$2" $(($3 + $5 * 3 / 4)) "$4" $(($5 / 4)) 2>/dev/null) || return 1
  [ "$(field yellow "$bottom")" -ge 100 ]
}
# climbed_on X Y W H: the screen's picture in that part, below the gauges, is not the same 2.5 s later: the climb
# there goes on.
climbed_on() {
  local part="$3x$(($4 - 70))+$1+$(($2 + 70))"
  import -window root -crop "$part" +repage "$work/climbed-before.ppm" &&
    sleep 2.5 &&
    import -window root -crop "$part" +repage "$work/climbed-after.ppm" &&
    ! cmp -s "$work/climbed-before.ppm" "$work/climbed-after.ppm"
}
# black_on WINDOW X Y W H: nothing is drawn there.
black_on() {
  local stats
  stats=$(look "$@" 2>/dev/null) || return 1
  [ "$(field black "$stats")" -eq $(($4 * $5)) ]
}

# The program's visible windows, and each one's place and size as WxH+X+Y.
saver_windows() { xdotool search --onlyvisible --name '^Vellomar$' 2>/dev/null; }
window_count() { saver_windows | wc -l; }
placed_windows() {
  local id
  for id in $(saver_windows); do
    xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print w "x" h "+" x "+" y}'
  done | sort
}
windows_are() { [ "$(placed_windows | tr '\n' ' ')" = "$* " ]; }

route_records() { grep -c '"event":"route"' "$work/trace"; }
# A wall started afresh begins again at route 1 (a route topped out and followed by the next is route 2 and on).
first_routes() { grep -c '"event":"route","route":1,' "$work/trace"; }
turn_records() { grep -c '"event":"turn"' "$work/trace"; }
# The pictures the process holds in memory shared with the X server: one for each wall's screen, the turn's
# buffers being ordinary memory.
shared_pictures() { grep -c ' /SYSV' "/proc/$1/maps"; }

# flicker PAUSE TIMES FIRST SECOND: the second monitor unplugged and plugged in again TIMES times, PAUSE
# seconds after each change, ending with both.
flicker() {
  local i
  for ((i = 0; i < $2; i++)); do
    set_monitors "$3" >/dev/null 2>&1
    sleep "$1"
    set_monitors "$3" "$4" >/dev/null 2>&1
    sleep "$1"
  done
}

test_root() {
  set_monitors 1920x1080+0+0 1280x1024+1920+0 || { fail "xrandr cannot lay the monitors out"; return; }
  local root
  root=$(root_window)
  start --root --seed 11 --trace "$work/trace"
  wait_until "$limit" wall_on "$root" 0 0 1920 1080 || fail "root: no wall on the first monitor: $(look "$root" 0 0 1920 1080)"
  wait_until "$limit" wall_on "$root" 1920 0 1280 1024 ||
    fail "root: no wall on the second monitor: $(look "$root" 1920 0 1280 1024)"
  black_on "$root" 1920 1024 1280 56 || fail "root: drawn below the smaller monitor: $(look "$root" 1920 1024 1280 56)"
  grep -q '"event":"route","route":1,"seed":11,"width":1920,"height":1080,' "$work/trace" ||
    fail "root: the trace is not the first monitor's: $(head -c 200 "$work/trace")"

  # The second monitor unplugged: the first goes on with its climb, never started afresh.
  local turns
  set_monitors 1920x1080+0+0
  sleep 1
  turns=$(turn_records)
  wait_until "$limit" eval '[ "$(turn_records)" -ge $((turns + 2)) ]' || fail "root: the first wall stopped"
  [ "$(first_routes)" -eq 1 ] || fail "root: unplugging the second monitor started the first's wall afresh"
  running "$pid" || { fail "root: ended when a monitor was unplugged: $(cat "$work/err")"; return; }

  # Plugged in again, at another place: a wall of its own there.
  set_monitors 1920x1080+0+0 1024x768+1920+300
  wait_until "$limit" wall_on "$root" 1920 300 1024 768 || fail "root: no wall on a monitor plugged in: $(look "$root" 1920 300 1024 768)"
  black_on "$root" 1920 0 1024 300 || fail "root: drawn above the plugged-in monitor"
  [ "$(first_routes)" -eq 1 ] || fail "root: plugging a monitor in started the first's wall afresh"
  turns=$(turn_records)
  wait_until "$limit" eval '[ "$(turn_records)" -ge $((turns + 2)) ]' || fail "root: the first wall stopped when a monitor came"

  # Monitors that flicker in and out ten times a second: the saver stays, and ends with one wall on each.
  flicker 0.1 50 1920x1080+0+0 1280x1024+1920+0
  running "$pid" || { fail "root: ended while monitors flickered: $(cat "$work/err")"; return; }
  wait_until "$limit" wall_on "$root" 1920 0 1280 1024 || fail "root: no wall on the second monitor after the flicker"
  wall_on "$root" 0 0 1920 1080 || fail "root: no wall on the first monitor after the flicker"
  # Slow enough for each change to be laid out: a wall left behind would keep its picture, so that the two
  # monitors' walls never come down to two pictures. (The process's memory would not tell: the libraries' pages
  # count as its own or as shared as other programs come and go, and its allocator keeps what it frees.)
  flicker 0.5 10 1920x1080+0+0 1280x1024+1920+0
  wait_until "$limit" wall_on "$root" 1920 0 1280 1024 || fail "root: no wall on the second monitor after the changes"
  wait_until "$limit" eval '[ "$(shared_pictures "$pid")" -eq 2 ]' ||
    fail "root: $(shared_pictures "$pid") pictures for the two walls after ten monitors unplugged and plugged in"
  [ ! -s "$work/err" ] || fail "root: wrote to standard error: $(head -c 300 "$work/err")"
  kill -TERM "$pid"
  wait_until "$limit" gone "$pid" || fail "root: SIGTERM did not end it"
}

test_fullscreen() {
  set_monitors 1920x1080+0+0 1280x1024+1920+0 || { fail "xrandr cannot lay the monitors out"; return; }
  local root
  root=$(root_window)
  xdotool mousemove 600 400
  start --fullscreen --seed 11
  wait_until "$limit" windows_are 1280x1024+1920+0 1920x1080+0+0 ||
    fail "fullscreen: the windows are $(placed_windows | tr '\n' ' '), not one on each monitor: $(cat "$work/err")"
  wait_until "$limit" wall_on "$root" 0 0 1920 1080 || fail "fullscreen: no wall on the first monitor"
  wait_until "$limit" wall_on "$root" 1920 0 1280 1024 || fail "fullscreen: no wall on the second monitor"
  climbed_on 0 0 1920 1080 || fail "fullscreen: the first monitor's wall stands still"
  climbed_on 1920 0 1280 1024 || fail "fullscreen: the second monitor's wall stands still"
  black_on "$root" 1920 1024 1280 56 || fail "fullscreen: drawn below the smaller monitor"

  set_monitors 1920x1080+0+0
  wait_until "$limit" windows_are 1920x1080+0+0 || fail "fullscreen: unplugged, the windows are $(placed_windows | tr '\n' ' ')"
  set_monitors 1920x1080+0+0 1280x1024+1920+0
  wait_until "$limit" windows_are 1280x1024+1920+0 1920x1080+0+0 ||
    fail "fullscreen: plugged in again, the windows are $(placed_windows | tr '\n' ' ')"
  wait_until "$limit" wall_on "$root" 1920 0 1280 1024 || fail "fullscreen: no wall on the monitor plugged in again"
  climbed_on 1920 0 1280 1024 || fail "fullscreen: the wall on the monitor plugged in again stands still"

  flicker 0.1 50 1920x1080+0+0 1280x1024+1920+0
  running "$pid" || { fail "fullscreen: ended while monitors flickered: $(cat "$work/err")"; return; }
  wait_until "$limit" windows_are 1280x1024+1920+0 1920x1080+0+0 ||
    fail "fullscreen: after the flicker, the windows are $(placed_windows | tr '\n' ' ')"

  # A real move of the pointer over the second monitor ends both.
  xdotool mousemove 2500 500
  sleep 0.2
  xdotool mousemove 2600 600
  wait_until "$limit" gone "$pid" || fail "fullscreen: a move on the second monitor did not end the saver"
  status_of "$pid" || fail "fullscreen: status $?: $(cat "$work/err")"
  [ "$(window_count)" -eq 0 ] || fail "fullscreen: windows left behind"

  # A key ends it too, also once the monitor whose window held the keyboard is gone.
  start --fullscreen --seed 11
  wait_until "$limit" eval '[ "$(window_count)" -eq 2 ]' || fail "fullscreen: no two windows the second time"
  # (xrandr moves the one monitor left to the top-left corner, and the pointer with it.)
  set_monitors off 1280x1024+1920+0
  wait_until "$limit" windows_are 1280x1024+0+0 ||
    fail "fullscreen: the first monitor unplugged, the windows are $(placed_windows | tr '\n' ' ')"
  sleep 0.5
  xdotool key a
  wait_until "$limit" gone "$pid" || fail "fullscreen: a key did not end the saver"
  [ ! -s "$work/err" ] || fail "fullscreen: wrote to standard error: $(head -c 300 "$work/err")"
}

# The monitors as xrandr lists them now, WxH+X+Y each, sorted as placed_windows sorts.
monitors_now() { xrandr --listmonitors | sed -n 's|^ *[0-9]*: [^ ]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*\(+[0-9]*+[0-9]*\) .*|\1x\2\3|p' | sort; }
# Moves the pointer 200 pixels across, away from the nearer edge: a real move of the user's.
move_pointer() {
  local x
  x=$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) .*/\1/p')
  if [ "$x" -ge 200 ]; then xdotool mousemove_relative -- -200 0; else xdotool mousemove_relative 200 0; fi
}

# trace_follows WxH+X+Y SEED: the trace has one monitor record, naming that monitor, and the record after it is a
# route of that monitor's size seeded SEED (a pattern), whose turns follow.
trace_follows() {
  local w h x y line
  IFS='x+' read -r w h x y <<<"$1"
  [ "$(grep -c '"event":"monitor"' "$work/trace")" -eq 1 ] || return 1
  line=$(grep -n '"event":"monitor"' "$work/trace" | cut -d: -f1)
  sed -n "${line}p" "$work/trace" | grep -qx "{\"event\":\"monitor\",\"x\":$x,\"y\":$y,\"width\":$w,\"height\":$h}" &&
    sed -n "$((line + 1))p" "$work/trace" | grep -q "^{\"event\":\"route\",\"route\":[0-9]*,\"seed\":$2,\"width\":$w,\"height\":$h," &&
    [ "$(tail -n +"$((line + 2))" "$work/trace" | grep -c '"event":"turn"')" -ge 2 ]
}

# The monitor under the pointer goes, unplugged or moved far away: the window system moves the pointer onto a
# monitor left, which is no move of the user's. The saver goes on there, and the user's first real move ends it.
# The trace passes to the wall numbered 0 after the change, with a record naming its monitor.
# With every output off there is no monitor to draw on: one line and status 1, as when it starts with none.
test_pointer() {
  local variant root
  for variant in unplugged far-away; do
    set_monitors 1920x1080+0+0 1280x1024+1920+0 || { fail "xrandr cannot lay the monitors out"; return; }
    root=$(root_window)
    xdotool mousemove 500 500
    start --fullscreen --seed 11 --trace "$work/trace"
    wait_until "$limit" windows_are 1280x1024+1920+0 1920x1080+0+0 || fail "$variant: no window on each monitor"
    wait_until "$limit" wall_on "$root" 0 0 1920 1080 || fail "$variant: no wall under the pointer"
    case "$variant" in
      unplugged) xrandr --output DUMMY0 --off ;;
      far-away) xrandr --output DUMMY0 --pos 6000x3000 ;;
    esac
    local monitors
    monitors=$(monitors_now | tr '\n' ' ')
    # shellcheck disable=SC2086
    wait_until "$limit" windows_are $monitors ||
      fail "$variant: the windows are $(placed_windows | tr '\n' ' '), not on the monitors $monitors: $(cat "$work/err")"
    # (The monitor left is the first one xrandr lists: it lays the monitors out from the top-left corner.)
    local left=${monitors%% *} w h x y
    IFS='x+' read -r w h x y <<<"$left"
    wait_until "$limit" wall_on "$root" "$x" "$y" "$w" "$h" || fail "$variant: no wall on the monitor $left"
    climbed_on "$x" "$y" "$w" "$h" || fail "$variant: the wall on the monitor $left stands still"
    grep -q '^{"event":"route","route":1,"seed":11,"width":1920,"height":1080,' "$work/trace" ||
      fail "$variant: the trace did not start on monitor 0: $(head -c 100 "$work/trace")"
    wait_until "$limit" trace_follows "$left" 11 ||
      fail "$variant: the trace does not follow the wall on $left: $(grep -v '"event":"turn"' "$work/trace" | cut -c 1-100)"
    running "$pid" || { fail "$variant: ended when the monitor under the pointer went: $(cat "$work/err")"; continue; }
    move_pointer
    wait_until "$limit" gone "$pid" || fail "$variant: a real move after the monitor went did not end the saver"
    status_of "$pid" || fail "$variant: status $?: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$variant: wrote to standard error: $(head -c 300 "$work/err")"
  done

  # Three monitors, the third below the first: unplugging the first moves none of the others, and the wall that
  # goes on below it becomes number 0 (it was 1, seeded 11 + 1000), its route written as it stands.
  set_monitors 1920x1080+0+0 1280x1024+1920+0 1024x768+0+1080 || { fail "xrandr cannot lay three monitors out"; return; }
  start --fullscreen --seed 11 --trace "$work/trace"
  wait_until "$limit" windows_are 1024x768+0+1080 1280x1024+1920+0 1920x1080+0+0 || fail "three: not a window on each"
  wait_until "$limit" eval '[ "$(turn_records)" -ge 2 ]' || fail "three: no turns traced"
  # The wall below has finished a turn of its own before its neighbour goes: it has moved, and the traced wall,
  # whose turns share its event loop, has made two turns since (the walls start one after another, later on a
  # busy machine).
  climbed_on 0 1080 1024 768 || fail "three: the wall below stands still"
  local traced
  traced=$(turn_records)
  wait_until "$limit" eval '[ "$(turn_records)" -ge $((traced + 2)) ]' || fail "three: the traced wall stopped"
  xrandr --output DUMMY0 --off
  wait_until "$limit" windows_are 1024x768+0+1080 1280x1024+1920+0 ||
    fail "three: the windows are $(placed_windows | tr '\n' ' ')"
  wait_until "$limit" trace_follows 1024x768+0+1080 '101[0-9]' ||
    fail "three: the trace does not follow the wall below: $(grep -v '"event":"turn"' "$work/trace" | cut -c 1-100)"
  # Its turns go on being counted from where they were: a wall started afresh would count from turn 1.
  sed -n '/"event":"monitor"/,$p' "$work/trace" | grep -m 1 '"event":"turn"' | grep -q '"turn":\([2-9]\|[1-9][0-9]\)' ||
    fail "three: the wall below started afresh: $(sed -n '/"event":"monitor"/,$p' "$work/trace" | grep -m 1 '"event":"turn"' | cut -c 1-60)"
  running "$pid" || fail "three: ended: $(cat "$work/err")"
  kill "$pid"
  status_of "$pid"

  set_monitors 1920x1080+0+0 1280x1024+1920+0
  xdotool mousemove 500 500
  start --fullscreen --seed 11
  wait_until "$limit" windows_are 1280x1024+1920+0 1920x1080+0+0 || fail "all off: no window on each monitor"
  xrandr --output DUMMY0 --off --output DUMMY1 --off
  wait_until "$limit" gone "$pid" || fail "all off: still running with no monitor"
  status_of "$pid"
  local status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "vellomar: no monitor can be drawn on" ] ||
    fail "all off: status $status: $(cat "$work/err")"
}

test_overlap() {
  set_monitors 1280x800+0+0 1280x800+0+0 || { fail "xrandr cannot mirror the monitors"; return; }
  start --fullscreen --seed 5
  wait_until "$limit" windows_are 1280x800+0+0 || fail "mirrored: the windows are $(placed_windows | tr '\n' ' ')"
  sleep 1
  [ "$(window_count)" -eq 1 ] || fail "mirrored: $(window_count) windows"
  status_of "$pid"
  start --root --seed 5 --trace "$work/trace"
  wait_until "$limit" wall_on "$(root_window)" 0 0 1280 800 || fail "mirrored: no wall on the root"
  wait_until "$limit" eval '[ "$(turn_records)" -ge 2 ]' || fail "mirrored: no turns"
  [ "$(route_records)" -eq 1 ] || fail "mirrored: $(route_records) routes started"
  status_of "$pid"

  # A monitor too small to draw on stays black, said once; the other runs.
  set_monitors 1280x800+0+0 12x12+1280+0 || { fail "xrandr cannot make a 12x12 monitor"; return; }
  local mode
  for mode in --root --fullscreen; do
    start "$mode" --seed 5
    wait_until "$limit" wall_on "$(root_window)" 0 0 1280 800 || fail "tiny $mode: no wall on the other monitor"
    black_on "$(root_window)" 1280 0 12 12 || fail "tiny $mode: drawn on the 12x12 monitor"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^vellomar: the monitor 12x12 at 1280,0 is too small to draw on' "$work/err" ||
      fail "tiny $mode: $(cat "$work/err")"
    status_of "$pid"
  done
}

# XScreenSaver's daemon, run as a user runs it, with Vellomar as its one saver; each launch writes a trace of
# its own. The daemon launches no saver as root: as root, it runs as the user nobody.
test_daemon() {
  command -v xscreensaver >/dev/null || { echo "SKIP: XScreenSaver is not installed"; exit 77; }
  set_monitors 1920x1080+0+0 1280x1024+1920+0 || { fail "xrandr cannot lay the monitors out"; return; }
  local home="$work/home"
  start_xscreensaver "--root --settings $home/none.conf --trace $home/daemon-\$\$.jsonl" || return
  daemon_command -activate
  wait_until "$limit" eval '[ "$(cat "$home"/daemon-*.jsonl 2>/dev/null | grep -c "\"event\":\"route\"")" -ge 2 ]' ||
    { fail "the daemon did not start two savers: $(tail -n 5 "$work/daemon.log")"; return; }
  local sizes seeds root
  sizes=$(sed -n 's/.*"event":"route","route":1,"seed":[0-9]*,"width":\([0-9]*\),"height":\([0-9]*\),.*/\1x\2/p' \
    "$home"/daemon-*.jsonl | sort | tr '\n' ' ')
  [ "$sizes" = "1280x1024 1920x1080 " ] || fail "daemon: the walls are $sizes, not one of each monitor's size"
  seeds=$(sed -n 's/.*"event":"route","route":1,"seed":\([0-9]*\),.*/\1/p' "$home"/daemon-*.jsonl | sort -u | wc -l)
  [ "$seeds" -eq 2 ] || fail "daemon: both monitors show the same route"
  root=$(root_window)
  wait_until "$limit" wall_on "$root" 0 0 1920 1080 || fail "daemon: no wall on the first monitor: $(look "$root" 0 0 1920 1080)"
  wait_until "$limit" wall_on "$root" 1920 0 1280 1024 || fail "daemon: no wall on the second monitor"
  daemon_command -deactivate
  wait_until "$limit" eval '[ -z "$(leftover_processes)" ]' || fail "daemon: savers left running"
  daemon_command -exit
}

start_xorg
case "$group" in
  root) test_root ;;
  fullscreen) test_fullscreen ;;
  overlap) test_overlap ;;
  pointer) test_pointer ;;
  daemon) test_daemon ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
finish "$group"
