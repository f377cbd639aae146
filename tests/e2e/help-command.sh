#!/usr/bin/env bash
# Each subcommand's --help lists its options, and `lanehold run --help` lists every command of the script
# language: the ones the game's plays use, each known to the parser, and no line the parser would refuse.
set -u
lanehold=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
errors=0
fail() { echo "help-command: $*"; errors=$((errors + 1)); }

# A command line, then the options its help must list.
while IFS='|' read -r args options; do
  args=$(echo $args)
  # shellcheck disable=SC2086
  "$lanehold" $args --help >"$work/help.out" 2>&1 || fail "'$args --help' failed: $(cat "$work/help.out")"
  for option in $options; do
    grep -qE -- "(^|[ ,])$option([ =,{]|$)" "$work/help.out" || fail "'$args --help' does not list $option"
  done
done <<'CASES'
play      | --scene --screenshot --after --script --size --fullscreen --vsync --no-vsync --fps
run       | --script --seed --scene --data-dir --hash
sim       | --bot --runs --seed --minutes --jobs --csv --plot --shard --no-ads --keep-data --hash --scene --tables merge
sim merge | files --csv --plot
analytics | --data-dir --summary --json
CASES
"$lanehold" --help >"$work/top.out" 2>&1 || fail "'--help' failed"
for word in play run sim analytics --data-dir --verbose --ads-sdk-key --ads-ad-unit --version; do
  grep -qE -- "(^| )$word( |$)" "$work/top.out" || fail "'--help' does not list $word"
done
# The ad account's secrets: the help names the environment variables and says a command line is not private.
for word in LANEHOLD_ADS_SDK_KEY LANEHOLD_ADS_AD_UNIT "Other users can read a command line"; do
  grep -qF -- "$word" "$work/top.out" || fail "'--help' does not say '$word'"
done

"$lanehold" run --help >"$work/run.out" 2>&1
grep -qF ')" +' "$work/run.out" && fail "'run --help' prints source text: $(grep -F ')" +' "$work/run.out")"
# The script commands: the first word of each help line that starts a command, up to the notes on paths.
listed=$(sed -n '/^Script language/,/^Paths:/p' "$work/run.out" | grep -E '^  [a-z]' | awk '{print $1}' | sort -u)
for command in launch quit kill scene screen frames wait tap touch press call key store clock app social \
  ad ads net dump expect let repeat; do
  grep -qxF "$command" <<<"$listed" || fail "'run --help' does not list the script command '$command'"
done
# Each listed command is one the parser knows: alone on a line it may be misused, never unknown.
for command in $listed nosuchcommand; do
  echo "$command" >"$work/one.play"
  "$lanehold" run --script "$work/one.play" --data-dir "$work/data" >/dev/null 2>"$work/one.err"
  if grep -qF "unknown command" "$work/one.err"; then
    [ "$command" = nosuchcommand ] || fail "'run --help' lists '$command', which the parser does not know"
  elif [ "$command" = nosuchcommand ]; then
    fail "an unknown command is not reported as one: $(cat "$work/one.err")"
  fi
done
[ "$errors" -eq 0 ] || exit 1
echo "help-command: ok"
