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
  use_display Xvfb "$work/xvfb.log"
}

# use_display NAME LOG: once the X server just started has written its display number, DISPLAY names it (and
# nothing else names a display or a window); the test ends if it does not start.
use_display() {
  if ! wait_until 20000 grep -q '[0-9]' "$work/display"; then
    echo "FAIL: $1 did not start: $(tail -n 20 "$2")"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  unset XSCREENSAVER_WINDOW WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# start_xscreensaver ARGUMENTS: XScreenSaver's daemon, run as a user runs it, its one saver Vellomar started with
# these arguments after the program's path (in "$work/home", its HOME); as root the daemon runs as the user
# nobody. daemon_command talks to it; its pid is in $daemon, its log in $work/daemon.log. False, said, when it
# does not answer.
start_xscreensaver() {
  daemon_home="$work/home"
  daemon_as=()
  mkdir -p "$daemon_home"
  if [ "$(id -u)" = 0 ]; then
    chmod 711 "$work"
    chown nobody:nogroup "$daemon_home"
    daemon_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  printf '%s\n' "mode: one" "selected: 0" "timeout: 0:30:00" "lock: False" "fade: False" "unfade: False" \
    "splash: False" "programs: \"Vellomar\" $program $* \\n" >"$daemon_home/.xscreensaver"
  HOME="$daemon_home" "${daemon_as[@]}" xscreensaver -no-splash >"$work/daemon.log" 2>&1 &
  daemon=$!
  started+=("$daemon")
  wait_until 20000 daemon_command -time || { fail "the daemon did not start: $(tail -n 5 "$work/daemon.log")"; return 1; }
}
daemon_command() { HOME="$daemon_home" "${daemon_as[@]}" xscreensaver-command "$@" >/dev/null 2>&1; }

# Starts the program in the background with these arguments (and a settings file of its own); its pid is in
# $pid, its output in $work/out and $work/err.
start() {
  "$program" "$@" --settings "$work/none.conf" >"$work/out" 2>"$work/err" &
  pid=$!
  started+=("$pid")
}

# look WINDOW [X Y W H]: the probe's pixel summary of a window (or a part of it); field NAME picks one number
# out of it.
look() { "$probe" look "$@"; }
field() { sed -n "s/.* $1=\([0-9]*\).*/\1/p" <<<" $2"; }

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

# Every line of the file is a whole record, ending in a newline: the last one is complete or absent.
whole_records() {
  [ ! -s "$1" ] && return 0
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] && ! grep -qv '^{"event":"[a-z]*",.*}$' "$1"
}

# interrupt_long_run SIGNAL OPTIONS...: a headless run of no end with these output options, its trace in
# $work/long-SIGNAL.jsonl, sent the signal once it has traced three turns; returns the run's status, its output
# in $work/out and $work/err.
interrupt_long_run() {
  local signal=$1 run
  shift
  set -m # a background job of a shell with job control does not ignore SIGINT
  "$program" --headless --turns 2000000000 --seed 4 --geometry 200x150 --settings "$work/none.conf" \
    --trace "$work/long-$signal.jsonl" "$@" >"$work/out" 2>"$work/err" &
  run=$!
  set +m
  started+=("$run")
  wait_until 30000 eval '[ "$(cat "$work/long-'"$signal"'.jsonl" 2>/dev/null | grep -c "\"event\":\"turn\"")" -ge 3 ]' ||
    fail "the long run wrote no turns: $(cat "$work/err")"
  kill -s "$signal" "$run"
  wait_until 20000 gone "$run" || fail "SIG$signal did not end the run"
  status_of "$run"
}

# check_cut_short NAME STATUS SIGNAL SUMMARY ERRORS TRACE: a headless run that the signal (INT, TERM) cut short
# ended with 128 plus the signal and nothing on standard error; its summary line says so and counts the turns of
# its trace, which ends with its last whole record. The same for every build (a line may end in CR LF).
check_cut_short() {
  local name=$1 status=$2 signal=$3 summary errors=$5 trace=$6 expected turns
  summary=$(tr -d '\r' <"$4")
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "$name: status $status, expected $expected: $(cat "$errors")"
  grep -qE "^turns [0-9]+ routes .*, interrupted by SIG$signal$" <<<"$summary" ||
    fail "$name: the summary does not say the run was cut short: $summary"
  [ ! -s "$errors" ] || fail "$name: $(cat "$errors")"
  turns=$(grep -c '"event":"turn"' "$trace")
  [ "$(sed -n 's/^turns \([0-9]*\) .*/\1/p' <<<"$summary")" = "$turns" ] ||
    fail "$name: the summary counts other turns than the trace's $turns"
  whole_records "$trace" || fail "$name: the trace ends with half a record"
}

