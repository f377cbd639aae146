#!/usr/bin/env bash
# Plays one session by mouse in the real window and records it with `play --record`: a new player's
# taps through xdotool, on a fresh data folder, in an Xvfb display of its own unless DISPLAY is set.
#   record-session.sh LANEHOLD SESSION OUT [SECONDS]
# SESSION is one of
#   tutorial  the first launch: the daily bonus, the tutorial's first steps and its first wave fought by taps
#   run       the tutorial skipped, a run with purchases (squad upgrade, a unit, a tower), all five spells
#             and a rewarded ad watched to its end
#   defeat    the tutorial skipped, a squad upgrade, the spells and the double speed ad; then no more taps
#             until the base falls (SECONDS, default 600, at most) and the run is restarted
#   busy      SECONDS (default 1800) of busy play: taps, spells, purchases, an ad every five minutes, and a
#             restart after each defeat
# Needs xdotool and ImageMagick's import/convert (apt-get install xdotool imagemagick).
set -euo pipefail
bin=$(realpath "$1")
session=$2
out=$(realpath -m "$3")
seconds=${4:-}
for tool in xdotool import convert; do
  command -v $tool >/dev/null || { echo "record-session: $tool is missing (apt-get install xdotool imagemagick)" >&2; exit 2; }
done

data=$(mktemp -d /tmp/lanehold-record-XXXXXX)
xvfb=""
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 130); do [ -e /tmp/.X11-unix/X$n ] || break; done
  Xvfb :$n -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

SDL_AUDIODRIVER=dummy "$bin" --data-dir "$data" play --record "$out" >"$data/play.out" 2>&1 &
game=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --pid $game --name Lanehold 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "record-session: the window did not open" >&2; cat "$data/play.out" >&2; exit 1; }
sleep 2  # the first frames and the daily bonus window

# Window points, in the 540x1170 window's pixels.
tap() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-0.4}"; }
collect_bonus() { tap 270 735 0.8; }
skip_tutorial() { tap 465 55 1; }
start_run() { tap 270 714 2; }
lane_taps() {  # taps down both lanes, where the monsters walk
  for i in $(seq 1 "$1"); do tap 210 $((330 + i % 20 * 12)) 0.25; tap 330 $((330 + i % 20 * 12)) 0.25; done
}
spell() { tap $((69 + 100 * $1)) 1067 0.5; tap 270 445 0.5; }  # 0 heal .. 4 fire rain, cast on the lanes
squad_window() { tap 49 241 0.8; }  # the left lane's squad
upgrade_squad() { tap 160 760; }
add_unit() { tap 160 948; }
free_unit_ad() { tap 380 948 1; }
close_window() { tap 490 608 0.8; }
towers_window() { tap 49 380 0.8; }
free_gold_ad() { tap 489 590 1; }
double_speed_ad() { tap 489 519 1; }
watch_ad() { sleep 31; tap 489 50 1; }  # the video's 30 seconds, then its close button
pixel() { import -window "$win" "$data/shot.png" && convert "$data/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
defeated() {  # the defeat window: its dark panel over the grass, the green RESTART button
  local panel button
  panel=$(pixel 60 700) button=$(pixel 330 760)
  [[ $panel =~ \(([0-9]+),([0-9]+),([0-9]+)\) ]] && ((BASH_REMATCH[2] < 70)) &&
    [[ $button =~ \(([0-9]+),([0-9]+),([0-9]+)\) ]] && ((BASH_REMATCH[2] > 150 && BASH_REMATCH[1] < 120))
}
restart() { tap 270 780 2; }

purchases_and_spells() {
  squad_window; upgrade_squad; add_unit; close_window
  towers_window; tap 164 916 0.8; tap 490 768 0.8  # BUILD the first tower, then the window's close
  lane_taps 10
  for s in 0 1 2 3 4; do spell $s; done
}

case $session in
  tutorial)
    collect_bonus
    for _ in 1 2 3 4 5; do tap 270 930 0.6; done
    tap 270 930 0.8  # FIGHT
    lane_taps 20
    tap 270 930 0.8  # NEXT
    ;;
  run)
    collect_bonus; skip_tutorial; start_run
    purchases_and_spells
    squad_window; free_unit_ad; watch_ad; close_window
    lane_taps 15
    ;;
  defeat)
    # A squad upgrade, the spells and the double speed ad; then the lanes are left to the squads, which hold
    # for some minutes.
    collect_bonus; skip_tutorial; start_run
    squad_window; upgrade_squad; close_window
    lane_taps 5
    for s in 0 1 2 3 4; do spell $s; done
    double_speed_ad; watch_ad
    end=$((SECONDS + ${seconds:-600}))
    until defeated || ((SECONDS > end)); do sleep 5; done
    defeated && restart
    ;;
  busy)
    collect_bonus; skip_tutorial; start_run
    end=$((SECONDS + ${seconds:-1800}))
    nextAd=$((SECONDS + 300))
    round=0
    while ((SECONDS < end)); do
      lane_taps 12
      spell $((round % 5))
      if ((round % 4 == 0)); then squad_window; upgrade_squad; add_unit; close_window; fi
      if ((SECONDS > nextAd)); then free_gold_ad; watch_ad; nextAd=$((SECONDS + 300)); fi
      if defeated; then restart; start_run; fi
      round=$((round + 1))
    done
    ;;
  *)
    echo "record-session: unknown session '$session' (tutorial, run, defeat, busy)" >&2
    exit 2
    ;;
esac

xdotool key --window "$win" Escape
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
wait $game
game=""
zcat "$out" | tail -n 1
