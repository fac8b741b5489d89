#!/usr/bin/env bash
# MATE's and Xfce's screen savers (mate-screensaver, xfce4-screensaver) with Vellomar as installed: each lists
# the desktop entries in share/applications/screensavers and runs the chosen one in a window of its own, named
# to it in XSCREENSAVER_WINDOW. Usage: desktop_savers_test.sh BUILD_DIR PROBE GROUP, where GROUP is one of
#   mate, xfce                    on Xvfb: the daemon, with Vellomar chosen in its settings, shows the climbing
#                                 wall when activated and leaves no Vellomar when deactivated; its settings
#                                 program shows the miniature in its preview pane and ends it on closing; Xfce's
#                                 shows the options of vellomar.xml, and its daemon runs the saver with them
#   mate_monitors, xfce_monitors  on Xorg's dummy driver with two monitors (as root): the daemon starts the
#                                 saver once for each monitor's window, and each shows a wall of its size
# A group whose daemon is not installed skips (status 77).
#
# The daemons run a hack only from their own folder or XScreenSaver's (/usr/libexec/xscreensaver), so the test
# installs the build into a folder of its own (with the prefix /usr, as the package has it) and runs the daemon
# in a mount namespace of its own where that install's hack folder is /usr/libexec/xscreensaver: the system's
# files are never touched. The daemon has a D-Bus session of its own (dbus-run-session), a HOME of the test's
# (its settings in dconf or xfconf there) and no lock, so that deactivating needs no password.
set -u
build="$1"
probe="$2"
group="$3"
here=$(cd "$(dirname "$0")" && pwd)

case "$group" in
mate | mate_monitors) desktop=mate daemon=mate-screensaver ;;
xfce | xfce_monitors) desktop=xfce daemon=xfce4-screensaver ;;
*) echo "unknown group '$group'"; exit 2 ;;
esac
command -v "$daemon" >/dev/null || { echo "SKIP: $daemon is not installed"; exit 77; }
hack_folder=/usr/libexec/xscreensaver
[ -d "$hack_folder" ] || { echo "FAIL: no $hack_folder to show the daemon the hack in (xscreensaver makes it)"; exit 1; }
# A mount namespace is made private from its root, which a chroot must have as a mount point.
mountpoint -q / || { echo "SKIP: / is not a mount point (a chroot not bound onto itself)"; exit 77; }
# The whole test in a D-Bus session of its own, which ends with it.
if [ -z "${VELLOMAR_SAVER_BUS:-}" ]; then
  VELLOMAR_SAVER_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

# The hack as the daemons run it: leftover_processes and the checks below look for this command.
program=$hack_folder/vellomar
source "$here/lib.sh"
limit=20000
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/x11_lsan.supp:print_suppressions=0"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
entry="$work/stage/usr/share/applications/screensavers/vellomar.desktop"
[ -f "$entry" ] || { echo "FAIL: no desktop entry in share/applications/screensavers"; exit 1; }
grep -qx "Exec=$program --root" "$entry" || fail "the entry does not run $program --root: $(grep '^Exec' "$entry")"
grep -qx "TryExec=$program" "$entry" || fail "the entry's TryExec is not $program"
grep -qx 'Categories=Screensaver;' "$entry" || fail "the entry is not in the Screensaver category"

# A session as the desktop's has it, in folders of the test's; the bus's services (dconf, xfconf) see the same.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/stage/usr/share:/usr/local/share:/usr/share"
export XDG_CURRENT_DESKTOP=${desktop^^} NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_DIRS
dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR XDG_DATA_DIRS \
  XDG_CURRENT_DESKTOP NO_AT_BRIDGE || { echo "FAIL: cannot set the session bus's environment"; exit 1; }

# "${in_hack_folder[@]}" COMMAND...: runs the command where the staged hack folder is /usr/libexec/xscreensaver,
# as the same process; as an ordinary user in a user namespace of its own, mapped to root.
in_hack_folder=(unshare --mount --propagation private)
[ "$(id -u)" = 0 ] || in_hack_folder+=(--user --map-root-user)
in_hack_folder+=(-- sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' "$work/stage$hack_folder" "$hack_folder")
# The mount namespace of the daemon or settings program last started, once it is in its own.
namespace=""
namespace_of() { readlink "/proc/$1/ns/mnt" 2>/dev/null; }
enter_namespace_of() {
  local process=$1
  wait_until "$limit" eval '[ "$(namespace_of "$process")" != "$(namespace_of $$)" ]' || return 1
  namespace=$(namespace_of "$process")
}
# The savers running in that namespace (another test's daemon may run the same command).
savers() {
  local pid
  for pid in $(leftover_processes); do
    [ "$(namespace_of "$pid")" = "$namespace" ] && echo "$pid"
  done
}
saver_count() { savers | wc -l; }
no_saver() { [ -z "$(savers)" ]; }
# The window a saver was given, as a number.
window_of() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p'; }
size_of() { xwininfo -id "$1" 2>/dev/null | awk '/^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print w "x" h}'; }
place_of() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x "+" y}'
}

