#!/usr/bin/env bash
# `play --record` and `run --replay`: a window session (offscreen) replays to its own hash, the setting that
# records every session keeps the last five, a recording of another version or scene or a broken one stops
# with one line and exit 2, a recording cut short plays as far as it goes, a replay never plays over a
# save, the save a session began with comes back, and a changed step is found by the fixtures' bisect.
#   replay-command.sh LANEHOLD FIXTURES WORK
set -u
lanehold=$1 fixtures=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
here=$(dirname "$0")
fail() { echo "replay-command: $*"; exit 1; }
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # see play-command.sh

# The session's own hash, from its end line.
session_hash() { zcat "$1" | tail -n 1 | sed -n 's/^end [0-9]* //p'; }
replay_hash() { "$lanehold" run --replay "$1" --hash 2>"$work/replay.err" | sed -n 's/^hash //p'; }
gz() { gzip -c >"$1"; }

# A window session, offscreen for a second, replays headless to the hash it ended in.
SDL_VIDEODRIVER=offscreen "$lanehold" --data-dir "$work/window" play --record "$work/window.lhr" --after 1 \
  >"$work/window.out" 2>&1 || fail "the offscreen session failed: $(cat "$work/window.out")"
recorded=$(session_hash "$work/window.lhr")
[ -n "$recorded" ] || fail "the recording has no end line"
[ "$(replay_hash "$work/window.lhr")" = "$recorded" ] || fail "the offscreen session replays elsewhere: $(cat "$work/replay.err")"

# --record is the window's: not with a script or a screenshot.
"$lanehold" --data-dir "$work/script" play --record "$work/x.lhr" --script "$here/press_and_tap.play" \
  >"$work/script.out" 2>&1
[ $? = 2 ] || fail "--record with --script was not refused"

# The setting records every session and keeps the latest five; a value that is no boolean records nothing.
mkdir -p "$work/every"
echo '{"record_sessions": true}' >"$work/every/settings.json"
for _ in 1 2 3 4 5 6 7; do
  SDL_VIDEODRIVER=offscreen "$lanehold" --data-dir "$work/every" play --after 0.2 >/dev/null 2>&1 ||
    fail "a session with the setting on failed"
