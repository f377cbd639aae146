#!/usr/bin/env bash
# `lanehold sim`: bots play through the real buttons, a seed plays bit for bit the same alone or in a worker,
# shards merge into what one run writes, and a broken CSV is refused with its file, line and column.
set -u
lanehold=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "sim-command: $*"; exit 1; }
col() { awk -F, -v c="$1" -v s="$2" -v m="$3" '$1 == s && $2 == m { print $c }' "$4"; }

# The state after ten minutes of the greedy bot on seed 3. A change to the game's rules or to the scene moves
# it on purpose: re-pin with `lanehold sim --seed 3 --minutes 10 --hash --no-ads`, once the change is meant.
pinned=b5761cf85cd403e2
"$lanehold" sim --bot greedy --seed 3 --minutes 10 --hash --no-ads >"$work/alone.out" 2>"$work/alone.err" \
  || fail "the greedy run failed: $(cat "$work/alone.err")"
grep -qx "hash seed 3: $pinned" "$work/alone.out" || fail "seed 3 no longer plays as pinned: $(grep hash "$work/alone.out")"
"$lanehold" sim --bot greedy --seed 2 --runs 2 --jobs 2 --minutes 10 --hash --no-ads >"$work/workers.out" 2>/dev/null \
  || fail "the run over two workers failed"
grep -qx "hash seed 3: $pinned" "$work/workers.out" || fail "seed 3 plays differently in a worker process"

# `run --hash`: the same script and seed give the same hash on fresh data folders, whatever the day; a
# minute more of play gives another.
printf 'store set TutorialUI 1\nlaunch\nframes 2\npress Canvas/MenuScreen/StartButton\nwait 60\n' >"$work/play.play"
h1=$("$lanehold" run --hash --script "$work/play.play" --data-dir "$work/h1" 2>/dev/null) || fail "run --hash failed"
h2=$("$lanehold" run --hash --script "$work/play.play" --data-dir "$work/h2" 2>/dev/null) || fail "run --hash failed"
[[ "$h1" =~ ^hash\ [0-9a-f]{16}$ ]] || fail "run --hash printed '$h1'"
[ "$h1" = "$h2" ] || fail "the same play hashed $h1 and $h2"
echo 'wait 60' >>"$work/play.play"
h3=$("$lanehold" run --hash --script "$work/play.play" --data-dir "$work/h3" 2>/dev/null) || fail "run --hash failed"
[ "$h3" != "$h1" ] || fail "a minute more of play left the hash as it was"

# What each bot does shows in what it spends and how long its first run lasts (the idle bot's ends a little
# past ten minutes).
"$lanehold" sim --bot idle --minutes 12 --csv "$work/idle.csv" >/dev/null 2>&1 || fail "the idle run failed"
"$lanehold" sim --bot greedy --minutes 12 --csv "$work/greedy.csv" >/dev/null 2>&1 || fail "the greedy run failed"
"$lanehold" sim --bot tapper --minutes 4 --csv "$work/tapper.csv" >/dev/null 2>&1 || fail "the tapper run failed"
[ "$(col 9 1 4 "$work/idle.csv")" = 0 ] || fail "the idle bot spent money"
[ "$(col 9 1 4 "$work/greedy.csv")" -ge 2000 ] || fail "the greedy bot did not spend its starting money"
[ "$(col 10 1 4 "$work/tapper.csv")" -gt "$(col 10 1 4 "$work/greedy.csv")" ] || fail "the tapper's taps kill nothing"
awk -v i="$(col 6 1 12 "$work/idle.csv")" -v g="$(col 6 1 12 "$work/greedy.csv")" 'BEGIN { exit !(g > i) }' \
  || fail "the greedy bot's purchases do not make its first run last longer than the idle one's"

# With ads (the default) the greedy bot watches the rewarded ads it is offered, through their buttons, and
# the game reports each watch; with --no-ads it watches none. --keep-data leaves the seed's folder to look in.
# The ads play by seed too: seed 3 alone and in a worker end in the same state.
"$lanehold" sim --bot greedy --seed 3 --minutes 2 --hash --data-dir "$work/ads" --keep-data >"$work/ads.out" 2>&1 \
  || fail "the run with ads failed"
"$lanehold" sim --bot greedy --seed 2 --runs 2 --jobs 2 --minutes 2 --hash >"$work/ads-workers.out" 2>/dev/null \
  || fail "the run with ads over two workers failed"
ads_hash=$(grep '^hash seed 3: ' "$work/ads.out") || fail "the run with ads printed no hash"
grep -qxF "$ads_hash" "$work/ads-workers.out" || fail "seed 3 with ads plays differently in a worker process"
"$lanehold" sim --bot greedy --minutes 2 --no-ads --data-dir "$work/noads" --keep-data >/dev/null 2>&1 \
  || fail "the run without ads failed"
grep -q '"video_ads_watch"' "$work/ads/seed-3/analytics.jsonl" || fail "the greedy bot watched no ad"
[ -s "$work/noads/seed-1/analytics.jsonl" ] || fail "the run without ads reported no analytics at all"
grep -q '"video_ads_watch"' "$work/noads/seed-1/analytics.jsonl" && fail "the greedy bot watched an ad with --no-ads"
# With ads the greedy bot still falls now and then (seed 13 first at about 29 minutes, level 29): it watches
# CONTINUE, and the run goes on at the level it fell at rather than starting again.
"$lanehold" sim --bot greedy --seed 13 --minutes 30 --csv "$work/continue.csv" --data-dir "$work/continue" --keep-data \
  >/dev/null 2>&1 || fail "the long run with ads failed"
