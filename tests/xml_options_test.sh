#!/usr/bin/env bash
# XScreenSaver's settings program and Vellomar's installed option file: the command lines the settings program
# builds from the file (each slider at its low, default and high value, the check box on and off; a slider at
# its default leaves its option out) are accepted and take effect, headless and inside a window as the preview
# runs them. Options and stored values give the same climb. Usage: xml_options_test.sh BUILD_DIR PROBE
set -u
build="$1"
probe="$2"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/x11_lsan.supp:print_suppressions=0"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
xml="$work/stage/usr/share/xscreensaver/config/vellomar.xml"
program="$work/stage/usr/libexec/xscreensaver/vellomar"
xpath() { xmllint --xpath "string($1)" "$xml"; }

command_arg=$(xpath '//command/@arg')
[ "$command_arg" = --root ] || fail "the command is '$command_arg', not --root"
sliders=$(xmllint --xpath 'count(//number[@type="slider"])' "$xml")
[ "$sliders" -eq 2 ] || fail "$sliders sliders, not the figure size and the difficulty"
fps_arg=$(xpath '//boolean[@id="showfps"]/@arg-set')
[ "$fps_arg" = --fps ] || fail "the check box sets '$fps_arg', not --fps"
[ "$(xpath '//boolean[@id="showfps"]/@_label')" = "Show frame rate" ] || fail "the check box's label"

