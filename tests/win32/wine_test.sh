#!/usr/bin/env bash
# The Windows build under Wine, on a Wine prefix of the test run's own.
#   wine_test.sh GROUP WINDOWS_BUILD LINUX_PROGRAM PREFIX
# Groups: prefix (makes the prefix; the others need it), unit (the simulation's and the GDI surface's unit
# tests), trace (traces
# byte for byte the same as the Linux build's), saver (the saver's modes on an X server), dialog (the settings
# dialog and the registry).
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

# A Wine server that stays up between the calls of one group, and is gone at the end.
keep_wineserver() {
  wineserver -p >/dev/null 2>&1
  at_exit+=("wineserver -k >/dev/null 2>&1")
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
  wine regedit /S "$(winepath -w "$work/settings.reg")" >/dev/null 2>&1
}

case "$group" in
prefix)
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  if ! timeout 280 wineboot -i >"$work/wineboot.log" 2>&1; then
    echo "FAIL: the Wine prefix could not be made: $(tail -n 3 "$work/wineboot.log")"
    exit 1
  fi
  wineserver -w
  echo "the Wine prefix is ready"
  exit 0
  ;;

unit)
  keep_wineserver
  for suite in sim_tests render_tests; do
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
    if ! wine "$program" "${args[@]}" --trace "$(winepath -w "$work/windows.jsonl")" >"$work/out" 2>&1; then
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
  ;;

*)
  echo "unknown group $group"
  exit 2
  ;;
esac
finish "$group"
