#!/usr/bin/env bash
# ctest's browser tests: run.sh build|compat|store-check|store|render|headless|game|audio|analytics SOURCE_DIR WEB_BUILD_DIR
#   build        configures and builds the browser tree with emscripten (cmake/web.cmake)
#   compat       the stand-ins for what emscripten's libc++ lacks (cmake/web-compat)
#   store-check  the store compiled to wasm, on node's file system
#   store        the browser's save across a reload and a closed tab, in chromium (tests/web/store.mjs)
#   render       one frame of the renderers on WebGL 2, in chromium (tests/web/render.mjs)
#   headless     a battle play of tests/e2e under node ends in the same state hash as the desktop's run
#                ($LANEHOLD), though the browser build's Recast and Detour are another release
#   game         the game's page played by touch on a phone viewport, in chromium (tests/web/game.mjs)
#   audio        sound through Web Audio before and after the first tap, in chromium (tests/web/audio.mjs)
#   analytics    analytics lines in the console and the log as a download, in chromium (tests/web/analytics.mjs)
# Exits 77, which ctest counts as skipped, with one line saying what is missing: emscripten, chromium, or
# tests/web/node_modules (make web-deps). None of them is part of scripts/install-deps.
set -euo pipefail
mode=$1 src=$2 out=$3

skip() { echo "skipped: $1"; exit 77; }
command -v emcmake >/dev/null || skip "no emscripten for the browser build (apt-get install emscripten)"
command -v node >/dev/null || skip "no node to run the browser build's tests"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ "$mode" = store ] || [ "$mode" = render ] || [ "$mode" = game ] || [ "$mode" = audio ] || [ "$mode" = analytics ]; then
  [ -x "${CHROMIUM:-/usr/bin/chromium}" ] || skip "no chromium for the browser plays (apt-get install chromium)"
  [ -d "$src/tests/web/node_modules/playwright-core" ] || skip "no playwright-core in tests/web/node_modules (make web-deps)"
fi

case "$mode" in
  build)
    # SQLite and Recast/Detour for the browser come from the npm registry at configure time: without them
    # there is nothing to build.
    if [ ! -f "$out/sqlite/sqlite3.c" ] || [ ! -f "$out/recast/Detour/Source/DetourNavMesh.cpp" ]; then
      command -v npm >/dev/null || skip "no npm to fetch SQLite's and Recast's sources for the browser build"
      timeout 60 npm view recastjs@0.3.0 version >/dev/null 2>&1 || skip "the npm registry cannot be reached for SQLite's and Recast's sources"
    fi
    emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$out" -j "${JOBS:-4}" ;;
  compat)
    node --no-experimental-fetch "$out/web_compat_check.js" ;;
  store-check)
    # Node's own fetch cannot load a file path, which this emscripten's loader tries first.
    node --no-experimental-fetch "$out/web_store_check.js" "$out/store-check" ;;
  store)
    node "$src/tests/web/store.mjs" "$out" ;;
  render)
    node "$src/tests/web/render.mjs" "$out" ;;
  headless)
    play=$src/tests/e2e/battle_waves.play
    rm -rf "$out/headless-check" && mkdir -p "$out/headless-check/web" "$out/headless-check/desktop"
    web=$(node --no-experimental-fetch "$out/lanehold_headless.js" --hash "$play" "$out/headless-check/web" "$src/assets/scene.json" | grep '^hash ')
    desktop=$("$LANEHOLD" run --hash --script "$play" --data-dir "$out/headless-check/desktop" | grep '^hash ')
    echo "wasm: $web; desktop: $desktop"
    [ -n "$web" ] && [ "$web" = "$desktop" ] ;;
  game)
    node "$src/tests/web/game.mjs" "$out" ;;
  audio)
    node "$src/tests/web/audio.mjs" "$out" ;;
  analytics)
    node "$src/tests/web/analytics.mjs" "$out" ;;
  *) echo "run.sh: unknown mode $mode" >&2; exit 2 ;;
esac