# throwaway_certificate DIR: a self-signed code-signing certificate for tests, DIR/cert.pem, and the same with its
# key as DIR/cert.pfx, whose password is in DIR/pass.txt.
throwaway_certificate() {
  openssl req -x509 -newkey rsa:2048 -keyout "$1/key.pem" -out "$1/cert.pem" -days 2 -nodes \
    -subj "/CN=Vellomar test signing" -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
    >/dev/null 2>&1 &&
    printf 'throw-away\n' >"$1/pass.txt" &&
    openssl pkcs12 -export -out "$1/cert.pfx" -inkey "$1/key.pem" -in "$1/cert.pem" -passout "file:$1/pass.txt"
}

# Ends the test: a line when everything passed, and the number of failures as the status.
finish() {
  [ "$failures" -eq 0 ] && echo "all ${1:-} checks passed"
  exit "$failures"
}

# start_xorg: a real X server with monitors that come and go, Xorg with the dummy driver, on a free display;
# DISPLAY names it and set_monitors lays its monitors out. Xorg runs as root only: a test run by anyone else
# skips (status 77) with a line saying so. The server's log is $work/xorg.log.
start_xorg() {
  if [ "$(id -u)" != 0 ] || ! [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
    echo "SKIP: Xorg with the dummy driver needs root and xserver-xorg-video-dummy"
    exit 77
  fi
  cat >"$work/xorg.conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 1.0-2000.0
  VertRefresh 1.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 4096
  EndSubSection
EndSection
CONF
  Xorg -displayfd 9 -config "$work/xorg.conf" -noreset -nolisten tcp -sharevts -novtswitch \
    -logfile "$work/xorg.log" 9>"$work/display" >"$work/xorg.out" 2>&1 &
  xvfb=$!
  use_display Xorg "$work/xorg.out"
}

# set_monitors WxH+X+Y...: the monitors DUMMY0, DUMMY1, ... on at these sizes and places, every other output
# off (unplugged), as is one given as "off". A mode of any size is made on first use.
set_monitors() {
  local args=() i=0 monitor size w h place name
  for monitor in "$@"; do
    if [ "$monitor" = off ]; then
      args+=(--output "DUMMY$i" --off)
      i=$((i + 1))
      continue
    fi
    size=${monitor%%+*} place=${monitor#*+}
    w=${size%x*} h=${size#*x} name="vm${w}x${h}"
    if ! xrandr --verbose 2>/dev/null | grep -q "^ *$name "; then
      # A modeline of 60 frames a second with short blanking, which the dummy driver takes at any size.
      xrandr --newmode "$name" $(((w + 160) * (h + 30) * 60 / 1000000 + 1)) \
        "$w" $((w + 48)) $((w + 80)) $((w + 160)) "$h" $((h + 3)) $((h + 9)) $((h + 30)) +hsync -vsync 2>/dev/null
    fi
    xrandr --addmode "DUMMY$i" "$name" 2>/dev/null
    args+=(--output "DUMMY$i" --mode "$name" --pos "${place/+/x}")
    i=$((i + 1))
  done
  for ((; i < 4; i++)); do args+=(--output "DUMMY$i" --off); done
  xrandr "${args[@]}"
}

# run_failing STATUS WORD ARGS...: the run ends by itself with that status and exactly one line on standard
# error that says who speaks and holds WORD.
run_failing() {
  local expected=$1 word=$2 status
  shift 2
  timeout 120 "$program" "$@" --settings "$work/none.conf" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$expected" ] || fail "'$*' gave status $status, expected $expected: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$*' printed $(wc -l <"$work/err") lines: $(cat "$work/err")"
  grep -q "^vellomar: .*$word" "$work/err" || fail "'$*': the line does not say '$word': $(cat "$work/err")"
}