grep -q '"placement":"get_continueGame","result":"watched"' "$work/continue/seed-13/analytics.jsonl" \
  || fail "the greedy bot watched no continue with ads"
[ "$(col 11 13 30 "$work/continue.csv")" = 0 ] || fail "the run with ads was lost and started again"
[ "$(col 3 13 30 "$work/continue.csv")" -ge 25 ] || fail "the continued run did not go on at its level"
"$lanehold" sim --minutes 1 --keep-data >/dev/null 2>"$work/keep.err" && fail "--keep-data without --data-dir was played"
grep -qF -- "--keep-data needs --data-dir" "$work/keep.err" || fail "no reason for the refused --keep-data: $(cat "$work/keep.err")"

# --tables plays a designer's edited tables without a rebuild: enemies of three times the health end the
# idle bot's first run sooner; a broken table stops it with the table's file, line and column.
tables=$(dirname "$0")/../../assets/tables
cp -r "$tables" "$work/tables"
awk -F, 'BEGIN { OFS = "," } NR > 1 { $2 = $2 * 3 } { print }' "$tables/enemies.csv" >"$work/tables/enemies.csv"
"$lanehold" sim --bot idle --minutes 12 --tables "$work/tables" --csv "$work/strong.csv" >/dev/null 2>"$work/strong.err" \
  || fail "--tables failed: $(cat "$work/strong.err")"
awk -v i="$(col 6 1 12 "$work/idle.csv")" -v s="$(col 6 1 12 "$work/strong.csv")" 'BEGIN { exit !(s < i) }' \
  || fail "stronger enemies from --tables did not end the first run sooner"
sed -i '3s/^2,[0-9]*,/2,many,/' "$work/tables/enemies.csv"
"$lanehold" sim --bot idle --minutes 1 --tables "$work/tables" >/dev/null 2>"$work/broken.err" && fail "a broken table was played"
grep -qF "enemies.csv:3:2: 'many' is not a number" "$work/broken.err" || fail "no place of the fault: $(cat "$work/broken.err")"

# Two shards merged are the run of all their seeds, row for row; the table has its median row.
"$lanehold" sim --bot tapper --runs 3 --minutes 2 --jobs 3 --csv "$work/all.csv" --plot "$work/all.svg" >"$work/all.out" 2>/dev/null \
  || fail "the three-seed run failed"
grep -q '^median ' "$work/all.out" || fail "the table has no median row: $(cat "$work/all.out")"
[ "$(grep -c '<path' "$work/all.svg")" = 8 ] || fail "the plot does not draw three seeds and the median in both panels"
"$lanehold" sim --bot tapper --runs 3 --minutes 2 --shard 1/2 --csv "$work/s1.csv" >/dev/null 2>&1 || fail "shard 1/2 failed"
"$lanehold" sim --bot tapper --runs 3 --minutes 2 --shard 2/2 --csv "$work/s2.csv" >/dev/null 2>&1 || fail "shard 2/2 failed"
[ "$(cut -d, -f1 "$work/s2.csv" | sort -u | tr '\n' ' ')" = "2 seed " ] || fail "shard 2/2 did not play seed 2 alone"
"$lanehold" sim merge "$work/s2.csv" "$work/s1.csv" >"$work/merged.csv" 2>"$work/merge.err" \
  || fail "merge failed: $(cat "$work/merge.err")"
cmp -s "$work/merged.csv" "$work/all.csv" || fail "the merged shards differ from the whole run"
"$lanehold" sim merge "$work/s1.csv" "$work/s1.csv" >/dev/null 2>"$work/twice.err" && fail "a shard given twice was merged"
grep -q 'twice' "$work/twice.err" || fail "no word of the shard given twice: $(cat "$work/twice.err")"

# Seeds past the largest one are refused, never wrapped round to 0.
"$lanehold" sim --seed 18446744073709551615 --runs 2 --minutes 1 >/dev/null 2>"$work/seed.err"
[ $? = 2 ] && grep -q 'past the largest seed' "$work/seed.err" || fail "a wrapping seed range was not refused"

# Broken CSVs: each refused with exit 2, and the place of the fault.
while IFS='|' read -r name text place; do
  printf '%b' "$text" >"$work/$name.csv"
  "$lanehold" sim merge "$work/$name.csv" >/dev/null 2>"$work/$name.err"
  [ $? = 2 ] || fail "$name: not refused with exit 2"
  grep -qF "$work/$name.csv:$place:" "$work/$name.err" || fail "$name: no $place in: $(cat "$work/$name.err")"
done <<'CASES'
word|seed,minute,level,best_level,first_run_level,first_run_s,money,earned,spent,kills,losses,buy_wait_max_s\n1,1,2,2,2,60.00,57,517,2460,17,0,0.00\n1,2,3,3,3,119.92,lots,536,2460,36,0,0.00\n|3:7
short|seed,minute,level,best_level,first_run_level,first_run_s,money,earned,spent,kills,losses,buy_wait_max_s\n1,1,2,2\n|2:5
header|seed,minute,level\n1,1,2\n|1:1
empty||1:1
CASES
echo "sim-command: ok"
