# The shell library of the whole-program tests: a scratch folder, processes that are always ended, failures
# counted, polling with generous limits, and an X server of the test's own. Source it after setting `program`.
# shellcheck shell=bash

work=$(mktemp -d)
failures=0
started=()
xvfb=""
# Extra clean-up a test adds: a command run at exit, before the processes are ended.
at_exit=()

cleanup() {
  local pid action
  for action in "${at_exit[@]}"; do eval "$action"; done
  for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Polls a command every 20 ms until it succeeds; false after the timeout (milliseconds).
wait_until() {
  local timeout=$1
  shift
  local until=$(($(now_ms) + timeout))
  while ! "$@"; do
    [ "$(now_ms)" -ge "$until" ] && return 1
    sleep 0.02
  done
}

# A process that has exited but was not yet waited for counts as gone.
running() {
  [ -r "/proc/$1/stat" ] || return 1
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$state" ] && [ "$state" != Z ]
}
gone() { ! running "$1"; }

# Ends the process if it still runs and returns its status.
status_of() {
  running "$1" && kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# The processes of this program still running that this test started (by their executable's path).
leftover_processes() { pgrep -f "^$program( |$)" 2>/dev/null; }

# start_xvfb DEPTH [WIDTHxHEIGHT [SERVER-OPTIONS...]]: an X server of the test's own on a free display; DISPLAY
# names it; the server's log is $work/xvfb.log.
start_xvfb() {
  Xvfb -displayfd 9 -screen 0 "${2:-1280x800}x$1" -nolisten tcp -noreset "${@:3}" 9>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  if ! wait_until 20000 grep -q '[0-9]' "$work/display"; then
    echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# expect_refused STATUS ARGS...: the program ends by itself with that status, nothing on standard output and
# exactly one line on standard error, which says who speaks.
expect_refused() {
  local expected=$1 status
  shift
  timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$expected" ] || fail "'$*' gave status $status, expected $expected"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$*' printed $(wc -l <"$work/err") lines: $(cat "$work/err")"
  grep -q '^vellomar: ' "$work/err" || fail "'$*': the message does not say who speaks: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "'$*' printed on standard output: $(head -c 300 "$work/out")"
}

# Ends the test: a line when everything passed, and the number of failures as the status.
finish() {
  [ "$failures" -eq 0 ] && echo "all ${1:-} checks passed"
  exit "$failures"
}
