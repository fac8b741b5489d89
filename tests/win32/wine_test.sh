#!/usr/bin/env bash
# The Windows build under Wine, on a Wine prefix of the test run's own.
#   wine_test.sh GROUP WINDOWS_BUILD LINUX_PROGRAM PREFIX
# Groups: prefix (makes the prefix; the others need it), unit (the simulation's and the Win32 layer's unit
# tests), trace (traces byte for byte the same as the Linux build's, and headless runs refused, failing or
# interrupted ending as the Linux build's do), saver (the saver's modes on an X server), dialog (the settings
# dialog and the registry).
# installer: the setup program, installed silently with and without making Vellomar the current saver, over an
# earlier version, interactively with the keyboard, and uninstalled.
# dpi: the full-screen saver at 96, 144 and 192 DPI, drawn at the scale.
# monitors: the full-screen saver on a real X server's monitors of different sizes, a window on each, unplugged
# and plugged back; skips with status 77 where Xorg cannot run.
set -u
group=$1
build=$2
linux=$3
export WINEPREFIX=$4
program=$build/vellomar.scr
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
source "$here/../lib.sh"
export WINEDEBUG=-all
# No .NET or HTML engine: the prefix is made without asking for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

# A Wine server that stays up between the calls of one group, and is gone at the end. A server still ending from
# the group before would take this group's first calls and drop what they write, so it is waited for first; and
# the group waits for its own to end, registry saved, before the next one starts.
restart_wineserver() {
  wineserver -k >/dev/null 2>&1
  wineserver -w
  wineserver -p >/dev/null 2>&1 || fail "the Wine server did not start"
}
keep_wineserver() {
  restart_wineserver
  at_exit+=("wineserver -k >/dev/null 2>&1; wineserver -w")
}

# The Windows name of a file of this machine, as every Wine prefix names it (drive Z: is the root of the file
# system): what `winepath -w` gives for a path outside the prefix, without a Wine process for each name.
windows_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s\n' "${path//\//\\}"
}

# The settings key replaced by the given lines of a .reg file (nothing: the key is removed).
set_registry() {
  {
    printf 'REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Orlenk\\Vellomar]\r\n\r\n'
    if [ $# -gt 0 ]; then
      printf '[HKEY_CURRENT_USER\\Software\\Orlenk\\Vellomar]\r\n'
      printf '%s\r\n' "$@"
    fi
  } >"$work/settings.reg"
  wine regedit /S "$(windows_path "$work/settings.reg")" >"$work/regedit.out" 2>&1 ||
    fail "the settings could not be written to the registry: $(cat "$work/regedit.out")"
}

# start_preview_host SECONDS: the test's host window (tests/win32/preview_host.exe), open that long; its pid in
# $host, what it says in $work/host.out, and the number of its window in $host_window. False when it gives no
# number. The file is emptied here first: the job's own redirection comes only once this shell has gone on, and
# until then an earlier host's number in it would pass for this one's.
start_preview_host() {
  : >"$work/host.out"
  wine "$build/tests/preview_host.exe" "$1" >"$work/host.out" 2>&1 &
  host=$!
  started+=("$host")
  wait_until 30000 grep -q '^[0-9]' "$work/host.out" || return 1
  host_window=$(head -n 1 "$work/host.out" | tr -d '\r')
}

# Pixels of a screenshot: how many have exactly the colour (#RRGGBB): every other pixel made transparent, the
# opaque ones counted.
count_colour() { convert "$1" -alpha off +transparent "$2" -alpha extract -format '%[fx:round(mean*w*h)]' info:; }

case "$group" in
prefix)
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  if ! timeout 280 wineboot -i >"$work/wineboot.log" 2>&1; then
    echo "FAIL: the Wine prefix could not be made: $(tail -n 3 "$work/wineboot.log")"
    exit 1
  fi
  # The tests run on an X server: Wine's X11 driver alone, so that a newer Wine's Wayland driver, tried where
  # no compositor runs, writes no error of its own into a program's output.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >"$work/reg.log" 2>&1 ||
    { echo "FAIL: the Wine prefix's graphics driver could not be set: $(cat "$work/reg.log")"; exit 1; }
  wineserver -w
  echo "the Wine prefix is ready"
  exit 0
  ;;

