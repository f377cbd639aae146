#!/usr/bin/env bash
# The game finds its scene wherever it is started from: build/lanehold from a foreign folder, and a copy
# installed with `cmake --install` from its own prefix (PREFIX/share/lanehold), not from the sources.
set -u
build=$1 src=$2 work=$3
unset LANEHOLD_SOURCE_DIR
rm -rf "$work" && mkdir -p "$work/elsewhere"
fail() { echo "install-run: $*"; for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

cat >"$work/elsewhere/real.play" <<'PLAY'
launch
frames 1
expect counts.Spawn == 1
dump state.json
PLAY
cat >"$work/elsewhere/minimal.play" <<'PLAY'
launch
frames 1
expect counts.Spawn == 0
expect counts.Wallet == 1
PLAY

# The build's binary, started in a folder that holds no assets; a relative dump lands in that folder.
(cd "$work/elsewhere" && "$build/lanehold" run --script real.play --data-dir data-build) 2>"$work/build.err" \
  || fail "build/lanehold did not play from a foreign folder"
[ -s "$work/elsewhere/state.json" ] || fail "dump state.json was not written in the working folder"

# The installed copy plays its own installed scene.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>"$work/install.err" || fail "cmake --install failed"
[ -x "$work/prefix/bin/lanehold" ] || fail "no bin/lanehold in the prefix"
[ -f "$work/prefix/share/lanehold/scene.json" ] || fail "no share/lanehold/scene.json in the prefix"
[ -f "$work/prefix/share/lanehold/scene-director.json" ] || fail "no share/lanehold/scene-director.json"
ls "$work/prefix/share/lanehold"/font-*.atlas >/dev/null 2>&1 || fail "no baked font atlas in share/lanehold"
rm -f "$work/elsewhere/state.json"
(cd "$work/elsewhere" && "$work/prefix/bin/lanehold" run --script real.play --data-dir data-installed) \
  2>"$work/installed.err" || fail "the installed lanehold did not play"
# ...and it is that file it reads: swapped for a scene without a spawner, the same binary plays that one.
cp "$src/tests/e2e/scenes/minimal.json" "$work/prefix/share/lanehold/scene.json"
(cd "$work/elsewhere" && "$work/prefix/bin/lanehold" run --script minimal.play --data-dir data-swapped) \
  2>"$work/swapped.err" || fail "the installed lanehold did not read PREFIX/share/lanehold/scene.json"
# The script language is documented where a tester looks first.
"$work/prefix/bin/lanehold" run --help >"$work/help.txt" 2>&1
for word in "let NAME PATH" '$NAME+N' contains countsAll "scene FILE" "screen WxH"; do
  grep -qF -- "$word" "$work/help.txt" || fail "lanehold run --help does not document: $word"
done
echo "install-run: ok"