done
kept=("$work"/every/sessions/*.lhr)
[ ${#kept[@]} = 5 ] || fail "the setting kept ${#kept[@]} sessions, not 5"
last=${kept[4]}
[ "$(replay_hash "$last")" = "$(session_hash "$last")" ] || fail "the newest kept session replays elsewhere"
mkdir -p "$work/bad-setting"
echo '{"record_sessions": "yes"}' >"$work/bad-setting/settings.json"
SDL_VIDEODRIVER=offscreen "$lanehold" --data-dir "$work/bad-setting" play --after 0.2 >"$work/bad.out" 2>&1
grep -q "record_sessions is not true or false" "$work/bad.out" || fail "a malformed setting was not said"
[ ! -e "$work/bad-setting/sessions" ] || fail "a malformed setting recorded the session"

# Recordings that must not play: name | how the window's recording is changed | what the line says.
cases=(
  "another version|sed 's/^version .*/version 0.0.1/'|of version 0.0.1"
  "a malformed line|sed '12a f x'|:13: a malformed line"
  "a broken header|sed 's/^screen .*/screen 0 0 0/'|a malformed header line"
  "not a recording|echo hello|not a lanehold recording"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name change said <<<"$c"
  zcat "$work/window.lhr" | eval "$change" | gz "$work/case.lhr"
  "$lanehold" run --replay "$work/case.lhr" --hash >"$work/case.out" 2>"$work/case.err"
  rc=$?
  [ $rc = 2 ] || fail "$name: exit $rc, not 2"
  [ "$(wc -l <"$work/case.err")" = 1 ] && grep -q -- "$said" "$work/case.err" ||
    fail "$name: said '$(cat "$work/case.err")', not one line with '$said'"
  [ ! -s "$work/case.out" ] || fail "$name: played anyway"
done
"$lanehold" run --replay "$work/window.lhr" --scene "$here/scenes/minimal.json" --hash >"$work/scene.out" 2>&1
[ $? = 2 ] && grep -q "played on another scene" "$work/scene.out" || fail "another scene was not refused"

# A recording that went through an editor that ends lines with carriage returns plays as it was.
zcat "$work/window.lhr" | sed 's/$/\r/' | gz "$work/crlf.lhr"
[ "$(replay_hash "$work/crlf.lhr")" = "$recorded" ] || fail "a recording with carriage returns replays elsewhere"

# A recording cut short (the session crashed) plays as far as it goes and says it has no end.
zcat "$work/window.lhr" | sed '$d' | gz "$work/cut.lhr"
"$lanehold" run --replay "$work/cut.lhr" --hash >"$work/cut.out" 2>&1 || fail "a cut recording failed"
grep -q "no end" "$work/cut.out" || fail "a cut recording did not say so"

# A replay into a data folder that holds a save refuses and leaves the save as it was.
sum=$(md5sum "$work/window/save.db")
"$lanehold" run --replay "$work/window.lhr" --data-dir "$work/window" >"$work/over.out" 2>&1
[ $? = 2 ] || fail "a replay over a save was not refused"
[ "$(md5sum "$work/window/save.db")" = "$sum" ] || fail "a refused replay changed the save"

# The save the session began with comes back: a made-up session of 30 still frames on the menu.
{
  zcat "$work/window.lhr" | sed -n '1,/^ads /p'
  echo 'save [["TutorialUI","i",1],["_money","i",4321],["firstStart","i",1],["recordLevel","i",7]]'
  echo begin
  echo 'f 16 30'
} | gz "$work/saved.lhr"
"$lanehold" run --replay "$work/saved.lhr" --data-dir "$work/saved" --dump "$work/saved.json" \
  >/dev/null 2>&1 || fail "the made-up session did not play"
grep -q '"_money": 4321' "$work/saved.json" && grep -q '"recordLevel": 7' "$work/saved.json" ||
  fail "the session's save did not come back"

# --until stops at a frame: its hash is the one the fixture's hashes keep there.
run="$fixtures/run.lhr"
read -r _ frame _ expected < <(sed -n 5p "${run%.lhr}.hashes")
[ "$("$lanehold" run --replay "$run" --until "$frame" --hash | sed -n 's/^hash //p')" = "$expected" ] ||
  fail "--until $frame did not stop at the hash kept for that frame"

# A step changed in the middle of a fixture: its replay ends elsewhere and the bisect names the checkpoints
# around the frame that changed.
changed=$((frame + 100))
zcat "$run" | awk -v at="$changed" '
  /^begin$/ { body = 1; print; next }
  body && /^f / {
    n = ($3 == "" ? 1 : $3)
    if (!done && seen + n > at) {
      before = at - seen
      if (before > 0) print "f " $2 " " before
      print "f " ($2 + 7)
      if (n - before - 1 > 0) print "f " $2 " " (n - before - 1)
      done = 1; seen += n; next
    }
    seen += n
  }
  { print }' | gz "$work/changed.lhr"
cp "${run%.lhr}.hashes" "$work/changed.hashes"
bash "$here/replay-fixtures.sh" "$lanehold" "$work/bisect" "$work/changed.lhr" >"$work/bisect.out" 2>&1
[ $? = 1 ] || fail "a changed step was not caught: $(cat "$work/bisect.out")"
read -r from to < <(sed -n 's/.*same after frame \([0-9]*\) and first differs by frame \([0-9]*\).*/\1 \2/p' "$work/bisect.out")
[ -n "${to:-}" ] && ((from <= changed && changed < to)) ||
  fail "the bisect named frames ${from:-?}..${to:-?}, not a window holding frame $((changed + 1)): $(cat "$work/bisect.out")"
[ -s "$work/bisect/changed-at-$to.json" ] || fail "the bisect left no dump"
echo "replay-command: all cases passed"
