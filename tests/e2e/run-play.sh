#!/usr/bin/env bash
# Runs one scripted play on a fresh data folder and checks how it ended.
# Header lines at the top of a play set what the run needs and what it must end with:
#   #! scene: FILE        a scene file beside the play (or an absolute path) instead of assets/scene.json
#   #! seed: N
#   #! exit: N            the exit code the run must end with (default 0)
#   #! stderr: TEXT       text the run's error output must contain
#   #! no-save            the run must leave no save file behind (a rejected scene touches nothing)
#   #! file-contains: FILE TEXT   FILE in the data folder must contain TEXT (any number of these lines)
#   #! analytics-contains: TEXT   `lanehold analytics` of the data folder must print TEXT (any number)
set -u
lanehold=$1 play=$2 data=$3
dir=$(dirname "$play")
rm -rf "$data" && mkdir -p "$data"
args=(run --script "$play" --data-dir "$data")
want_exit=0 want_err="" no_save=0
file_checks=()
analytics_checks=()
while IFS= read -r line; do
  case "$line" in
    "#! scene: /"*) args+=(--scene "${line#\#! scene: }") ;;
    "#! scene: "*) args+=(--scene "$dir/${line#\#! scene: }") ;;
    "#! seed: "*) args+=(--seed "${line#\#! seed: }") ;;
    "#! exit: "*) want_exit=${line#\#! exit: } ;;
    "#! stderr: "*) want_err=${line#\#! stderr: } ;;
    "#! no-save") no_save=1 ;;
    "#! file-contains: "*) file_checks+=("${line#\#! file-contains: }") ;;
    "#! analytics-contains: "*) analytics_checks+=("${line#\#! analytics-contains: }") ;;
    "#!"*) echo "run-play: unknown header: $line" >&2; exit 2 ;;
    *) break ;;
  esac
done < "$play"
"$lanehold" "${args[@]}" >"$data/stdout.txt" 2>"$data/stderr.txt"
code=$?
status=0
if [ "$code" != "$want_exit" ]; then
  echo "run-play: $play ended with exit code $code, expected $want_exit"; status=1
fi
if [ -n "$want_err" ] && ! grep -qF -- "$want_err" "$data/stderr.txt"; then
  echo "run-play: error output lacks: $want_err"; status=1
fi
if [ "$no_save" = 1 ] && [ -e "$data/save.db" ]; then
  echo "run-play: a save file was written"; status=1
fi
for check in "${file_checks[@]+"${file_checks[@]}"}"; do
  file=${check%% *} text=${check#* }
  if ! grep -qF -- "$text" "$data/$file" 2>/dev/null; then
    echo "run-play: $file lacks: $text"; status=1
  fi
done
if [ ${#analytics_checks[@]} -gt 0 ]; then
  "$lanehold" analytics --data-dir "$data" >"$data/analytics.txt" 2>&1
  for text in "${analytics_checks[@]}"; do
    if ! grep -qF -- "$text" "$data/analytics.txt"; then
      echo "run-play: lanehold analytics lacks: $text"; status=1
    fi
  done
fi
if [ "$status" != 0 ]; then
  echo "--- stderr"; cat "$data/stderr.txt"
fi
exit $status
