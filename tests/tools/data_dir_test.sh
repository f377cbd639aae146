#!/usr/bin/env bash
# A data folder the game cannot use is one clear message and exit code 2, never an abort; a new one is
# created readable by the user only.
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
  out=$("$lanehold" "$@" 2>&1)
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
exit $status
