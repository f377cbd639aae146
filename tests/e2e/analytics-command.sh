#!/usr/bin/env bash
# `lanehold analytics` reads back what a played run reported: --json prints each event as stored (keys in
# order, values typed), the table quotes texts and leaves numbers bare, and unreadable lines are counted.
set -u
lanehold=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "analytics-command: $*"; exit 1; }
printf 'store set TutorialUI 1\nclock set 2026-03-01 12:00:00\nstore set PlayDate "2026-03-01 12:00:00+00:00"\nlaunch\nframes 2\npress Canvas/MenuScreen/StartButton\nframes 1\nquit\n' >"$work/run.play"
"$lanehold" run --script "$work/run.play" --data-dir "$work/data" 2>"$work/run.err" || fail "the run failed: $(cat "$work/run.err")"
stored=$(grep '"level_start"' "$work/data/analytics.jsonl") || fail "no level_start stored"
echo 'not an event' >>"$work/data/analytics.jsonl"

"$lanehold" analytics --data-dir "$work/data" --json >"$work/json.out" 2>"$work/json.err" || fail "--json failed"
grep -qxF -- "$stored" "$work/json.out" || fail "--json does not print the stored line; got: $(cat "$work/json.out")"
grep -qF 'skipped 1 unreadable line' "$work/json.err" || fail "the bad line is not counted"

"$lanehold" --data-dir "$work/data" analytics >"$work/table.out" 2>/dev/null || fail "the table failed"
grep -qF 'level_type="normal" level_number="1" level_count="2" level_loop=1 level_random="0"' "$work/table.out" \
  || fail "the table does not tell texts from numbers: $(cat "$work/table.out")"

"$lanehold" analytics --data-dir "$work/data" --json --summary >/dev/null 2>&1 && fail "--json with --summary was accepted"
echo "analytics-command: ok"