unit)
  # One self-contained file: it imports only DLLs that Windows itself ships.
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
  [ -n "$imports" ] || fail "no imports read from $program"
  for dll in $imports; do
    case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | comctl32.dll | comdlg32.dll | shell32.dll | msvcrt.dll | api-ms-win-crt-*) ;;
    *) fail "$program needs $dll" ;;
    esac
  done
  echo "imports: $(echo $imports)"
  # What Windows and inventory tools read from the file: the manifest and the version information.
  manifest=$(wrestool -x --raw --type=24 --name=1 "$program" 2>&1)
  for wanted in '<dpiAwareness[^>]*>PerMonitorV2<' 'level="asInvoker"' 'name="Microsoft.Windows.Common-Controls"' \
    'version="6.0.0.0"' '35138b9a-5d96-4fbd-8e2d-a2440225f93a' '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
    grep -q "$wanted" <<<"$manifest" || fail "the manifest lacks $wanted"
  done
  # The icon group: every size Windows shows the saver at.
  wrestool -x --type=14 --name=100 "$program" -o "$work/group.ico" 2>/dev/null
  sizes=$(icotool -l "$work/group.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32.*/\1/p' | tr '\n' ' ')
  [ "$sizes" = "16 24 32 48 256 " ] || fail "the icon group holds the sizes '$sizes', not 16 24 32 48 256"
  version=$(wrestool -x --raw --type=16 "$program" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]' '|')
  project_version=$(sed -n 's/^project(vellomar VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
  for wanted in "CompanyName|*Orlenk" "ProductName|*Vellomar" "FileVersion|*$project_version" \
    "ProductVersion|*$project_version" "OriginalFilename|*vellomar.scr" "LegalCopyright|*Copyright" \
    "FileDescription|*Vellomar"; do
    grep -q "$wanted" <<<"$version" || fail "the version information lacks $wanted: $version"
  done
  # The preview test makes windows: an X server of its own.
  start_xvfb 24 800x600
  keep_wineserver
  for suite in sim_tests win32_tests; do
    if ! wine "$build/tests/$suite.exe" --gtest_brief=1 >"$work/$suite.log" 2>&1; then
      cat "$work/$suite.log"
      fail "$suite failed under Wine"
    fi
    echo "$suite: $(tail -n 1 "$work/$suite.log")"
  done
  ;;

trace)
  keep_wineserver
  # geometry, seed, turns, then the settings as "name value" pairs (value: a number, or "text" for a string)
  runs=(
    "640x480|4242|300|"
    "1024x768|1|400|"
    "320x240|12345|300|"
    "3840x2160|77|30|"
    "1920x1080|31000|200|size 3 holdspacing 7 rope 65280 head 16711680"
    "800x600|99|300|size 6 holdspacing 4"
    "1280x1024|2024|300|size 4"
    # A size stored as text takes its default, a hold spacing out of range is held to 7.
    "1366x768|500|200|size text holdspacing 99"
  )
  for run in "${runs[@]}"; do
    IFS='|' read -r geometry seed turns settings <<<"$run"
    ini=("[General]")
    reg=()
    read -r -a pairs <<<"$settings"
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do
      name=${pairs[i]} value=${pairs[i + 1]}
      ini+=("$name=$value")
      if [ "$value" = text ]; then
        reg+=("\"$name\"=\"$value\"")
      else
        reg+=("$(printf '"%s"=dword:%08x' "$name" "$value")")
      fi
    done
    printf '%s\n' "${ini[@]}" >"$work/settings.conf"
    set_registry "${reg[@]}"
    name="$geometry-seed$seed"
    args=(--headless --geometry "$geometry" --seed "$seed" --turns "$turns")
    if ! "$linux" "${args[@]}" --settings "$work/settings.conf" --trace "$work/linux.jsonl" >/dev/null; then
      fail "$name: the Linux run failed"
      continue
    fi
    if ! wine "$program" "${args[@]}" --trace "$(windows_path "$work/windows.jsonl")" >"$work/out" 2>&1; then
      fail "$name: the Windows run failed: $(cat "$work/out")"
      continue
    fi
    if ! cmp -s "$work/linux.jsonl" "$work/windows.jsonl"; then
      fail "$name ($settings): the traces differ: $(cmp "$work/linux.jsonl" "$work/windows.jsonl" | head -n 1)"
      continue
    fi
    echo "same trace: $name, $(wc -l <"$work/linux.jsonl") records${settings:+, $settings}"
  done
  # The stored values the route record reports: a text size takes 5, a hold spacing of 99 is held to 7.
  grep -q '"size":5,"holdspacing":7' "$work/windows.jsonl" ||
    fail "a size stored as text or a hold spacing out of range was not read as 5 and 7"
  # --size and --holdspacing stand in for the stored values, as on Linux.
  args=(--headless --seed 31999 --geometry 2560x1440 --size 6 --holdspacing 4 --turns 5)
  "$linux" "${args[@]}" --settings "$work/settings.conf" --trace "$work/linux.jsonl" >/dev/null
  wine "$program" "${args[@]}" --trace "$(windows_path "$work/windows.jsonl")" >"$work/out" 2>&1 ||
    fail "--size and --holdspacing: the Windows run failed: $(cat "$work/out")"
  grep -q '"size":6,"holdspacing":4' "$work/windows.jsonl" && cmp -s "$work/linux.jsonl" "$work/windows.jsonl" ||
    fail "--size 6 --holdspacing 4 on Windows: $(head -c 200 "$work/windows.jsonl")"
  # --help lists what the Windows saver takes, and nothing it refuses.
  wine "$program" --help >"$work/help" 2>&1 || fail "--help failed: $(cat "$work/help")"
  for taken in /s /p /c --headless --trace --size --holdspacing --turns --geometry; do
    grep -q -- "$taken" "$work/help" || fail "--help does not list $taken"
  done
  for refused in --window --fullscreen --window-id --root --config --settings --frames --fps; do
    if grep -q -- "$refused\b" "$work/help"; then fail "--help lists $refused, which Windows refuses"; fi
    wine "$program" "$refused" >"$work/out" 2>&1
    status=$?
    [ "$status" = 2 ] && grep -q "is not available on Windows" "$work/out" ||
      fail "$refused on Windows: status $status: $(cat "$work/out")"
  done
  # A refusal is one line through the runner's reporting, with what the user gave escaped, as on Linux.
  wine "$program" /p >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] && [ "$(tr -d '\r' <"$work/err")" = "vellomar: /p needs the number of the window to draw in" ] ||
    fail "/p without a window: status $status: $(cat "$work/err")"
  esc=$'\e'
  wine "$program" --headless --seed "${esc}[31m1" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^vellomar: .*\\x1b\[31m1' "$work/err" &&
    ! grep -q "$esc" "$work/err" || fail "a refused seed with an escape: status $status: $(od -c "$work/err" | head -3)"
  # The summary that cannot be written fails the run, as on Linux.
  wine "$program" --headless --turns 5 --trace "$(windows_path "$work/closed.jsonl")" >&- 2>"$work/err"
  status=$?
  [ "$status" = 1 ] && grep -q '^vellomar: cannot write the summary to standard output' "$work/err" ||
    fail "the summary to a closed standard output: status $status: $(cat "$work/err")"

  # Cut short by an interrupt: the Linux build by SIGINT, the Windows build by its console's Ctrl+C (a program
  # started from a console is on it; Wine delivers the Ctrl+C as SIGINT to its process). Both end the same way.
  # The Windows program's process, by a name only this test's command line holds (Wine writes the program's
  # command line as one string, the host's as separate arguments).
  marker=$(basename "$work")
  windows_process() { pgrep -f "^[^ ]*vellomar\.scr --headless .*$marker"; }
  long=(--headless --turns 2000000000 --seed 4 --geometry 200x150)
  for run in linux windows; do
    trace="$work/cut-$run.jsonl"
    if [ "$run" = linux ]; then
      set -m # a background job of a shell with job control does not ignore SIGINT
      "$linux" "${long[@]}" --settings "$work/none.conf" --trace "$trace" >"$work/out" 2>"$work/err" &
      runner=$!
      set +m
      target=$runner
    else
      wine "$build/tests/console_host.exe" "$(windows_path "$program")" "${long[@]}" --trace "$(windows_path "$trace")" \
        >"$work/out" 2>"$work/err" &
      runner=$!
      wait_until 60000 windows_process >/dev/null || fail "$run: the program did not start: $(cat "$work/err")"
      target=$(windows_process)
    fi
    started+=("$runner")
    wait_until 30000 eval '[ "$(cat "$trace" 2>/dev/null | grep -c "\"event\":\"turn\"")" -ge 3 ]' ||
      fail "$run: the long run wrote no turns: $(cat "$work/err")"
    kill -INT "$target"
    wait_until 15000 gone "$runner" || fail "$run: the interrupt did not end the run"
    status_of "$runner"
    check_cut_short "$run, interrupted" $? INT "$work/out" "$work/err" "$trace"
  done
  ;;

saver)
  start_xvfb 24 800x600
  keep_wineserver
  set_registry
  # A window of this program on the X server, by its name.
  x_window() { xwininfo -root -tree 2>/dev/null | grep -m1 "\"$1\": (\"vellomar.scr\"" | awk '{print $1}'; }
  has_window() { [ -n "$(x_window "$1")" ]; }
  start_saver() {
    wine "$program" "$@" >"$work/saver.out" 2>&1 &
    saver=$!
    started+=("$saver")
  }

  # /s: the wall full screen, with the climber and belayer in the default colours; a small jiggle of the mouse
  # leaves it, a real move ends it.
  xdotool mousemove 400 300
  start_saver /s
  wait_until 30000 has_window Vellomar || fail "/s showed no window"
  sleep 4
  import -window root "$work/full.png"
  read -r width height <<<"$(identify -format '%w %h' "$work/full.png")"
  [ "$width" = 800 ] && [ "$height" = 600 ] || fail "the screenshot is ${width}x$height"
  saturation=$(convert "$work/full.png" -colorspace HSL -channel G -separate -format '%[fx:mean]' info:)
  lightness=$(convert "$work/full.png" -colorspace HSL -channel B -separate -format '%[fx:mean]' info:)
  awk -v s="$saturation" -v l="$lightness" 'BEGIN { exit !(s < 0.2 && l > 0.25 && l < 0.75) }' ||
    fail "the screen is not grey rock (saturation $saturation, lightness $lightness)"
  yellow=$(count_colour "$work/full.png" '#FFFF00')
  navy=$(count_colour "$work/full.png" '#000080')
  [ "$yellow" -gt 100 ] && [ "$navy" -gt 100 ] ||
    fail "the figures' torso and legs are missing ($yellow yellow, $navy navy pixels)"
  # Moves of up to four pixels from the first place seen, along either axis, are jitter, as on Linux.
  xdotool mousemove 402 301
  sleep 1
  xdotool mousemove 404 303
  sleep 1
  xdotool mousemove 403 304
  sleep 1
  running "$saver" || fail "a mouse jiggle of four pixels or less ended the saver"
  xdotool mousemove 600 500
  wait_until 15000 gone "$saver" || fail "/s did not end on a mouse move"
  status_of "$saver" || fail "/s ended with status $? after a mouse move"

  # A key ends it too (the X server has no window manager: the window is given the focus by hand).
  start_saver /s
  wait_until 30000 has_window Vellomar || fail "/s showed no window the second time"
  sleep 2
  xdotool windowfocus "$(x_window Vellomar)"
  sleep 1
  xdotool key space
  wait_until 15000 gone "$saver" || fail "/s did not end on a key"

  # Another program taking the activation ends it. (A monitor that goes takes it too, and gives it to no one: that
  # ends nothing, in the monitors group.)
  start_saver /s
  wait_until 30000 has_window Vellomar || fail "/s showed no window for another program to take the activation from"
  sleep 2
  xdotool windowfocus "$(x_window Vellomar)"
  sleep 1
  running "$saver" || fail "/s ended on being given the focus: $(cat "$work/saver.out")"
  wine notepad >"$work/notepad.out" 2>&1 &
  notepad=$!
  started+=("$notepad")
  wait_until 15000 gone "$saver" || fail "/s did not end when another program took the activation"
  status_of "$saver" || fail "/s ended with status $? when another program took the activation"
  status_of "$notepad"
  notepad_gone() { ! xwininfo -root -tree | grep -q '("notepad.exe"'; }
  wait_until 15000 notepad_gone || fail "the other program's window stayed"

  # The wheel ends it, like a button.
  start_saver /s
  wait_until 30000 has_window Vellomar || fail "/s showed no window the third time"
  sleep 2
  xdotool mousemove 400 300
  sleep 1
  xdotool click 4
  wait_until 15000 gone "$saver" || fail "/s did not end on the wheel"

  # /p: the saver's window made inside another program's window, at its size, and ended when it closes. (Wine
  # shows nothing a process draws into another process's window, so its pixels are looked at by win32_tests,
  # whose preview draws into a host window of its own process.)
  start_preview_host 12 || fail "the preview host gave no window number"
  start_saver /p "$host_window"
  wait_until 60000 grep -q 'child' "$work/host.out"
  grep -q '^child 320x240 in 320x240' "$work/host.out" ||
    fail "/p made no window filling the host's: $(tail -n 1 "$work/host.out"); the saver: $(cat "$work/saver.out")"
  # The host reports the child as soon as it is made: the preview is given time to draw before it is looked at.
  sleep 3
  running "$saver" || fail "/p $host_window ended early: $(cat "$work/saver.out")"
  has_window Vellomar && fail "/p made a top-level window"
  import -window root -crop 100x100+400+300 "$work/outside.png"
  [ "$(count_colour "$work/outside.png" '#000000')" -eq 10000 ] || fail "the preview drew outside its window"
  wait_until 30000 gone "$host" || fail "the preview host did not close"
  wait_until 15000 gone "$saver" || fail "the preview did not end with its window"

  # A host that dies without closing its window (killed) takes the preview with it.
  start_preview_host 120 || fail "the second preview host gave no window number"
  start_saver /p "$host_window"
  wait_until 60000 grep -q 'child' "$work/host.out"
  grep -q '^child ' "$work/host.out" ||
    fail "/p made no window in the second host: $(tail -n 1 "$work/host.out"); the saver: $(cat "$work/saver.out")"
  pkill -9 -f 'preview_host\.exe 120'
  wait_until 15000 gone "$saver" || fail "the preview outlived its killed host"
  status_of "$saver" || fail "the preview of a killed host ended with status $?: $(cat "$work/saver.out")"


  # /p with no usable window: the saver ends at once, drawing nothing.
  for bad in "/p 12345678" "/p garbage" "/p"; do
    read -r -a words <<<"$bad"
    timeout 30 wine "$program" "${words[@]}" >"$work/bad.out" 2>&1
    status=$?
    [ "$status" -eq 1 ] || [ "$status" -eq 2 ] || fail "'$bad' ended with status $status"
    grep -q '^vellomar: ' "$work/bad.out" || fail "'$bad' said nothing: $(cat "$work/bad.out")"
    has_window Vellomar && fail "'$bad' left a window"
  done
  ;;