# rock_in SUMMARY: the probe's summary of a picture shows the rock wall all over it: at least 60 % rock-grey, and
# no row or column black from end to end.
rock_in() {
  local size total
  size=$(sed -n 's/^size=\([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$1")
  total=$((${size% *} * ${size#* }))
  [ $(($(field grey "$1") * 10)) -ge $((total * 6)) ] && [ "$(field blackrows "$1")" -eq 0 ] &&
    [ "$(field blackcolumns "$1")" -eq 0 ]
}
# shows_wall FILE X Y W H: the screenshot shows the rock wall there, and the climber's yellow torso.
shows_wall() {
  local stats
  stats=$("$probe" look-ppm "$@" 2>/dev/null) || return 1
  rock_in "$stats" && [ "$(field yellow "$stats")" -ge 100 ]
}
screen_shows_wall() {
  import -window root -depth 8 "$work/screen.ppm" 2>/dev/null && shows_wall "$work/screen.ppm" "$@"
}

# The desktop's settings and commands.
choose_vellomar() {
  case $desktop in
  mate)
    gsettings set org.mate.screensaver mode single &&
      gsettings set org.mate.screensaver themes "['screensavers-vellomar']" &&
      gsettings set org.mate.screensaver lock-enabled false
    ;;
  xfce)
    xfconf-query -c xfce4-screensaver -p /saver/mode -n -t int -s 2 &&
      xfconf-query -c xfce4-screensaver -p /saver/themes/list -n -a -t string -s screensavers-vellomar &&
      xfconf-query -c xfce4-screensaver -p /lock/enabled -n -t bool -s false
    ;;
  esac
}
saver_command() { timeout 20 "$daemon-command" "$@" >>"$work/command.log" 2>&1; }
preferences=$daemon-preferences

daemon_pid=""
start_daemon() {
  # mate-screensaver forks into the background unless told not to; xfce4-screensaver never does.
  local foreground=()
  [ "$desktop" = mate ] && foreground=(--no-daemon)
  "${in_hack_folder[@]}" "$daemon" "${foreground[@]}" --debug >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  started+=("$daemon_pid")
  wait_until "$limit" saver_command --query ||
    { echo "FAIL: $daemon did not start: $(tail -n 20 "$work/daemon.log")"; exit 1; }
  enter_namespace_of "$daemon_pid" || { echo "FAIL: $daemon runs in no namespace of its own"; exit 1; }
  # Ended first at exit, as a session ends it, so that it ends its savers itself.
  at_exit+=('[ -n "$daemon_pid" ] && running "$daemon_pid" && saver_command --exit && wait_until 30000 gone "$daemon_pid"')
}
stop_daemon() {
  saver_command --exit || fail "$daemon-command --exit failed: $(tail -n 3 "$work/command.log")"
  wait_until "$limit" gone "$daemon_pid" || fail "$daemon still runs after --exit"
  daemon_pid=""
}

# activate_and_check MONITOR...: activated, the daemon starts Vellomar once on each monitor (WxH+X+Y), in a
# window of that size and place, and each shows a wall; deactivated, it ends them.
activate_and_check() {
  saver_command --activate || { fail "$daemon-command --activate: $(tail -n 3 "$work/command.log")"; return 1; }
  local wanted=$#
  if ! wait_until "$limit" eval '[ "$(saver_count)" -eq "$wanted" ]'; then
    fail "activated: $(saver_count) savers running, not $wanted: $(grep -i -E 'job|theme|command' "$work/daemon.log" | tail -n 12)"
    return 1
  fi
  local pid window placed=()
  for pid in $(savers); do
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qxF "$program --root ${arguments:+$arguments }" ||
      fail "the saver runs as '$(tr '\0' ' ' <"/proc/$pid/cmdline")'"
    window=$(window_of "$pid")
    [ -n "$window" ] || { fail "the saver was given no XSCREENSAVER_WINDOW"; continue; }
    placed+=("$(size_of "$window")+$(place_of "$window")")
  done
  [ "$(printf '%s\n' "${placed[@]}" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" ] ||
    fail "the savers' windows are ${placed[*]}, not the monitors' $*"
  local monitor size place w h
  for monitor in "$@"; do
    size=${monitor%%+*} place=${monitor#*+}
    w=${size%x*} h=${size#*x}
    wait_until "$limit" screen_shows_wall "${place%+*}" "${place#*+}" "$w" "$h" ||
      fail "activated: no climbing wall on the monitor $monitor: $("$probe" look-ppm "$work/screen.ppm" "${place%+*}" "${place#*+}" "$w" "$h")"
  done
  # With --fps, the frame-rate box in the bottom-left corner (112 by 36, mostly black).
  if [[ " $arguments " == *" --fps "* ]]; then
    place=${1#*+}
    size=${1%%+*}
    [ "$(field black "$("$probe" look-ppm "$work/screen.ppm" "${place%+*}" $((${place#*+} + ${size#*x} - 36)) 112 36)")" -ge 2000 ] ||
      fail "activated with --fps: no frame-rate box"
  fi
  saver_command --deactivate || fail "$daemon-command --deactivate: $(tail -n 3 "$work/command.log")"
  wait_until "$limit" no_saver || fail "Vellomar still runs after --deactivate: $(savers)"
}

# The settings program's preview pane runs the chosen saver as the daemon does, in a window smaller than the
# screen: a miniature of the climb, a screen at least twice the pane's size reduced, so that the climbers' yellow
# torsos cover a quarter or less of what they would at the pane's own size (some 3500 pixels in a pane of about
# 480 by 300, some 800 reduced). The saver ends when the program closes (on Escape, as its dialog does).
shows_miniature() {
  local stats
  stats=$(look "$1" 2>/dev/null) || return 1
  rock_in "$stats" && [ "$(field yellow "$stats")" -ge 100 ] && [ "$(field yellow "$stats")" -le 1800 ]
}
check_preview() {
  "${in_hack_folder[@]}" "$preferences" >"$work/preferences.log" 2>&1 &
  local settings=$! pid window
  started+=("$settings")
  enter_namespace_of "$settings" || { fail "$preferences runs in no namespace of its own"; return; }
  if ! wait_until "$limit" eval '[ "$(saver_count)" -eq 1 ]'; then
    fail "the settings program's preview runs no Vellomar: $(tail -n 5 "$work/preferences.log")"
    return
  fi
  pid=$(savers)
  window=$(window_of "$pid")
  wait_until "$limit" shows_miniature "$window" ||
    fail "the preview pane ($(size_of "$window")) shows no miniature of the climb: $(look "$window")"
  local id
  id=$(xdotool search --onlyvisible --pid "$settings" 2>/dev/null | head -n 1)
  [ -n "$id" ] && timeout 20 xdotool windowfocus --sync "$id" key Escape
  wait_until "$limit" gone "$settings" || fail "the settings program did not close on Escape"
  wait_until "$limit" no_saver || fail "the preview's Vellomar still runs after the settings program closed"
}

# The arguments the daemon adds to the entry's command for Vellomar: none until Xfce's settings set some.
arguments=""
# Xfce's settings program shows the options of the saver's XScreenSaver file in a dialog of its own (driven here
# with the keyboard, as its controls come in turn: the figure size one step up, the frame rate on) and keeps what
# is set as arguments, which its daemon adds to the entry's command.
set_xfce_options() {
  local said configure=xfce4-screensaver-configure.py
  said=$(timeout 20 "$configure" --check screensavers-vellomar 2>&1)
  [ "$said" = "Screensaver vellomar is configurable." ] || { fail "Xfce's settings offer no options for Vellomar: $said"; return 1; }
  "$configure" screensavers-vellomar >"$work/configure.log" 2>&1 &
  local dialog=$! id
  started+=("$dialog")
  wait_until "$limit" eval '[ -n "$(xdotool search --onlyvisible --pid "$dialog" 2>/dev/null)" ]' ||
    { fail "the options dialog did not open: $(tail -n 5 "$work/configure.log")"; return 1; }
  id=$(xdotool search --onlyvisible --pid "$dialog" | head -n 1)
  [ "$(xdotool getwindowname "$id")" = Vellomar ] || fail "the options dialog is named '$(xdotool getwindowname "$id")'"
  timeout 20 xdotool windowfocus --sync "$id" key --delay 200 Tab Right Tab Tab space
  local stored=/screensavers/vellomar/arguments
  arguments="--size 6 --holdspacing 5 --fps"
  wait_until "$limit" eval '[ "$(xfconf-query -c xfce4-screensaver -p "$stored" 2>/dev/null)" = "$arguments" ]' ||
    fail "the options dialog stored '$(xfconf-query -c xfce4-screensaver -p "$stored" 2>&1)', not '$arguments'"
  kill -TERM "$dialog"
  wait_until "$limit" gone "$dialog"
}

test_single() {
  start_xvfb 24
  choose_vellomar || { fail "cannot choose Vellomar in the settings"; return; }
  start_daemon
  # Twice: a second activation starts the saver afresh.
  activate_and_check 1280x800+0+0 && activate_and_check 1280x800+0+0
  [ "$desktop" = xfce ] && set_xfce_options && activate_and_check 1280x800+0+0
  stop_daemon
  check_preview
}

test_monitors() {
  start_xorg
  set_monitors 1920x1080+0+0 1280x1024+1920+0 || { fail "xrandr cannot lay the monitors out"; return; }
  # Queried in full once, as a desktop's display settings do: until then Xorg's dummy driver shows the second
  # monitor only to clients that ask it to look again (GTK in xfce4-screensaver sees one monitor otherwise).
  xrandr >/dev/null
  choose_vellomar || { fail "cannot choose Vellomar in the settings"; return; }
  start_daemon
  activate_and_check 1920x1080+0+0 1280x1024+1920+0
  stop_daemon
}

case "$group" in
mate | xfce) test_single ;;
*_monitors) test_monitors ;;
esac
finish "$group"
