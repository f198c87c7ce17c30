#!/usr/bin/env bash
# A run recorded on a store an earlier run left replays without that store: the recording lists
# the keys it started from. Replaying it on a store of one's own is refused with a reason.
# kept_store_replay.sh SKYSHIFT_BINARY
set -euo pipefail
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "kept_store_replay: $*" >&2; exit 1; }
digest() { grep '"path":"state"' "$1" | grep -o '"digest":"[0-9a-f]*"' | tail -n 1 | cut -d '"' -f 4 || true; }

printf 'until-scene MainMenu 10\nwait 1\ntap MainMenu.Play\nwait 1\npref set Note text a; "b" c\nquit\n' >"$dir/first.txt"
"$bin" sim --store "$dir/s.db" --clock 2026-06-01T12:00:00 --script "$dir/first.txt" --events "$dir/first.jsonl" \
  || fail "the first run failed"
printf 'until-scene MainMenu 10\nwait 1\ntap MainMenu.Play\nwait 1\ntap VehicleSelectionController.OnPlay\nwait 1\n' >"$dir/second.txt"
"$bin" sim --store "$dir/s.db" --script "$dir/second.txt" --record "$dir/r.replay" --events "$dir/rec.jsonl" \
  || fail "the recorded run failed"
grep -q '^run .*store=listed' "$dir/r.replay" || fail "the recording does not list its store"
grep -q '^store {"key":"Note","text":"a; \\"b\\" c"}' "$dir/r.replay" || fail "the text key is not listed"

"$bin" sim --script "$dir/r.replay" --events "$dir/replay.jsonl" || fail "the replay failed"
a=$(digest "$dir/rec.jsonl")
b=$(digest "$dir/replay.jsonl")
[ -n "$a" ] && [ "$a" = "$b" ] || fail "the replay ended in state '$b', the recording in '$a'"

status=0
"$bin" sim --store "$dir/other.db" --script "$dir/r.replay" --events "$dir/clash.jsonl" || status=$?
[ "$status" = 1 ] || fail "a replay on a store of its own ended with status $status, not 1"
grep -q 'leave out --store' "$dir/clash.jsonl" || fail "the clash is not reported"
echo "kept_store_replay: replays to state $a"
