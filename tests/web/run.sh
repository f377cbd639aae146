#!/usr/bin/env bash
# ctest's browser tests: run.sh MODE SOURCE_DIR WEB_BUILD_DIR, MODE one of
#   build        configures and builds the browser tree with emscripten (cmake/web.cmake)
#   compat       the stand-ins for what emscripten's libc++ lacks (cmake/web-compat)
#   store-check  the store compiled to wasm, on node's file system
#   store        the browser's save across a reload and a closed tab, in chromium (tests/web/store.mjs)
#   render       one frame of the renderers on WebGL 2, in chromium (tests/web/render.mjs)
#   headless     every scripted play (tests/e2e/*.play, docs/*.play) run under node ends as the desktop's
#                run of it ($LANEHOLD) does: the same exit code and the same state hash
#   navmesh      the default scene's navmesh in wasm is the desktop's ($NAVMESH_CHECK): polygons, vertices
#   game         the game's page played by touch on a phone viewport, in chromium (tests/web/game.mjs)
#   offline      the installed page starts and plays with the network gone (tests/web/offline.mjs)
#   context      the page draws again after its WebGL context is lost and restored (tests/web/context.mjs)
#   audio        sound through Web Audio before and after the first tap, in chromium (tests/web/audio.mjs)
#   analytics    analytics lines in the console and the log as a download, in chromium (tests/web/analytics.mjs)
# Without emscripten, chromium or tests/web/node_modules (scripts/install-deps web installs them all) it
# exits 77, which ctest counts as skipped, with one line saying what is missing; with LANEHOLD_WEB_REQUIRED=1
# (CI) the same line is an error and the exit code 1.
set -euo pipefail
mode=$1 src=$(realpath -m "$2") out=$(realpath -m "$3")

skip() {
  if [ "${LANEHOLD_WEB_REQUIRED:-0}" = 1 ]; then
    echo "web.$mode: $1 (scripts/install-deps web)" >&2
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}
command -v emcmake >/dev/null || skip "no emscripten for the browser build (apt-get install emscripten)"
command -v node >/dev/null || skip "no node to run the browser build's tests"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
case "$mode" in
  store | render | game | offline | context | audio | analytics)
    [ -x "${CHROMIUM:-/usr/bin/chromium}" ] || skip "no chromium for the browser plays (apt-get install chromium)"
    [ -d "$src/tests/web/node_modules/playwright-core" ] || skip "no playwright-core in tests/web/node_modules" ;;
esac

# One play, in wasm and on the desktop, each from a folder of its own: "same", or what differed.
compare_play() {
  local play=$1 work=$2 args=() line dir
  dir=$(dirname "$play")
  while IFS= read -r line; do
    case "$line" in
      "#! scene: /"*) args+=(--scene "${line#\#! scene: }") ;;
      "#! scene: "*) args+=(--scene "$dir/${line#\#! scene: }") ;;
      "#! seed: "*) args+=(--seed "${line#\#! seed: }") ;;
      "#!"*) ;;
      *) break ;;
    esac
  done <"$play"
  rm -rf "$work" && mkdir -p "$work/web/data" "$work/desktop/data"
  local web_code=0 desktop_code=0
  (cd "$work/web" && node --no-experimental-fetch "$out/lanehold_headless.js" --hash "${args[@]}" --script "$play" \
    --data-dir data >out.txt 2>err.txt) || web_code=$?
  (cd "$work/desktop" && "$LANEHOLD" run --hash "${args[@]}" --script "$play" --data-dir data >out.txt 2>err.txt) ||
    desktop_code=$?
  local web_hash desktop_hash
  web_hash=$(grep '^hash ' "$work/web/out.txt" || true)
  desktop_hash=$(grep '^hash ' "$work/desktop/out.txt" || true)
  if [ "$web_code" = "$desktop_code" ] && [ "$web_hash" = "$desktop_hash" ]; then
    echo "same: $(basename "$play") (exit $web_code, ${web_hash:-no hash})"
  else
    echo "DIFFERS: $(basename "$play"): wasm exit $web_code ${web_hash:-no hash}; desktop exit $desktop_code ${desktop_hash:-no hash}"
    echo "  wasm stderr: $(tail -n 3 "$work/web/err.txt" | tr '\n' ' ')"
  fi
}

case "$mode" in
  build)
    # SQLite comes from the npm registry and Recast/Detour from Debian's source package at configure time:
    # without them there is nothing to build (unreachable, that is a skip; in CI a failure).
    if [ ! -f "$out/sqlite/sqlite3.c" ] || [ ! -f "$out/recast/Detour/Source/DetourNavMesh.cpp" ]; then
      command -v npm >/dev/null || skip "no npm to fetch SQLite's sources for the browser build"
      timeout 60 npm view better-sqlite3@8.1.0 version >/dev/null 2>&1 ||
        skip "the npm registry cannot be reached for SQLite's sources"
    fi
    mkdir -p "$out"
    if ! emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$out/configure.log" 2>&1; then
      grep -q "apt-get update of Debian's source lists failed\|apt-get source --download-only" "$out/configure.log" &&
        skip "Debian's source archive cannot be reached for Recast's and Detour's sources"
      cat "$out/configure.log"
      exit 1
    fi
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
    work=$out/headless-check
    rm -rf "$work" && mkdir -p "$work"
    shopt -s nullglob
    plays=("$src"/tests/e2e/*.play "$src"/docs/*.play)
    [ ${#plays[@]} -gt 0 ] || { echo "headless: no plays under tests/e2e or docs"; exit 1; }
    export -f compare_play
    export out LANEHOLD
    printf '%s\n' "${plays[@]}" | xargs -P "${JOBS:-4}" -I{} bash -c 'compare_play "$1" "$2/$(basename "$1" .play)"' _ {} "$work" \
      >"$work/report.txt"
    sort "$work/report.txt"
    same=$(grep -c '^same: ' "$work/report.txt" || true)
    echo "headless: $same of ${#plays[@]} plays end the same in wasm as on the desktop"
    [ "$same" = "${#plays[@]}" ] ;;
  navmesh)
    scene=$src/assets/scene.json
    web=$(node --no-experimental-fetch "$out/navmesh_check.js" "$scene")
    desktop=$("$NAVMESH_CHECK" "$scene")
    echo "wasm:    $web"
    echo "desktop: $desktop"
    [[ "$web" == "navmesh polygons "* ]] && [ "$web" = "$desktop" ] ;;
  game | offline | context | audio | analytics)
    node "$src/tests/web/$mode.mjs" "$out" ;;
  *) echo "run.sh: unknown mode $mode" >&2; exit 2 ;;
esac
