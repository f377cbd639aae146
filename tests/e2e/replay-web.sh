#!/usr/bin/env bash
# Recordings of the desktop's window replayed by the browser build under node (lanehold_headless --replay)
# end in the hash the window stored, and a session played by touch in the page (tests/web/replay.mjs, where
# chromium and playwright-core are installed) replays on the desktop and under node to the page's hash: the
# page and the desktop of one source version are one game.
#   replay-web.sh WEB_BUILD_DIR LANEHOLD WORK FIXTURE.lhr...
set -u
web=$1 lanehold=$2 work=$3
shift 3
[ -f "$web/lanehold_headless.js" ] || { echo "skipped: no browser build in $web"; exit 77; }
command -v node >/dev/null || { echo "skipped: no node"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
source=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
for fixture in "$@"; do
  name=$(basename "$fixture" .lhr)
  # The browser build reads plain recordings.
  zcat "$fixture" >"$work/$name.lhr"
  if out=$(node --no-experimental-fetch "$web/lanehold_headless.js" --replay "$work/$name.lhr" \
    --scene "$source/assets/scene.json" 2>&1); then
    echo "replay-web: $name replays in wasm to its hash"
  else
    echo "replay-web: $name: $out" | grep -v "refused WAL"
    failed=1
  fi
done
if [ -x "${CHROMIUM:-/usr/bin/chromium}" ] && [ -d "$source/tests/web/node_modules/playwright-core" ]; then
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} node "$source/tests/web/replay.mjs" "$web" "$lanehold" "$work/page" || failed=1
else
  echo "replay-web: the page's own recording is not played here (no chromium or playwright-core: make web-deps)"
fi
exit $failed
