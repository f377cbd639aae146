#!/usr/bin/env bash
# `lanehold play` reads its scene while the window opens: every way out still waits for it, a broken scene
# ends each one with its error and exit 2 (and no word of a headless game), a good one draws its screenshot.
set -u
lanehold=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "play-command: $*"; for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }
printf '{"format": 1, "objects": [\n' >"$work/broken.json"
export SDL_AUDIODRIVER=dummy
# Under the sanitizers: SDL unloads the GL driver as the program ends, and what the driver kept until then
# reads as leaked from an unknown module. Memory errors are still caught; leaks are checked everywhere else.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# name | environment | arguments after `play`
cases=(
  "screenshot|SDL_VIDEODRIVER=offscreen|--screenshot $work/shot.png"
  "window|SDL_VIDEODRIVER=offscreen|--after 0.1"
  "no display|-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name envs args <<<"$c"
  stem=${name// /_}
  # shellcheck disable=SC2086
  env $envs "$lanehold" --data-dir "$work/data-$stem" play --scene "$work/broken.json" $args \
    >"$work/$stem.out" 2>"$work/$stem.err"
  rc=$?
  [ "$rc" = 2 ] || fail "$name: a broken scene exited $rc, not 2"
  grep -q "broken.json: not valid JSON" "$work/$stem.err" || fail "$name: the scene's error was not said"
  ! grep -q "headless default" "$work/$stem.out" || fail "$name: offered a headless game of a broken scene"
done

# On an empty cache, as on a new machine: the font atlas the build baked is read, so the start bakes
# nothing and keeps nothing in the cache.
XDG_CACHE_HOME="$work/cache" SDL_VIDEODRIVER=offscreen "$lanehold" --data-dir "$work/data-good" play \
  --screenshot "$work/good.png" >"$work/good.out" 2>"$work/good.err" || fail "the default scene's screenshot failed"
[ -s "$work/good.png" ] || fail "no screenshot written"
! ls "$work/cache/lanehold"/font-*.atlas >/dev/null 2>&1 || fail "the start baked the font atlas: the build's was not found"
env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY "$lanehold" --data-dir "$work/data-headless" play \
  >"$work/headless.out" 2>"$work/headless.err" || fail "the headless default failed"
grep -q "played 600 frames" "$work/headless.out" || fail "the headless default did not play its ten seconds"
echo "play-command: all cases passed"
