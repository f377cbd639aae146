#!/usr/bin/env bash
# `lanehold sim --schedule`: one save played through sessions with the app quit and relaunched between them
# and the clock moved (offline earnings, the daily bonus); ads that cost their video's time; the skill
# setting; shards of a schedule; `sim compare` and `--sweep` on edited tables; tables as a spreadsheet writes
# them.
set -u
lanehold=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "sim-sessions: $*"; exit 1; }
col() { awk -F, -v c="$1" -v s="$2" -v m="$3" '$1 == s && $2 == m { print $c }' "$4"; }
tables=$(dirname "$0")/../../assets/tables

# Two sessions a day for two days. Minutes count play from the first session on; day and session say where
# each falls. The first launch pays no offline earnings; the relaunch twelve hours later does. The daily
# bonus pays day 1's reward on the first day and day 2's on the second, as daily_bonus.csv lists them.
"$lanehold" sim --schedule '2x5m@08,20 for 2d' --seed 4 --runs 2 --jobs 2 --no-ads --csv "$work/week.csv" \
  --plot "$work/week.svg" >"$work/week.out" 2>"$work/week.err" || fail "the schedule failed: $(cat "$work/week.err")"
grep -q '^# .*schedule=2x5m@08,20 for 2d; ads=never' "$work/week.csv" || fail "the CSV does not carry its settings: $(head -1 "$work/week.csv")"
[ "$(grep -c '^4,' "$work/week.csv")" = 20 ] || fail "seed 4 has not 20 minutes of play"
for case in "5 1 1" "6 1 2" "11 2 3" "20 2 4"; do
  set -- $case
  [ "$(col 13 4 "$1" "$work/week.csv") $(col 14 4 "$1" "$work/week.csv")" = "$2 $3" ] \
    || fail "minute $1 is not in day $2, session $3"
done
[ "$(col 22 4 5 "$work/week.csv")" = 0 ] || fail "offline earnings were paid before any time away"
[ "$(col 22 4 6 "$work/week.csv")" -gt 0 ] || fail "the relaunch after twelve hours away paid no offline earnings"
day1=$(awk -F, '$1 == 1 { print $2 }' "$tables/daily_bonus.csv") day2=$(awk -F, '$1 == 2 { print $2 }' "$tables/daily_bonus.csv")
[ "$(col 23 4 10 "$work/week.csv")" = "$day1" ] || fail "day 1 did not pay the first day's bonus once"
[ "$(col 23 4 11 "$work/week.csv")" = $((day1 + day2)) ] || fail "day 2 did not pay the second day's bonus"
grep -q '^per day' "$work/week.out" || fail "no per-day table: $(cat "$work/week.out")"
[ "$(grep -cE '^ +[12] ' "$work/week.out")" = 2 ] || fail "the per-day table has not one row a day"
grep -q 'class="defeat"\|stroke-dasharray' "$work/week.svg" || fail "the plot marks neither defeats nor boss levels"
grep -q 'minutes of play' "$work/week.svg" || fail "the plot's axis says no unit"
# The schedule in shards: the merge is the whole run's CSV, byte for byte.
for k in 1 2; do
  "$lanehold" sim --schedule '2x5m@08,20 for 2d' --seed 4 --runs 2 --no-ads --shard $k/2 --csv "$work/part$k.csv" \
    >/dev/null 2>&1 || fail "shard $k/2 of the schedule failed"
done
"$lanehold" sim merge "$work/part2.csv" "$work/part1.csv" --csv "$work/joined.csv" >"$work/joined.out" 2>&1 \
  || fail "merge of the schedule's shards failed: $(cat "$work/joined.out")"
cmp -s "$work/joined.csv" "$work/week.csv" || fail "the merged shards of the schedule differ from the whole run"
grep -q '^per day' "$work/joined.out" || fail "merge printed no per-day table for a schedule"

# Schedules that are none are refused with their reason.
while IFS='|' read -r spec says; do
  "$lanehold" sim --schedule "$spec" >/dev/null 2>"$work/spec.err" && fail "schedule '$spec' was played"
  grep -qF "$says" "$work/spec.err" || fail "schedule '$spec': no '$says' in: $(cat "$work/spec.err")"
done <<'CASES'
x10m|expected SESSIONSxMINUTESm
3x10m@08,13|gives 2 hours for 3 sessions
2x300m@08,10|runs into the next one
3x10m@13,08,20|rise through the day
1x10m for 0d|the days are 1 to 3650
3x10m@08,13,25|00 to 23
CASES
"$lanehold" sim --schedule 1x5m --minutes 5 >/dev/null 2>&1 && fail "--schedule and --minutes together were taken"

# A watched video takes its 30 s out of the session, on the clock, with no battle meanwhile: a bot that
# takes every offer kills less in the same minutes than one that takes none, and its ad seconds are its ads
# times the length.
"$lanehold" sim --seed 3 --minutes 3 --ads always --csv "$work/always.csv" --data-dir "$work/always" --keep-data \
  >/dev/null 2>&1 || fail "the run with every ad failed"
"$lanehold" sim --seed 3 --minutes 3 --ads never --csv "$work/never.csv" >/dev/null 2>&1 || fail "the run without ads failed"
ads=$(col 17 3 3 "$work/always.csv") seconds=$(col 18 3 3 "$work/always.csv")
[ "$ads" -ge 2 ] || fail "the bot that takes every offer watched $ads ads"
awk -v a="$ads" -v s="$seconds" 'BEGIN { exit !(s >= 29.9 * a && s <= 30.1 * a) }' \
  || fail "$ads ads took $seconds s of the session, not 30 s each"
