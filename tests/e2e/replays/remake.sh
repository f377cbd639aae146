#!/usr/bin/env bash
# Records the replay fixtures again in the real window (under Xvfb) and their hashes every 60 frames:
#   bash tests/e2e/replays/remake.sh build/lanehold
# Remake them when the game's outcome is meant to change (and say why in the commit), or after a change
# of the version or the scene, which a recording of another one cannot be replayed on.
set -euo pipefail
bin=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
for session in tutorial run defeat; do
  env -u DISPLAY bash "$here/record-session.sh" "$bin" "$session" "$here/$session.lhr" 900
  "$bin" run --replay "$here/$session.lhr" --hash-every 60 >"$here/$session.hashes"
  "$bin" run --replay "$here/$session.lhr" --hash
  echo "remake: $session.lhr, $(stat -c %s "$here/$session.lhr") bytes"
done
