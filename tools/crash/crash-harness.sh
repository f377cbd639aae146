#!/usr/bin/env bash
# Kills the game in the middle of tools/crash/crash.play and checks the save it leaves behind.
#   crash-harness.sh LANEHOLD SAVECHECK WORKDIR [--every-write] [--random N] [--seed S]
# --every-write kills the play at its 1st, 2nd, ... store write (LANEHOLD_KILL_AT_WRITE) until a run ends
# by itself, and then plays it once more for each of those writes with that one write's commit refused as
# on a full disk (LANEHOLD_FAIL_AT_WRITE); --random N sends SIGKILL at N random moments of the play. After
# each kill the save must pass lanehold-savecheck, and again after the next launch has started the scene
# from it and quit. A play with a refused commit must end as it does without one, with the same save.
# Prints one line per half-done or differing save found and a summary; exits 1 if any was found.
set -u
lanehold=$1 savecheck=$2 work=$3
shift 3
every=0 random=0 seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --every-write) every=1 ;;
    --random) random=$2; shift ;;
    --seed) seed=$2; shift ;;
    *) echo "crash-harness: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
here=$(cd "$(dirname "$0")" && pwd)
play=$here/crash.play
relaunch=$here/relaunch.play
setup=$here/setup.play
scene=$here/../../assets/scene.json
start_money=$(sed -n 's/^store set _money \([0-9]*\)$/\1/p' "$setup")
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$work"
data=$work/data
kills=0 failures=0 found=0 not_killed=0

# One killed run's save: checked as left, then after a launch that starts from it.
check() {
  local what=$1 out
  if ! out=$("$savecheck" "$data" "$scene" "$start_money" 2>&1); then
    echo "HALF-DONE after $what: $out"; found=$((found + 1)); cp -r "$data" "$work/found-$found"; return
  fi
  if ! "$lanehold" run --script "$relaunch" --data-dir "$data" >"$work/relaunch.log" 2>&1; then
    echo "RELAUNCH FAILED after $what:"; cat "$work/relaunch.log"; found=$((found + 1)); return
  fi
  if ! out=$("$savecheck" "$data" "$scene" "$start_money" 2>&1); then
    echo "HALF-DONE after $what and a relaunch: $out"; found=$((found + 1))
  fi
}

# A data folder holding the save the play starts from.
fresh() {
  rm -rf "$data"
  "$lanehold" run --script "$setup" --data-dir "$data" >/dev/null 2>&1 || { echo "crash-harness: setup failed"; exit 1; }
}

# The play must finish and pass on its own, or the kills prove nothing.
fresh
t0=$(date +%s%N)
if ! "$lanehold" run --script "$play" --data-dir "$data" >"$work/reference.log" 2>&1; then
  echo "crash-harness: the play fails without a kill:"; cat "$work/reference.log"; exit 1
fi
play_ns=$(( $(date +%s%N) - t0 ))
"$savecheck" --dump "$data" >"$work/reference.save" || { echo "crash-harness: cannot read the play's save"; exit 1; }
check "the uninterrupted play"

writes=0
if [ "$every" = 1 ]; then
  n=1
  while :; do
    fresh
    # In a group whose errors go nowhere, so that bash reports no killed job.
    code=$( { LANEHOLD_KILL_AT_WRITE=$n "$lanehold" run --script "$play" --data-dir "$data" >/dev/null 2>&1; echo $?; } 2>/dev/null )
    if [ "$code" != 137 ]; then
      [ "$code" = 0 ] || { echo "crash-harness: the run with no write left to kill at ended with $code"; found=$((found + 1)); }
      break
    fi
    kills=$((kills + 1))
    check "a kill at write $n"
    n=$((n + 1))
  done
  writes=$((n - 1))

  # One refused commit at each write position: its writes are held and land with the next commit.
  for ((n = 1; n <= writes; n++)); do
    fresh
    if ! LANEHOLD_FAIL_AT_WRITE=$n "$lanehold" run --script "$play" --data-dir "$data" >"$work/failed.log" 2>&1; then
      echo "PLAY FAILED after a refused write $n:"; cat "$work/failed.log"; found=$((found + 1)); continue
    fi
    if ! grep -q "could not write" "$work/failed.log"; then
      echo "NO FAILURE at write $n: the refused commit was not reported"; found=$((found + 1)); continue
    fi
    "$savecheck" --dump "$data" >"$work/failed.save"
    if ! cmp -s "$work/reference.save" "$work/failed.save"; then
      echo "LOST after a refused write $n:"; diff "$work/reference.save" "$work/failed.save"
      found=$((found + 1)); cp -r "$data" "$work/found-$found"
    fi
    failures=$((failures + 1))
  done
fi

RANDOM=$seed
for ((i = 0; i < random; i++)); do
  fresh
  # A moment anywhere in the play: its length in microseconds, from two draws of 15 bits.
  at_us=$(( ((RANDOM << 15) | RANDOM) % (play_ns / 1000 + 1) ))
  "$lanehold" run --script "$play" --data-dir "$data" >/dev/null 2>&1 &
  pid=$!
  sleep "$((at_us / 1000000)).$(printf %06d $((at_us % 1000000)))"
  { kill -KILL "$pid"; wait "$pid"; } 2>/dev/null
  code=$?
  if [ "$code" = 137 ]; then kills=$((kills + 1)); else not_killed=$((not_killed + 1)); fi
  [ -e "$data/save.db" ] && check "a random kill at ${at_us} us"
done

echo "crash-harness: $kills kills ($writes write positions, $random random of which $not_killed came after the end), $failures refused writes, play of $((play_ns / 1000000)) ms, half-done or differing saves: $found"
[ "$found" = 0 ]
