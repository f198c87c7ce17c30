#!/usr/bin/env bash
# Plays the window with real X input (xdotool) while recording, then replays each recording
# headless: both runs must end in the same state, and the recording must hold what the player did.
# Two sessions on one store: the main menu to the garage (a click, a drag, a key held), then a
# mission (start, switch to flight, fly, fire, pause) from the store the first one left.
# Run under xvfb-run: record_replay.sh SKYSHIFT_BINARY
set -euo pipefail
bin=$1
dir=$(mktemp -d)
game=0
cleanup() {
  [ "$game" != 0 ] && kill "$game" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "record_replay: $*" >&2
  for f in "$dir"/*.replay "$dir"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 40 "$f" >&2; }; done
  exit 1
}
# The state digest a run printed last.
digest() { grep '"path":"state"' "$1" | grep -o '"digest":"[0-9a-f]*"' | tail -n 1 | cut -d '"' -f 4 || true; }
export XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state

# Starts a recorded window session NAME with the options after it; $win is its window.
play() {
  local name=$1
  shift
  "$bin" --store "$dir/s.db" --size 1280x720 --record "$dir/$name.replay" --events "$dir/$name.jsonl" "$@" \
    2>"$dir/$name.err" &
  game=$!
  win=$(timeout 60 xdotool search --sync --onlyvisible --name '^skyshift$' | head -n 1) || fail "$name: no window appeared"
  sleep 2
}
# Ends session NAME (the window's close), replays its recording and compares the two states.
finish() {
  local name=$1
  kill -TERM "$game"
  wait "$game" || fail "$name: the window ended with status $?"
  game=0
  "$bin" sim --script "$dir/$name.replay" --events "$dir/$name.sim.jsonl" || fail "$name: the replay failed"
  local a b
  a=$(digest "$dir/$name.jsonl")
  b=$(digest "$dir/$name.sim.jsonl")
  [ -n "$a" ] || fail "$name: the window printed no state digest"
  [ "$a" = "$b" ] || fail "$name: the replay ended in state $b, the window in $a"
  echo "record_replay: $name: the window's recording replays to state $a"
}
has() { grep -q -- "$2" "$dir/$1" || fail "$1: no \"$2\" in it"; }

# An earlier session: the statistics question answered, the garage seen once, so the store holds
# keys and the window's main menu shows no dialog over its Play button.
printf 'until-scene MainMenu 10\nwait 1\ntap MainMenu.Play\nwait 1\nquit\n' >"$dir/first.txt"
"$bin" sim --store "$dir/s.db" --clock 2026-06-01T12:00:00 --consent decline --script "$dir/first.txt" --events "$dir/first.jsonl" \
  || fail "the first session failed"

play menu --clock 2026-06-02T09:30:00 --scene MainMenu
xdotool mousemove --window "$win" 266 279 click 1      # Play, on the main menu at 1280x720
sleep 3
xdotool mousemove --window "$win" 900 400 mousedown 1 mousemove --window "$win" 700 380 mouseup 1
xdotool keydown Right; sleep 0.5; xdotool keyup Right
sleep 1
finish menu
has menu.replay '^run .*scene=MainMenu.*store=listed'
has menu.replay '^store {"key":"Vehicle1","int":500}'
has menu.replay 'pointer down at 266 279'
has menu.replay 'drag at '
has menu.replay 'axis Horizontal 1'
has menu.jsonl '"name":"garage_scene"'
has menu.sim.jsonl '"name":"garage_scene"'

play mission --scene GamePlay
xdotool mousemove --window "$win" 640 360
xdotool key Return; sleep 1                            # the briefing's Start
xdotool key Tab; sleep 1                               # to the flying form
xdotool keydown shift w; sleep 2; xdotool keyup w shift
xdotool keydown space; sleep 1; xdotool keyup space
xdotool key Escape; sleep 1                            # pause
finish mission
has mission.replay 'tap PT07GamePlay.StartLevel'
has mission.replay 'tap PT07GamePlay.ChangeMode'
has mission.replay 'hold Forward'
has mission.replay 'hold Fire1'
has mission.replay 'tap PT07GamePlay.Pause'
has mission.jsonl '"isFly":true'
has mission.jsonl '"pause":true'