[ "$(grep -c '"result":"watched"' "$work/always/seed-3/analytics.jsonl")" = "$ads" ] \
  || fail "the game reported another count of watched ads than the bot's $ads"
[ "$(col 10 3 3 "$work/always.csv")" -lt "$(col 10 3 3 "$work/never.csv")" ] \
  || fail "minutes spent on videos still killed as many enemies"
# When stuck (the default policy) over a day of sessions the bot takes the double speed, then the triple
# money while the speed runs, and a CONTINUE when a run falls.
"$lanehold" sim --schedule '3x10m@08,13,20 for 1d' --seed 4 --data-dir "$work/stuck" --keep-data >/dev/null 2>&1 \
  || fail "the day with ads when stuck failed"
for placement in get_timeX2 get_goldx3 get_continueGame; do
  grep -q "\"placement\":\"$placement\",\"result\":\"watched\"" "$work/stuck/seed-4/analytics.jsonl" \
    || fail "the bot stuck for money watched no $placement"
done
"$lanehold" sim --ads sometimes >/dev/null 2>&1 && fail "an unknown ad policy was taken"
"$lanehold" sim --ads never --no-ads >/dev/null 2>&1 && fail "--ads with --no-ads was taken"

# A spread of players: the same seed plays another game with a drawn player than with the sharp one, the
# same one each time; a skill that is none is refused.
"$lanehold" sim --seed 5 --runs 2 --minutes 3 --no-ads --skill spread --hash >"$work/spread1.out" 2>/dev/null || fail "--skill spread failed"
"$lanehold" sim --seed 5 --runs 2 --minutes 3 --no-ads --skill spread --hash --jobs 1 >"$work/spread2.out" 2>/dev/null || fail "--skill spread failed"
"$lanehold" sim --seed 5 --runs 2 --minutes 3 --no-ads --hash >"$work/sharp.out" 2>/dev/null || fail "the sharp run failed"
[ "$(grep hash "$work/spread1.out")" = "$(grep hash "$work/spread2.out")" ] || fail "a spread player plays differently in a worker"
[ "$(grep 'hash seed 5' "$work/spread1.out")" != "$(grep 'hash seed 5' "$work/sharp.out")" ] \
  || fail "the drawn player of seed 5 played as the sharp one"
"$lanehold" sim --skill reaction=20 >/dev/null 2>"$work/skill.err" && fail "a reaction of 20 s was taken"
grep -q 'reaction takes 0 to 10 s' "$work/skill.err" || fail "no reason for the refused skill: $(cat "$work/skill.err")"

# Tables as a spreadsheet writes them (a byte order mark, quoted cells, CRLF) play as the plain ones.
cp -r "$tables" "$work/sheet"
awk 'BEGIN { printf "\xEF\xBB\xBF" } { gsub(/,/, "\",\""); printf "\"%s\"\r\n", $0 }' "$tables/enemies.csv" >"$work/sheet/enemies.csv"
"$lanehold" sim --bot idle --minutes 2 --hash --tables "$tables" >"$work/plain.out" 2>&1 || fail "the plain tables failed: $(cat "$work/plain.out")"
"$lanehold" sim --bot idle --minutes 2 --hash --tables "$work/sheet" >"$work/sheet.out" 2>&1 || fail "the spreadsheet's tables failed: $(cat "$work/sheet.out")"
[ "$(grep hash "$work/plain.out")" = "$(grep hash "$work/sheet.out")" ] || fail "the spreadsheet's tables played another game"

# compare: enemies of three times the health end the idle bot's first run sooner, side by side, with one
# plot of both.
cp -r "$tables" "$work/strong"
awk -F, 'BEGIN { OFS = "," } NR > 1 { $2 = $2 * 3 } { print }' "$tables/enemies.csv" >"$work/strong/enemies.csv"
"$lanehold" sim compare "$tables" "$work/strong" --bot idle --minutes 12 --runs 2 --plot "$work/compare.svg" \
  --csv "$work/compare.csv" >"$work/compare.out" 2>"$work/compare.err" || fail "compare failed: $(cat "$work/compare.err")"
awk '/^first run s / { exit !($NF < 0) }' "$work/compare.out" || fail "compare shows no shorter first run: $(cat "$work/compare.out")"
grep -q '^first run s ' "$work/compare.out" || fail "compare printed no first run: $(cat "$work/compare.out")"
grep -q 'A: ' "$work/compare.svg" && grep -q 'B: ' "$work/compare.svg" || fail "the plot does not name both sides"
grep -q "tables=$work/strong" "$work/compare.b.csv" || fail "side B's CSV does not name its tables"
# --sweep: the same factor on the health, from 1 to 3, ends the first run sooner as it grows.
"$lanehold" sim --bot idle --minutes 12 --tables "$tables" --sweep enemies.health_hp=1..3:2 --csv "$work/sweep.csv" \
  >"$work/sweep.out" 2>"$work/sweep.err" || fail "--sweep failed: $(cat "$work/sweep.err")"
[ "$(grep -c '^[0-9]' "$work/sweep.csv")" = 2 ] || fail "the sweep has not one row a factor: $(cat "$work/sweep.csv")"
awk -F, 'NR > 2 { s[NR] = $3 } END { exit !(s[4] < s[3]) }' "$work/sweep.csv" || fail "more health did not shorten the first run: $(cat "$work/sweep.csv")"
"$lanehold" sim --tables "$tables" --sweep enemies.speed=1..2:2 >/dev/null 2>"$work/sweep.err" && fail "a sweep of a missing column ran"
grep -q "no column 'speed'" "$work/sweep.err" || fail "no reason for the missing column: $(cat "$work/sweep.err")"
echo "sim-sessions: ok"
