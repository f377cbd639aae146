#!/usr/bin/env bash
# A data folder the game cannot use is one clear message and exit code 2, never an abort; a new one is
# created readable by the user only, and so are the files the game makes in it. Files we read (a scene, a
# script, the settings) or append to (the log) that are named pipes, devices or links are refused at once,
# one line and exit code 2, never waited on or read without end.
set -u
lanehold=$1 work=$2
script=$(dirname "$0")/../e2e/app_runs.play
scene=$(dirname "$0")/../e2e/scenes/minimal.json
rm -rf "$work" && mkdir -p "$work"
echo "not a folder" >"$work/file"
status=0
expect_refused() {
  local what=$1 want=$2 out code
  shift 2
  # A hang is a fault too: the run gets 20 seconds.
  out=$(timeout 20 "$lanehold" "$@" 2>&1)
  code=$?
  if [ "$code" != 2 ] || ! grep -qF -- "$want" <<<"$out" || [ "$(wc -l <<<"$out")" != 1 ]; then
    echo "data folder $what: exit $code, wanted 2 and one line with: $want"; echo "$out"; status=1
  fi
}
run=(run --script "$script" --scene "$scene")
expect_refused "given as \"\"" "the data folder is an empty path" "${run[@]}" --data-dir ""
expect_refused "given as \"\" before the command" "the data folder is an empty path" --data-dir "" "${run[@]}"
expect_refused "/dev/null" "/dev/null is not a folder" "${run[@]}" --data-dir /dev/null
expect_refused "a file" "$work/file is not a folder" "${run[@]}" --data-dir "$work/file"
expect_refused "under a file" "lies under $work/file, which is not a folder" "${run[@]}" --data-dir "$work/file/sub"
expect_refused "that cannot be created" "cannot be created" "${run[@]}" --data-dir /proc/lanehold-none/data
expect_refused "\"\" for the window" "the data folder is an empty path" --data-dir "" play

if ! "$lanehold" "${run[@]}" --data-dir "$work/new/data" >/dev/null 2>&1; then
  echo "a new data folder: the play failed"; status=1
fi
for d in "$work/new" "$work/new/data"; do
  mode=$(stat -c %a "$d")
  [ "$mode" = 700 ] || { echo "$d was created with mode $mode, wanted 700"; status=1; }
done
for d in "$work/new/data/save.db" "$work/new/data/lanehold.log"; do
  mode=$(stat -c %a "$d")
  [ "$mode" = 600 ] || { echo "$d was created with mode $mode, wanted 600"; status=1; }
done

# Special files in place of what we read or append to.
special=$work/special
mkdir -p "$special/fifo-settings" "$special/zero-settings" "$special/fifo-log" "$special/link-log" "$special/plain"
chmod 700 "$special"/*
mkfifo "$special/pipe" "$special/fifo-settings/settings.json" "$special/fifo-log/lanehold.log"
ln -s /dev/zero "$special/zero-settings/settings.json"
echo "kept" >"$special/elsewhere"
ln -s "$special/elsewhere" "$special/link-log/lanehold.log"
printf 'scene %s\nlaunch\n' "$special/pipe" >"$special/scene-pipe.play"
truncate -s $((16 * 1024 * 1024 + 1)) "$special/huge.play"
plain=(--data-dir "$special/plain")
expect_refused "--scene, a named pipe" "is a named pipe, not a regular file" run --script "$script" --scene "$special/pipe" "${plain[@]}"
expect_refused "--script, a named pipe" "is a named pipe, not a regular file" run --script "$special/pipe" --scene "$scene" "${plain[@]}"
expect_refused "--script /dev/zero" "is a character device, not a regular file" run --script /dev/zero --scene "$scene" "${plain[@]}"
expect_refused "--script beyond the limit" "is larger than 16 MiB" run --script "$special/huge.play" --scene "$scene" "${plain[@]}"
expect_refused "a script's scene, a named pipe" "is a named pipe, not a regular file" run --script "$special/scene-pipe.play" --scene "$scene" "${plain[@]}"
expect_refused "settings.json, a named pipe" "settings.json is a named pipe" "${run[@]}" --data-dir "$special/fifo-settings"
expect_refused "settings.json, a link to /dev/zero" "settings.json is a character device" "${run[@]}" --data-dir "$special/zero-settings"
expect_refused "lanehold.log, a named pipe" "lanehold.log is a named pipe" "${run[@]}" --data-dir "$special/fifo-log"
expect_refused "lanehold.log, a link" "lanehold.log is a link" "${run[@]}" --data-dir "$special/link-log"
[ "$(cat "$special/elsewhere")" = kept ] || { echo "the log's link target was written to"; status=1; }
mkdir -p "$special/fifo-analytics" && mkfifo "$special/fifo-analytics/analytics.jsonl"
expect_refused "analytics.jsonl, a named pipe" "analytics.jsonl is a named pipe" analytics --data-dir "$special/fifo-analytics"
expect_refused "a shard's CSV, a named pipe" "is a named pipe, not a regular file" sim merge "$special/pipe"

# A data folder others can open is said once in the log.
mkdir -p "$work/wide" && chmod 755 "$work/wide"
"$lanehold" "${run[@]}" --data-dir "$work/wide" >/dev/null 2>&1 || { echo "a play in a wide folder failed"; status=1; }
said=$(grep -c "can be opened by other users (mode 0755)" "$work/wide/lanehold.log")
[ "$said" = 1 ] || { echo "a data folder of mode 755 was said $said times in the log, wanted once"; status=1; }

exit $status