declare -A arg_of low_of high_of default_of
ids=()
for i in $(seq 1 "$sliders"); do
  id=$(xpath "//number[@type=\"slider\"][$i]/@id")
  ids+=("$id")
  arg_of[$id]=$(xpath "//number[@type=\"slider\"][$i]/@arg")
  low_of[$id]=$(xpath "//number[@type=\"slider\"][$i]/@low")
  high_of[$id]=$(xpath "//number[@type=\"slider\"][$i]/@high")
  default_of[$id]=$(xpath "//number[@type=\"slider\"][$i]/@default")
  [ -z "$(xpath "//number[@type=\"slider\"][$i]/@convert")" ] || fail "slider $id is inverted"
done
# The ranges and labels the saver's own options and defaults have.
[ "${low_of[size]:-}-${high_of[size]:-}-${default_of[size]:-}" = 3-6-5 ] || fail "the size slider is not 3 to 6, default 5"
[ "${low_of[holdspacing]:-}-${high_of[holdspacing]:-}-${default_of[holdspacing]:-}" = 4-7-5 ] ||
  fail "the difficulty slider is not 4 to 7, default 5"
[ "$(xpath '//number[@id="size"]/@_label')" = "Figure size" ] || fail "the size slider's label"
[ "$(xpath '//number[@id="holdspacing"]/@_label')" = "Difficulty" ] || fail "the difficulty slider's label"
[ "$(xpath '//number[@id="holdspacing"]/@_high-label')" = "Hard" ] || fail "the difficulty slider's labels"
xpath '//_description' | grep -q 'vellomar --config' || fail "the description does not say where the colours are set"

# options_for ID VALUE [fps]: the options the settings program appends to the command for one slider at VALUE,
# every other slider at its default, and the check box on or off.
options_for() {
  local id value line=()
  for id in "${ids[@]}"; do
    value=${default_of[$id]}
    [ "$id" = "$1" ] && value=$2
    [ "$value" = "${default_of[$id]}" ] || line+=(${arg_of[$id]//%/$value})
  done
  [ "${3:-}" = fps ] && line+=("$fps_arg")
  echo "${line[*]}"
}
[ -z "$(options_for size 5)" ] || fail "a line at the defaults has options: $(options_for size 5)"

# The route record of a headless run with these options: "size holdspacing cellSize".
route_of() {
  local settings=$1
  shift
  "$program" --headless --turns 1 --seed 11 --geometry 640x480 --settings "$settings" --trace - "$@" \
    2>"$work/err" | grep -m 1 '"event":"route"' | sed 's/.*"size":\([0-9]*\),"holdspacing":\([0-9]*\),"cellSize":\([0-9]*\),.*/\1 \2 \3/'
}
# The cell size the generator uses: the arm's length at that size, times the hold spacing, over 5.
cell_size() { echo $(((30 * $1 / 5 + 25 * $1 / 5) * $2 / 5)); }

printf '[General]\nsize=4\nholdspacing=6\n' >"$work/stored.conf"
cp "$work/stored.conf" "$work/stored.before"
for settings in "$work/none.conf" "$work/stored.conf"; do
  for id in "${ids[@]}"; do
    for value in "${low_of[$id]}" "${default_of[$id]}" "${high_of[$id]}"; do
      options=$(options_for "$id" "$value")
      # At its default the option is left out: what the store holds counts, else the default.
      size=5 holdspacing=5
      [ "$settings" = "$work/stored.conf" ] && size=4 holdspacing=6
      [ "$value" != "${default_of[$id]}" ] && declare "$id=$value"
      # shellcheck disable=SC2086
      got=$(route_of "$settings" $options)
      expected="$size $holdspacing $(cell_size "$size" "$holdspacing")"
      [ "$got" = "$expected" ] || fail "'$options' with $(basename "$settings"): route $got, expected $expected: $(cat "$work/err")"
    done
  done
done
[ ! -e "$work/none.conf" ] || fail "a run wrote a settings file"
cmp -s "$work/stored.conf" "$work/stored.before" || fail "a run wrote the stored settings"

# The check box: a box in the bottom-left corner of every written frame, or the wall there.
for box in on off; do
  # shellcheck disable=SC2046
  "$program" --headless --turns 1 --seed 11 --geometry 320x240 --settings "$work/none.conf" \
    --frames "$work/frames-$box" $(options_for none 0 $([ $box = on ] && echo fps)) >/dev/null 2>"$work/err" ||
    fail "check box $box: $(cat "$work/err")"
  lit=$(convert "$work/frames-$box/frame-000005.png" -crop 112x36+0+204 +repage -threshold 25% -format '%[fx:mean]' info:)
  if [ $box = on ]; then
    awk -v lit="$lit" 'BEGIN { exit !(lit > 0.03 && lit < 0.4) }' || fail "check box on: no frame-rate box ($lit lit)"
  else
    awk -v lit="$lit" 'BEGIN { exit !(lit > 0.6) }' || fail "check box off: the corner is not the wall ($lit lit)"
  fi
done

# Options give the same climb, route after route, as the same values stored.
printf '[General]\nsize=3\nholdspacing=7\n' >"$work/hard.conf"
"$program" --headless --turns 400 --seed 23 --geometry 640x480 --settings "$work/none.conf" --size 3 \
  --holdspacing 7 --trace "$work/options.jsonl" >/dev/null || fail "the run with options"
"$program" --headless --turns 400 --seed 23 --geometry 640x480 --settings "$work/hard.conf" \
  --trace "$work/stored.jsonl" >/dev/null || fail "the run with stored values"
cmp -s "$work/options.jsonl" "$work/stored.jsonl" || fail "options and stored values give different traces"
routes=$(grep -c '"event":"route"' "$work/options.jsonl")
[ "$routes" -ge 2 ] || fail "only $routes route in 400 turns: the later route starts are not compared"
[ "$(grep -c '"size":3,"holdspacing":7,' "$work/options.jsonl")" -eq "$routes" ] || fail "a route without the options' values"

# On an X server, as XScreenSaver runs the lines: the preview inside its pane, the daemon in its window.
start_xvfb 24
# The frame-rate box: mostly black, some of it text.
box_shows() {
  local stats
  stats=$(look "$1" 0 $(($2 - 36)) 112 36 2>/dev/null) || return 1
  [ "$(field black "$stats")" -ge 2000 ] && [ "$(field colours "$stats")" -ge 3 ]
}
grey_above_box() { [ "$(field grey "$(look "$1" 0 0 300 $(($2 - 40)) 2>/dev/null)")" -ge $((300 * ($2 - 40) / 2)) ]; }

mkfifo "$work/pane-in"
"$probe" window 300 200 <"$work/pane-in" >"$work/pane-out" &
started+=("$!")
exec {pane_fd}>"$work/pane-in"
wait_until 30000 grep -q . "$work/pane-out" || { fail "the probe window did not open"; finish xml; }
pane=$(head -n 1 "$work/pane-out")
# The preview: the daemon's line plus --window-id; sizes high and low, the check box on.
line="$command_arg $(options_for size "${high_of[size]}" fps) ${arg_of[holdspacing]//%/${low_of[holdspacing]}}"
# shellcheck disable=SC2086
"$program" $line --window-id "$pane" --seed 3 --settings "$work/none.conf" --trace "$work/preview.jsonl" \
  >"$work/out" 2>"$work/err" &
pid=$!
started+=("$pid")
wait_until 30000 box_shows "$pane" 200 || fail "preview '$line': no frame-rate box: $(look "$pane" 0 164 112 36)"
grey_above_box "$pane" 200 || fail "preview '$line': no wall above the box: $(look "$pane" 0 0 300 160)"
running "$pid" || fail "preview '$line' ended: $(cat "$work/err")"
grep -q "\"event\":\"route\",\"route\":1,.*\"size\":6,\"holdspacing\":4,\"cellSize\":$(cell_size 6 4)," "$work/preview.jsonl" ||
  fail "preview '$line': route $(head -c 160 "$work/preview.jsonl")"
kill -TERM "$pid"
wait_until 30000 gone "$pid" || fail "the preview did not end on SIGTERM"

# The pane is wiped black (covered and uncovered), so that only the next run's pixels show in it.
for command in "cover 0 0 300 200" uncover; do
  echo "$command" >&"$pane_fd"
  wait_until 30000 eval '[ "$(grep -c "^ok$" "$work/pane-out")" -ge '"$((${answered:-0} + 1))"' ]' ||
    fail "the probe did not answer '$command'"
  answered=$(grep -c '^ok$' "$work/pane-out")
done
[ "$(field black "$(look "$pane")")" -eq 60000 ] || fail "the pane was not wiped: $(look "$pane")"

# The daemon's way: XSCREENSAVER_WINDOW, the size low, the check box off.
line="$command_arg $(options_for size "${low_of[size]}")"
# shellcheck disable=SC2086
XSCREENSAVER_WINDOW=$pane "$program" $line --seed 3 --settings "$work/none.conf" --trace "$work/daemon.jsonl" \
  >"$work/out" 2>"$work/err" &
pid=$!
started+=("$pid")
wait_until 30000 grep -qs '"event":"route"' "$work/daemon.jsonl" || fail "daemon '$line': no route: $(cat "$work/err")"
wait_until 30000 grey_above_box "$pane" 200 || fail "daemon '$line': no wall: $(look "$pane")"
box_shows "$pane" 200 && fail "daemon '$line': a frame-rate box without --fps"
grep -q "\"size\":3,\"holdspacing\":5,\"cellSize\":$(cell_size 3 5)," "$work/daemon.jsonl" ||
  fail "daemon '$line': route $(head -c 160 "$work/daemon.jsonl")"
kill -TERM "$pid"
wait_until 30000 gone "$pid" || fail "the daemon's hack did not end on SIGTERM"
finish xml