dialog)
  start_xvfb 24 800x600
  keep_wineserver
  # value name, then its REG_DWORD as reg query shows it
  expected_defaults=(size 0x4 holdspacing 0x5 head 0x0 torso 0xffff upperarm 0xffff lowerarm 0x408080
    upperleg 0x800000 lowerleg 0x800000 rope 0xff chalkbag 0x80 boots 0x80)
  # Opens the dialog, presses a key in it and waits for it to end.
  dialog_with_key() {
    wine "$program" "$1" >"$work/dialog.out" 2>&1 &
    local dialog=$!
    started+=("$dialog")
    local window=""
    wait_until 30000 eval '[ -n "$(xwininfo -root -tree | grep -m1 "\"Configure\": (\"vellomar.scr" | awk "{print \$1}")" ]' ||
      fail "$1 showed no dialog"
    window=$(xwininfo -root -tree | grep -m1 '"Configure": ("vellomar.scr' | awk '{print $1}')
    sleep 1
    # With no owner, the dialog stands in the middle of the screen (800 by 600), give or take its frame.
    local x y w h
    read -r x y w h <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
      /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')"
    [ $((2 * x + w - 800)) -le 40 ] && [ $((2 * x + w - 800)) -ge -40 ] && [ $((2 * y + h - 600)) -le 60 ] &&
      [ $((2 * y + h - 600)) -ge -60 ] || fail "$1: the dialog is not in the middle of the screen: $w x $h at $x,$y"
    import -window root "$work/dialog.png"
    xdotool windowfocus "$window"
    sleep 1
    xdotool key "$2"
    wait_until 15000 gone "$dialog" || fail "$1: the dialog did not close on $2"
  }
  expect_values() {
    wine reg query 'HKCU\Software\Orlenk\Vellomar' >"$work/query" 2>&1
    local values=("$@")
    for ((i = 0; i < ${#values[@]}; i += 2)); do
      grep -Eq "^ +${values[i]} +REG_DWORD +${values[i + 1]}\s*\$" "$work/query" ||
        fail "$label: ${values[i]} is not the REG_DWORD ${values[i + 1]}: $(grep " ${values[i]} " "$work/query")"
    done
  }

  # No key yet: OK stores all eleven values, the size as the dialog's 4.
  label="OK with no key"
  set_registry
  dialog_with_key /c Return
  expect_values "${expected_defaults[@]}"
  [ "$(grep -c REG_DWORD "$work/query")" -eq 11 ] || fail "$label: not eleven values: $(cat "$work/query")"
  [ "$(count_colour "$work/dialog.png" '#FFFF00')" -gt 50 ] || fail "the dialog's swatches show no yellow"

  # A size out of range is shown held to 6, a hold spacing stored as text as its default; OK stores both.
  label="OK with bad values"
  set_registry '"size"=dword:00000009' '"holdspacing"="7"' '"rope"=dword:0000ff00'
  dialog_with_key /c Return
  expect_values size 0x6 holdspacing 0x5 rope 0xff00 torso 0xffff

  # Cancel (Esc) writes nothing.
  label="Cancel"
  set_registry '"size"=dword:00000003'
  dialog_with_key /c Escape
  wine reg query 'HKCU\Software\Orlenk\Vellomar' >"$work/query" 2>&1
  [ "$(grep -c REG_ "$work/query")" -eq 1 ] || fail "Cancel wrote values: $(cat "$work/query")"

  # A key that cannot be written: OK says so and the dialog stays open. (Last: the key stays locked.)
  wine "$build/tests/deny_settings.exe" >"$work/deny.out" 2>&1 || fail "the key could not be locked: $(cat "$work/deny.out")"
  configure_windows() { xwininfo -root -tree | grep -c '"Configure": ("vellomar.scr'; }
  wine "$program" /c >"$work/dialog.out" 2>&1 &
  dialog=$!
  started+=("$dialog")
  wait_until 30000 eval '[ "$(configure_windows)" -ge 1 ]' || fail "the dialog did not open on a locked key"
  sleep 1
  xdotool windowfocus "$(xwininfo -root -tree | grep -m1 '"Configure": ("vellomar.scr' | awk '{print $1}')"
  sleep 1
  xdotool key Return
  wait_until 15000 eval '[ "$(configure_windows)" -ge 2 ]' || fail "a failed save showed no message"
  sleep 1
  running "$dialog" || fail "the dialog closed after a failed save"
  # A key that may only be read is read all the same: the saver takes the size stored there, 3.
  wine "$program" --headless --turns 1 --seed 3 --trace "$(windows_path "$work/locked.jsonl")" >/dev/null 2>&1
  grep -q '"size":3,' "$work/locked.jsonl" || fail "a read-only key was not read: $(head -c 120 "$work/locked.jsonl")"
  ;;

installer)
  if ! command -v makensis >/dev/null; then
    echo "SKIP: makensis is not installed (bash .ci/deps installs nsis)"
    exit 77
  fi
  version=$(sed -n 's/^project(vellomar VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
  setup=$build/vellomar-$version-setup.exe
  [ -f "$setup" ] || { echo "FAIL: no $setup (the Windows build makes it where makensis is found)"; exit 1; }
  # The interactive run needs an X server, and Wine's desktop must know it from the start.
  start_xvfb 24 800x600
  keep_wineserver
  installed=$WINEPREFIX/drive_c/windows/system32/vellomar.scr
  # use_folder 'C:\...': the uninstaller's folder, as Windows names it and as a path of this machine.
  use_folder() {
    folder_windows=$1
    local below=${1#C:\\}
    folder="$WINEPREFIX/drive_c/${below//\\//}"
  }
  use_folder 'C:\Program Files\Vellomar'
  desktop='HKCU\Control Panel\Desktop'
  ours='C:\windows\system32\vellomar.scr'

  # The user's screen saver as the registry holds it, "-" for none.
  screensaver() {
    local value
    value=$(wine reg query "$desktop" /v SCRNSAVE.EXE 2>/dev/null | tr -d '\r' | sed -n 's/^ *SCRNSAVE.EXE *REG_SZ *//p')
    echo "${value:--}"
  }
  set_screensaver() {
    if [ "$1" = - ]; then
      wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
    else
      wine reg add "$desktop" /v SCRNSAVE.EXE /t REG_SZ /d "$1" /f >/dev/null 2>&1
    fi
    [ "$(screensaver)" = "$1" ] || fail "SCRNSAVE.EXE could not be set to $1"
  }
  # The uninstaller copies itself to a temporary folder and runs the copy: done when the copy has ended.
  uninstaller_running() { pgrep -f 'nsu[^ ]*\.tmp.Un\.exe' >/dev/null; }
  uninstall() {
    wine "$folder_windows\\uninstall.exe" /S >"$work/uninstall.out" 2>&1 ||
      fail "$label: the uninstaller failed: $(cat "$work/uninstall.out")"
    wait_until 60000 eval '! uninstaller_running' || fail "$label: the uninstaller's copy did not end"
  }
  # entry_values VIEW: the values of the uninstall entries whose name is Vellomar, in the registry's 32- or 64-bit
  # view, as "name type data" lines.
  entry_values() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s "/reg:$1" 2>/dev/null | tr -d '\r' |
      awk '/^HKEY/ {ours = tolower($0) ~ /\\vellomar$/; next} ours && NF >= 3 {$1 = $1; print}'
  }
  # check_installed VERSION SCR: the saver is SCR, the uninstaller is there, one entry in the 64-bit view says so.
  check_installed() {
    cmp -s "$installed" "$2" || fail "$label: the saver in system32 is not $(basename "$2")"
    [ -f "$folder/uninstall.exe" ] || fail "$label: no uninstaller in $folder"
    entry_values 64 >"$work/entry"
    local kb=$((($(stat -c %s "$installed") + $(stat -c %s "$folder/uninstall.exe")) / 1024)) size
    local expected=("DisplayName REG_SZ Vellomar" "DisplayVersion REG_SZ $1" "Publisher REG_SZ Orlenk"
      "DisplayIcon REG_SZ C:\\windows\\System32\\vellomar.scr"
      "InstallLocation REG_SZ $folder_windows" "UninstallString REG_SZ \"$folder_windows\\uninstall.exe\""
      "QuietUninstallString REG_SZ \"$folder_windows\\uninstall.exe\" /S"
      "NoModify REG_DWORD 0x1" "NoRepair REG_DWORD 0x1")
    for line in "${expected[@]}"; do
      grep -qixF "$line" "$work/entry" || fail "$label: the entry lacks '$line': $(tr '\n' ';' <"$work/entry")"
    done
    [ "$(grep -c '^DisplayName ' "$work/entry")" = 1 ] || fail "$label: not one entry: $(tr '\n' ';' <"$work/entry")"
    size=$(($(sed -n 's/^EstimatedSize REG_DWORD //p' "$work/entry")))
    [ "$size" -ge $((kb - 2)) ] && [ "$size" -le "$kb" ] || fail "$label: EstimatedSize is $size KB, the files $kb KB"
    [ -z "$(entry_values 32)" ] || fail "$label: an entry in the 32-bit view: $(entry_values 32 | tr '\n' ';')"
  }
  check_uninstalled() {
    [ ! -e "$installed" ] || fail "$label: the saver is still in system32"
    [ ! -e "$folder" ] || fail "$label: $folder is still there: $(ls "$folder")"
    [ -z "$(entry_values 64)" ] || fail "$label: the entry is still there: $(entry_values 64 | tr '\n' ';')"
    wine reg query 'HKCU\Software\Orlenk\Vellomar' /v size 2>/dev/null | grep -q 'size *REG_DWORD *0x5' ||
      fail "$label: the uninstaller removed the settings"
  }

  # The next version, to install over this one: another version string and a saver that differs, both signed
  # (the setup program and the uninstaller it writes) with a throw-away certificate where the tools are.
  next="${version%.*}.$((${version##*.} + 1))"
  cp "$program" "$work/next.scr" && printf 'next' >>"$work/next.scr"
  signing=()
  if command -v osslsigncode >/dev/null && command -v openssl >/dev/null && throwaway_certificate "$work"; then
    signing=("-DSIGN_PFX=$work/cert.pfx" "-DSIGN_PASSWORD_FILE=$work/pass.txt")
  else
    echo "note: osslsigncode or openssl missing, the next version is not signed"
  fi
  makensis -V2 -WX "-DVERSION=$next" "-DSCR=$work/next.scr" "-DOUTFILE=$work/vellomar-next-setup.exe" "${signing[@]}" \
    "$build/platform/win32/installer/vellomar.nsi" >"$work/makensis.out" 2>&1 ||
    fail "the next version's setup program could not be made: $(cat "$work/makensis.out")"

  set_registry '"size"=dword:00000005'
  # A bad value of /CURRENT= ends the setup program before it does anything.
  label="/CURRENT=yes"
  wine "$setup" /S /CURRENT=yes >/dev/null 2>&1
  status=$?
  [ "$status" = 2 ] || fail "$label: status $status, not 2"
  [ ! -e "$installed" ] && [ -z "$(entry_values 64)" ] || fail "$label: something was installed"

  # SCRNSAVE.EXE before | the setup's options | after installing | after uninstalling, "-" for no value and
  # "ours" for the installed saver; an upgrade in between where the last column says so.
  cases=(
    "-||-|-|"
    "C:\\windows\\system32\\ribbons.scr||C:\\windows\\system32\\ribbons.scr|C:\\windows\\system32\\ribbons.scr|"
    "C:\\windows\\system32\\ribbons.scr|/CURRENT=1|ours|-|upgrade"
    "-|/CURRENT=0|-|-|"
    # Ours, as Windows may have stored it: the value goes.
    "C:\\WINDOWS\\SYSTEM32\\VELLOMAR.SCR||C:\\WINDOWS\\SYSTEM32\\VELLOMAR.SCR|-|"
    "%SystemRoot%\\System32\\vellomar.scr||%SystemRoot%\\System32\\vellomar.scr|-|"
    # A saver of the same name elsewhere is another one: it stays.
    "C:\\savers\\vellomar.scr||C:\\savers\\vellomar.scr|C:\\savers\\vellomar.scr|"
  )
  for row in "${cases[@]}"; do
    IFS='|' read -r before options after_install after_uninstall between <<<"$row"
    label="/S $options with SCRNSAVE.EXE $before"
    set_screensaver "$before"
    read -r -a words <<<"$options"
    wine "$setup" /S "${words[@]}" >"$work/setup.out" 2>&1 ||
      fail "$label: the setup program failed: $(cat "$work/setup.out")"
    check_installed "$version" "$program"
    [ "$after_install" = ours ] && after_install=$ours
    [ "$(screensaver)" = "$after_install" ] ||
      fail "$label: SCRNSAVE.EXE is $(screensaver) after installing, not $after_install"
    if [ "$between" = upgrade ]; then
      label="$next over $version"
      wine "$work/vellomar-next-setup.exe" /S >"$work/setup.out" 2>&1 ||
        fail "$label: the setup program failed: $(cat "$work/setup.out")"
      check_installed "$next" "$work/next.scr"
      [ "$(screensaver)" = "$after_install" ] || fail "$label: the upgrade changed SCRNSAVE.EXE to $(screensaver)"
      if [ ${#signing[@]} -gt 0 ]; then
        for signed in "$work/vellomar-next-setup.exe" "$folder/uninstall.exe"; do
          osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.out" 2>&1 &&
            grep -q 'Signature verification: ok' "$work/verify.out" ||
            fail "$label: $(basename "$signed") is not signed: $(tail -n 3 "$work/verify.out")"
        done
      fi
    fi
    uninstall
    check_uninstalled
    [ "$(screensaver)" = "$after_uninstall" ] ||
      fail "$label: SCRNSAVE.EXE is $(screensaver) after uninstalling, not $after_uninstall"
  done

  # /D= puts the uninstaller, never the saver, into another folder; an upgrade without it stays there, one with it
  # moves it. NSIS takes /D= only last, unquoted and as a full path: any other /D= (the second one is quoted, as Wine
  # passes an argument with spaces) ends the setup program with status 2 before it changes anything.
  for words in '/D=Savers\Vellomar' '/D=C:\My Savers\Vellomar' '/D=C:\Savers\Vellomar|/CURRENT=1' '/D=C:\'; do
    IFS='|' read -r -a args <<<"$words"
    label="/S ${args[*]}"
    wine "$setup" /S "${args[@]}" >/dev/null 2>&1
    status=$?
    [ "$status" = 2 ] || fail "$label: status $status, not 2"
    [ ! -e "$installed" ] && [ -z "$(entry_values 64)" ] || fail "$label: something was installed"
  done
  # typed SETUP ARGUMENTS: the setup program run with the command line as typed at a prompt, unquoted.
  cp "$setup" "$work/setup.exe"
  typed() { wine cmd /c "$(windows_path "$1") ${*:2}" >"$work/setup.out" 2>&1; }
  use_folder 'C:\My Savers\Vellomar'
  label="/S /D=$folder_windows"
  typed "$work/setup.exe" /S "/D=$folder_windows" || fail "$label: the setup program failed: $(cat "$work/setup.out")"
  check_installed "$version" "$program"
  [ ! -e "$WINEPREFIX/drive_c/Program Files/Vellomar" ] || fail "$label: a folder in Program Files too"
  label="$next over it, without /D="
  typed "$work/vellomar-next-setup.exe" /S || fail "$label: the setup program failed: $(cat "$work/setup.out")"
  check_installed "$next" "$work/next.scr"
  earlier=$folder
  use_folder 'C:\Program Files\Vellomar'
  label="/S /D=$folder_windows over it"
  typed "$work/setup.exe" /S "/D=$folder_windows" || fail "$label: the setup program failed: $(cat "$work/setup.out")"
  check_installed "$version" "$program"
  [ ! -e "$earlier" ] || fail "$label: the earlier folder is still there: $(ls "$earlier")"
  uninstall
  check_uninstalled

  # The files Wine deletes at its next restart (PendingFileRenameOperations: pairs of a file and where it goes,
  # nothing for a deletion), as paths of this machine.
  deleted_at_restart() {
    local files
    mapfile -t files < <(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
      /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' |
      sed -n 's/^ *PendingFileRenameOperations *REG_MULTI_SZ *//p' |
      awk '{n = split($0, part, /\\0/); for (i = 1; i < n; i += 2) if (part[i + 1] == "") print substr(part[i], 5)}')
    [ ${#files[@]} -eq 0 ] || winepath -u "${files[@]}" 2>/dev/null
  }
  # The saver, as the setup program installed it, among them.
  saver_deleted_at_restart() {
    local file
    deleted_at_restart | while read -r file; do cmp -s "$file" "$program" && echo "$file"; done
  }
  # The process runs the installed saver: Wine has mapped its file.
  runs_installed() { grep -q "/system32/vellomar.scr$" "/proc/$1/maps" 2>/dev/null; }
  # restarted FILE: after Wine's restart, with the saver ended, the file is gone.
  restarted() {
    wineboot -r >/dev/null 2>&1
    [ ! -e "$1" ] || fail "$label: $1 is still there after a restart"
  }

  # The saver running full screen keeps its file, under Wine as on Windows. The next version cannot replace it:
  # the setup program fails and leaves this one as it was. The uninstaller moves it aside, to be deleted at the
  # next restart, removes the rest, and says so with the status 3010 (seen where it is waited for: run as NSIS
  # runs it, a copy given the folder with _?=).
  label="/S with the saver running"
  set_screensaver -
  wine "$setup" /S /CURRENT=1 >"$work/setup.out" 2>&1 ||
    fail "$label: the setup program failed: $(cat "$work/setup.out")"
  xdotool mousemove 400 300
  wine "$ours" /s >"$work/saver.out" 2>&1 &
  saver=$!
  started+=("$saver")
  wait_until 30000 runs_installed "$saver" || fail "$label: the saver did not start: $(cat "$work/saver.out")"
  wine "$work/vellomar-next-setup.exe" /S >"$work/setup.out" 2>&1
  status=$?
  [ "$status" = 2 ] || fail "$label: installing $next over it gave status $status, not 2"
  check_installed "$version" "$program"
  cp "$folder/uninstall.exe" "$work/Un.exe"
  status=$(wine cmd /v:on /c "$(windows_path "$work/Un.exe") /S _?=$folder_windows & echo !errorlevel!" 2>&1 |
    tr -d '\r')
  [ "$status" = 3010 ] || fail "$label: the uninstaller's status is $status, not 3010"
  check_uninstalled
  [ "$(screensaver)" = - ] || fail "$label: SCRNSAVE.EXE is $(screensaver) after uninstalling"
  moved=$(saver_deleted_at_restart)
  [ -n "$moved" ] || fail "$label: the saver is not deleted at the next restart: $(deleted_at_restart | tr '\n' ' ')"
  running "$saver" || fail "$label: the saver did not run throughout: $(cat "$work/saver.out")"
  xdotool mousemove 600 500
  wait_until 15000 gone "$saver" || fail "$label: the saver did not end on a mouse move"
  [ -n "$moved" ] && restarted "$moved"

  # Interactively, with the keyboard: the licence page shows the licence, the components page offers making
  # Vellomar the current saver, ticked, and Return goes through to the end.
  label="interactive"
  set_screensaver 'C:\windows\system32\ribbons.scr'
  title="Vellomar ${version%.*} Setup"
  page_shows() { wine "$build/tests/window_text.exe" "$title" Static 2>/dev/null | tr -d '\r' | grep -qxF "$1"; }
  # through_pages PAGE...: Return on each page of the window titled $title as it shows.
  through_pages() {
    local page
    for page in "$@"; do
      wait_until 30000 page_shows "$page" || { fail "$label: the page '$page' did not show"; return; }
      xdotool windowfocus "$(xwininfo -root -tree | grep -m1 "\"$title" | awk '{print $1}')"
      sleep 1
      xdotool key Return
    done
  }
  wine "$setup" >"$work/setup.out" 2>&1 &
  interactive=$!
  started+=("$interactive")
  wait_until 30000 page_shows "License Agreement" || fail "$label: no licence page"
  wine "$build/tests/window_text.exe" "$title" RichEdit20W >"$work/licence" 2>&1
  # (without the empty lines after it)
  diff <(awk 'NF {for (; blank > 0; blank--) print ""; print; next} {blank++}' "$work/licence") "$here/../../LICENSE" \
    >"$work/licence.diff" ||
    fail "$label: the licence page does not show LICENSE: $(head -n 5 "$work/licence.diff")"
  through_pages "License Agreement" "Choose Components" "Completing $title"
  wait_until 30000 gone "$interactive" || fail "$label: the setup program did not end after its last page"
  status_of "$interactive" || fail "$label: the setup program ended with status $?"
  check_installed "$version" "$program"
  [ "$(screensaver)" = "$ours" ] || fail "$label: SCRNSAVE.EXE is $(screensaver), not Vellomar"

  # The uninstaller, interactively too: Return on its confirmation page, and again to close it when done.
  label="interactive uninstall"
  title="Vellomar ${version%.*} Uninstall"
  wine 'C:\Program Files\Vellomar\uninstall.exe' >"$work/uninstall.out" 2>&1
  through_pages "Uninstall Vellomar ${version%.*}" "Uninstallation Complete"
  wait_until 60000 eval '! uninstaller_running' || fail "$label: the uninstaller did not end after its last page"
  check_uninstalled
  [ "$(screensaver)" = - ] || fail "$label: SCRNSAVE.EXE is $(screensaver) after uninstalling"

  # Interactively, with the saver in a preview (as Screen Saver Settings shows it): a message says that its file
  # goes at the next restart, and Return on it goes on to the end.
  label="interactive uninstall, the preview running"
  wine "$setup" /S >"$work/setup.out" 2>&1 || fail "$label: the setup program failed: $(cat "$work/setup.out")"
  start_preview_host 600 || fail "$label: the preview host gave no window number"
  wine "$ours" /p "$host_window" >"$work/saver.out" 2>&1 &
  saver=$!
  started+=("$saver")
  wait_until 30000 runs_installed "$saver" || fail "$label: the preview did not start: $(cat "$work/saver.out")"
  wine "$folder_windows\\uninstall.exe" >"$work/uninstall.out" 2>&1
  restart_message="Vellomar is running, as the screen saver or in the preview of Screen Saver Settings: its file is \
deleted when Windows restarts."
  through_pages "Uninstall Vellomar ${version%.*}" "$restart_message" "Uninstallation Complete"
  wait_until 60000 eval '! uninstaller_running' || fail "$label: the uninstaller did not end after its last page"
  check_uninstalled
  moved=$(saver_deleted_at_restart)
  [ -n "$moved" ] || fail "$label: the saver is not deleted at the next restart: $(deleted_at_restart | tr '\n' ' ')"
  running "$saver" || fail "$label: the preview did not run throughout: $(cat "$work/saver.out")"
  kill -9 "$host"
  wait_until 15000 gone "$saver" || fail "$label: the preview outlived its host"
  [ -n "$moved" ] && restarted "$moved"
  ;;

dpi)
  # The scale Windows sets (LogPixels, which Wine takes as every monitor's DPI): the saver, aware of each
  # monitor's DPI, lays its wall out in 96-DPI pixels and draws it at the scale, so that the climbers cover
  # scale-squared times the pixels they cover at 96 DPI. The route is new on each run and the leader may be
  # partly off the screen for a moment: the most yellow of three looks is taken.
  start_xvfb 24 1280x800
  # The prefix is left at 96 DPI for the groups after this one, before its Wine server ends.
  at_exit+=("wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1")
  keep_wineserver
  set_registry
  torso_pixels() {
    local dpi=$1 look most=0 yellow
    # Read when the Wine server starts.
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
      fail "LogPixels $dpi could not be set"
    restart_wineserver
    wine "$program" /s >"$work/saver.out" 2>&1 &
    saver=$!
    started+=("$saver")
    wait_until 30000 eval 'xwininfo -root -tree 2>/dev/null | grep -q "\"Vellomar\": (\"vellomar.scr\""' ||
      fail "$dpi DPI: /s showed no window"
    sleep 3
    for look in 1 2 3; do
      import -window root "$work/dpi.png"
      yellow=$(count_colour "$work/dpi.png" '#FFFF00')
      [ "$yellow" -gt "$most" ] && most=$yellow
      sleep 2
    done
    running "$saver" || fail "$dpi DPI: /s ended: $(cat "$work/saver.out")"
    kill "$saver" 2>/dev/null
    status_of "$saver"
    echo "$most"
  }
  base=$(torso_pixels 96 | tail -n 1)
  echo "96 DPI: the climbers' torsos cover $base pixels"
  [ "$base" -gt 1000 ] || fail "96 DPI: no climbers seen ($base yellow pixels)"
  for case in "144 225" "192 400"; do
    read -r dpi percent <<<"$case"
    most=$(torso_pixels "$dpi" | tail -n 1)
    echo "$dpi DPI: the climbers' torsos cover $most pixels, $((most * 100 / base)) % of those at 96 DPI"
    # Within 15 % of the scale squared: a route's pose and the edges' rounding move it a little.
    [ $((most * 100)) -ge $((base * percent * 85 / 100)) ] && [ $((most * 100)) -le $((base * percent * 115 / 100)) ] ||
      fail "$dpi DPI: the climbers cover $most pixels, not about $percent % of $base"
  done
  ;;

monitors)
  start_xorg
  # A prefix of the group's own, linked to the shared one: Wine keeps the monitors it last saw in the registry,
  # which the other groups' single screen is better off without. The registry files are copied, not linked.
  cp -al "$WINEPREFIX" "$work/prefix" 2>/dev/null || { rm -rf "$work/prefix" && cp -a "$WINEPREFIX" "$work/prefix"; }
  for file in system.reg user.reg userdef.reg; do
    rm -f "$work/prefix/$file"
    cp "$WINEPREFIX/$file" "$work/prefix/$file"
  done
  export WINEPREFIX=$work/prefix
  keep_wineserver
  set_registry
  # Monitors as WxH+X+Y, as the X server is told them.
  width_of() { local size=${1%%+*}; echo "${size%x*}"; }
  height_of() { local size=${1%%+*}; echo "${size#*x}"; }
  left_of() { local place=${1#*+}; echo "${place%+*}"; }
  top_of() { echo "${1##*+}"; }
  crop_of() { echo "$(width_of "$1")x$(height_of "$1")+$(left_of "$1")+$(top_of "$1")"; }
  # The monitors, laid out and read back as the X server lists them.
  lay_out() {
    set_monitors "$@" >/dev/null
    [ "$(xrandr --listmonitors | sed -n 's/^Monitors: //p')" = $# ] || fail "the X server did not take the monitors $*"
  }
  start_saver() {
    wine "$program" /s >"$work/saver.out" 2>&1 &
    saver=$!
    started+=("$saver")
  }
  # The saver's windows on the X server, each as its id and WxH+X+Y (absolute), in the order of their places.
  saver_windows() {
    xwininfo -root -tree 2>/dev/null | grep '"Vellomar": ("vellomar.scr"' |
      sed -n 's/^ *\(0x[0-9a-f]*\) .*) *\([0-9]*x[0-9]*\)[-+][-0-9]*[-+][-0-9]* *\([-+][-0-9]*[-+][-0-9]*\)$/\1 \2\3/p' |
      sort -k 2
  }
  # The saver's windows are exactly these, one over each of these monitors and no other.
  windows_are() {
    local expected=""
    [ $# -gt 0 ] && expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$(saver_windows | awk '{print $2}' | tr '\n' ' ')" = "$expected" ]
  }
  expect_windows() {
    local label=$1
    shift
    wait_until 30000 windows_are "$@" ||
      fail "$label: the saver's windows are $(saver_windows | awk '{print $2}' | tr '\n' ' '), not one on each of $*"
  }
  # One screenshot, looked at monitor by monitor: rock, with a figure's yellow torso in the bottom third.
  expect_walls() {
    local label=$1 monitor rock bottom yellow
    shift
    import -window root "$work/walls.png"
    for monitor in "$@"; do
      convert "$work/walls.png" -crop "$(crop_of "$monitor")" +repage "$work/monitor.png"
      rock=$(convert "$work/monitor.png" -colorspace HSL -format '%[fx:mean.g] %[fx:mean.b]' info:)
      awk -v r="$rock" 'BEGIN { split(r, v, " "); exit !(v[1] < 0.2 && v[2] > 0.25 && v[2] < 0.75) }' ||
        fail "$label: the monitor $monitor is not grey rock (saturation and lightness $rock)"
      bottom=$(($(height_of "$monitor") / 3))
      convert "$work/monitor.png" -gravity south -crop "x$bottom+0+0" +repage "$work/bottom.png"
      yellow=$(count_colour "$work/bottom.png" '#FFFF00')
      [ "$yellow" -gt 100 ] || fail "$label: no climber near the bottom of the monitor $monitor ($yellow yellow pixels)"
    done
  }
  # What the screenshot shows of the area (WxH+X+Y) is all black.
  expect_black() {
    convert "$work/walls.png" -crop "$2" +repage "$work/strip.png"
    local pixels=$(($(width_of "$2") * $(height_of "$2")))
    [ "$(count_colour "$work/strip.png" '#000000')" -eq "$pixels" ] || fail "$1: the area $2 that no monitor shows is not black"
  }
  # How many pixels of the monitor differ between two screenshots, per thousand.
  changed_per_mille() {
    convert "$1" -crop "$(crop_of "$3")" +repage "$work/before.png"
    convert "$2" -crop "$(crop_of "$3")" +repage "$work/after.png"
    local differing
    differing=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)
    echo $((differing * 1000 / ($(width_of "$3") * $(height_of "$3"))))
  }
  # A key in the window on the monitor (WxH+X+Y) ends the saver on every monitor (no window manager: the window is
  # given the focus by hand).
  expect_key_ends() {
    local window
    window=$(saver_windows | awk -v m="$2" '$2 == m {print $1}')
    [ -n "$window" ] || { fail "$1: no window on $2 to press a key in"; return; }
    xdotool windowfocus "$window"
    sleep 1
    xdotool key space
    wait_until 15000 gone "$saver" || fail "$1: a key did not end the saver"
    status_of "$saver" || fail "$1: the saver ended with status $? on a key"
  }

  # Two monitors of different sizes side by side: a window and a wall on each, each with its climber at its own
  # bottom, and nothing drawn below the shorter one. The saver is left running on the last pair.
  pairs=("1280x800+0+0 1024x600+1280+0|1024x200+1280+600" "1920x1080+0+0 1280x1024+1920+0|1280x56+1920+1024")
  for pair in "${pairs[@]}"; do
    IFS='|' read -r monitors strip <<<"$pair"
    read -r -a monitor_list <<<"$monitors"
    lay_out "${monitor_list[@]}"
    # The pointer rests by the first monitor's right edge, to cross to the second one's window.
    right_edge=$(width_of "${monitor_list[0]}")
    xdotool mousemove $((right_edge - 2)) 100
    start_saver
    expect_windows "$monitors" "${monitor_list[@]}"
    sleep 5
    expect_walls "$monitors" "${monitor_list[@]}"
    expect_black "$monitors" "$strip"
    if [ -s "$work/saver.out" ]; then fail "$monitors: the saver said $(cat "$work/saver.out")"; fi
    # A jiggle of the pointer across into the other monitor's window is still a jiggle; a key in that window ends
    # them all. The saver left running keeps the pointer on the first monitor, where no change of them moves it.
    [ "$pair" = "${pairs[-1]}" ] && continue
    xdotool mousemove $((right_edge + 1)) 102
    sleep 1
    running "$saver" || fail "$monitors: a jiggle of the pointer from one monitor's window to the other's ended the saver"
    expect_key_ends "$monitors" "${monitor_list[1]}"
  done

  # The right monitor unplugged and plugged back while the saver runs: the left wall's route goes on, the right
  # monitor gets a new wall.
  left=1920x1080+0+0 right=1280x1024+1920+0
  cp "$work/walls.png" "$work/two.png"
  lay_out "$left"
  expect_windows "unplugged" "$left"
  sleep 2
  expect_walls "unplugged" "$left"
  running "$saver" || fail "unplugging a monitor ended the saver: $(cat "$work/saver.out")"
  plugged=$(now_ms)
  lay_out "$left" "$right"
  centre=400x400+$((1920 + 440))+312
  shows_rock() {
    import -window root -crop "$centre" "$work/centre.png"
    [ "$(count_colour "$work/centre.png" '#000000')" -lt 1000 ]
  }
  wait_until 20000 shows_rock || fail "the monitor plugged back got no wall"
  echo "the monitor plugged back shows its wall after $(($(now_ms) - plugged)) ms"
  expect_windows "plugged back" "$left" "$right"
  sleep 2
  expect_walls "plugged back" "$left" "$right"
  expect_black "plugged back" 1280x56+1920+1024
  kept=$(changed_per_mille "$work/two.png" "$work/walls.png" "$left")
  renewed=$(changed_per_mille "$work/two.png" "$work/walls.png" "$right")
  echo "changed since the monitor went: $kept per mille of the left monitor, $renewed of the right"
  # A turn redraws the climber, the rope and the gauges; a new route moves every hold and crack.
  [ "$kept" -lt 50 ] || fail "the left monitor's wall started afresh when the right one came and went ($kept per mille changed)"
  [ "$renewed" -ge 150 ] || fail "the right monitor plugged back shows its old wall ($renewed per mille changed)"
  expect_key_ends "two monitors again" "$right"

  # A monitor too small to draw on gets no window, stays black and is said once; with no other, the saver does not
  # start, and ends when the others go.
  lay_out 1280x800+0+0 12x12+1280+0
  # The pointer rests on the tiny monitor, which is left alone at the end: the X server moves a pointer off a
  # monitor that goes, before Wine lists the monitors anew, and a move the saver cannot tell from the user's
  # would end it.
  xdotool mousemove 1285 5
  start_saver
  expect_windows "beside a tiny monitor" 1280x800+0+0
  sleep 3
  expect_walls "beside a tiny monitor" 1280x800+0+0
  expect_black "beside a tiny monitor" 12x12+1280+0
  [ "$(tr -d '\r' <"$work/saver.out")" = "vellomar: the monitor 12x12 at 1280,0 is too small to draw on: it stays black" ] ||
    fail "a tiny monitor was said as: $(cat "$work/saver.out")"
  expect_key_ends "beside a tiny monitor" 1280x800+0+0
  start_saver
  expect_windows "the tiny monitor left" 1280x800+0+0
  set_monitors off 12x12+1280+0 >/dev/null
  wait_until 15000 gone "$saver" || fail "the saver did not end with only a tiny monitor left"
  status_of "$saver"
  status=$?
  [ "$status" = 1 ] && [ "$(tail -n 1 "$work/saver.out" | tr -d '\r')" = "vellomar: no monitor can be drawn on" ] ||
    fail "with only a tiny monitor left: status $status, $(cat "$work/saver.out")"
  windows_are || fail "with only a tiny monitor left, windows stay: $(saver_windows | tr '\n' ' ')"
  timeout 60 wine "$program" /s >"$work/saver.out" 2>&1
  status=$?
  [ "$status" = 1 ] && [ "$(wc -l <"$work/saver.out")" = 1 ] &&
    grep -q '^vellomar: no monitor can be drawn on: the monitor 12x12 at 0,0 is too small' "$work/saver.out" ||
    fail "with only a tiny monitor: status $status, $(cat "$work/saver.out")"
  ;;

*)
  echo "unknown group $group"
  exit 2
  ;;
esac
finish "$group"
