#!/usr/bin/env bash
# Under xsecurelock, whose saver_xscreensaver module runs the XScreenSaver hacks of a folder with -root and
# XSCREENSAVER_WINDOW: with Vellomar as the folder's only hack, locking shows the climbing wall, and unlocking
# (or ending the locker) leaves no Vellomar behind. Usage: x11_xsecurelock.sh PROGRAM PROBE
#
# Unlocking needs an authentication module that says yes. Instead of PAM and a password, the test gives
# xsecurelock one of its own through XSECURELOCK_AUTH (an absolute path whose name starts with auth_, as
# xsecurelock requires): a key press starts it, it exits with status 0, and xsecurelock unlocks as after a good
# password. HOME is a folder of the test's, so that no ~/.xscreensaver picks other hacks and no settings of the
# user's are read.
set -u
program="$1"
probe="$2"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/x11_lsan.supp:print_suppressions=0"

command -v xsecurelock >/dev/null || { echo "FAIL: xsecurelock is not installed (.ci/deps installs it)"; exit 1; }
mkdir -p "$work/hacks" "$work/home"
ln -s "$(realpath "$program")" "$work/hacks/vellomar"
printf '#!/bin/sh\nexit 0\n' >"$work/auth_yes"
chmod +x "$work/auth_yes"
start_xvfb 24
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

# The hacks that xsecurelock started from the folder.
vellomar_pids() { pgrep -f "^$work/hacks/vellomar( |$)"; }
vellomar_runs() { [ -n "$(vellomar_pids)" ]; }
no_vellomar() { [ -z "$(vellomar_pids)" ]; }

# The screen shows the wall (mostly rock-grey) and the climber's yellow torso.
wall_shows() {
  local stats
  stats=$("$probe" look "$root" 2>/dev/null) || return 1
  [ "$(field grey "$stats")" -ge $((1280 * 800 * 6 / 10)) ] && [ "$(field yellow "$stats")" -ge 100 ]
}

lock() {
  env -u XDG_CONFIG_HOME HOME="$work/home" XSECURELOCK_SAVER=saver_xscreensaver \
    XSECURELOCK_XSCREENSAVER_PATH="$work/hacks" XSECURELOCK_AUTH="$work/auth_yes" \
    xsecurelock >"$work/locker.log" 2>&1 &
  locker=$!
  started+=("$locker")
  if ! wait_until 10000 vellomar_runs; then
    fail "$1: no Vellomar under the locker: $(cat "$work/locker.log")"
    kill -TERM "$locker"
    wait_until 30000 gone "$locker"
    return 1
  fi
  wait_until 30000 wall_shows || fail "$1: the locked screen shows no climbing wall: $("$probe" look "$root")"
  pgrep -af "^$work/hacks/vellomar" | grep -q -- ' -root$' || fail "$1: the hack was not started with -root"
}

# Unlocked as a user would: a key brings up authentication, which succeeds.
if lock "unlocking"; then
  xdotool key space
  wait_until 10000 gone "$locker" || fail "the locker still runs after a successful authentication"
  status_of "$locker" || fail "the locker ended with status $?: $(cat "$work/locker.log")"
  wait_until 30000 no_vellomar || fail "Vellomar is left behind after unlocking: $(pgrep -af "$work/hacks/vellomar")"
fi

# Ended by a signal (a session going away).
if lock "SIGTERM"; then
  kill -TERM "$locker"
  wait_until 10000 gone "$locker" || fail "the locker still runs after SIGTERM"
  wait_until 30000 no_vellomar || fail "Vellomar is left behind after the locker's SIGTERM: $(pgrep -af "$work/hacks/vellomar")"
fi
finish xsecurelock
