#!/usr/bin/env bash
# Hostile input to `lanehold run` and what it must give: a value nested without end, a line of a megabyte
# and terminal escapes each end in one short, escaped error line; seeds beyond 64 bits or with a sign are
# refused, not wrapped; the script's `kill` leaves the save as a killed process does, WAL and all, and the
# next launch recovers it.
set -u
lanehold=$1 scenes=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "script-input: $*"; exit 1; }
run() { "$lanehold" run --scene "$scenes/minimal.json" --data-dir "$work/data" "$@"; }

# One error line of a readable length, exit 2, nothing raw for the terminal.
one_error_line() {  # NAME FILE
  local name=$1 play=$2
  run --script "$play" >"$work/$name.out" 2>"$work/$name.err"
  local code=$?
  [ "$code" = 2 ] || fail "$name: exit $code, wanted 2: $(head -c 300 "$work/$name.err")"
  [ "$(wc -l <"$work/$name.err")" = 1 ] || fail "$name: $(wc -l <"$work/$name.err") error lines, wanted 1"
  [ "$(wc -c <"$work/$name.err")" -le 600 ] || fail "$name: an error of $(wc -c <"$work/$name.err") bytes"
  if LC_ALL=C grep -q $'\x1b' "$work/$name.err"; then fail "$name: an escape byte reached the terminal"; fi
}

{
  echo launch
  printf 'expect frame == '
  head -c 60000 /dev/zero | tr '\0' '['
  head -c 60000 /dev/zero | tr '\0' ']'
  echo
} >"$work/deep.play"
one_error_line deep "$work/deep.play"
grep -q "nest deeper than 128 levels" "$work/deep.err" || fail "deep: $(cat "$work/deep.err")"

{ echo launch; printf 'expect frame == {'; head -c 1000000 /dev/zero | tr '\0' 'x'; echo '}'; } >"$work/wide.play"
one_error_line wide "$work/wide.play"
grep -q "bad value" "$work/wide.err" || fail "wide: $(cat "$work/wide.err")"

head -c 1000000 /dev/zero | tr '\0' 'y' >"$work/long.play"
echo >>"$work/long.play"
one_error_line long "$work/long.play"
grep -q "unknown command 'yyy" "$work/long.err" || fail "long: $(head -c 300 "$work/long.err")"

printf 'launch\n\x1b]0;owned\x07\x1b[2J\n' >"$work/escapes.play"
one_error_line escapes "$work/escapes.play"
grep -qF '\x1b]0;owned\x07\x1b[2J' "$work/escapes.err" || fail "escapes: $(cat -v "$work/escapes.err")"

printf 'launch\nexpect frame == -5 # \x1b[31mred\n' >"$work/expect.play"
run --script "$work/expect.play" >/dev/null 2>"$work/expect.err"
[ $? = 1 ] || fail "a failed expect with escapes did not exit 1"
if LC_ALL=C grep -q $'\x1b' "$work/expect.err"; then fail "a failed expect wrote an escape byte raw"; fi

# Seeds: whole numbers of 64 bits in decimal digits, nothing else.
echo 'launch' >"$work/seed.play"
for seed in -1 18446744073709551616 100000000000000000000000 1e23 +5 0x10 ''; do
  run --script "$work/seed.play" --seed "$seed" >/dev/null 2>"$work/seed.err"
  code=$?
  [ "$code" = 2 ] || fail "--seed '$seed' gave exit $code, wanted 2"
  [ "$(wc -l <"$work/seed.err")" = 1 ] || fail "--seed '$seed': $(cat "$work/seed.err")"
  grep -q "is not a seed" "$work/seed.err" || fail "--seed '$seed': $(cat "$work/seed.err")"
done
for seed in 0 18446744073709551615; do
  run --script "$work/seed.play" --seed "$seed" >/dev/null 2>&1 || fail "--seed $seed was refused"
  "$lanehold" sim --seed "$seed" --minutes 1 --no-ads --data-dir "$work/sim" >/dev/null 2>&1 \
    || fail "sim --seed $seed was refused"
done
"$lanehold" sim --seed -1 --minutes 1 >/dev/null 2>&1 && fail "sim took --seed -1"

# `kill`: the WAL stays for the next launch, which recovers every completed write.
rm -rf "$work/data"
printf 'launch\nstore set kept 7\ncall Wallet.SetMoney 55\nframes 3\nkill\n' >"$work/kill.play"
run --script "$work/kill.play" >/dev/null 2>"$work/kill.err" || fail "kill play: $(cat "$work/kill.err")"
[ -s "$work/data/save.db-wal" ] || fail "after 'kill' the WAL is gone: the store was closed, not abandoned"
printf 'launch\nexpect store.kept == 7\nexpect single.Wallet._money == 55\nquit\n' >"$work/after.play"
run --script "$work/after.play" >/dev/null 2>"$work/after.err" || fail "the next launch: $(cat "$work/after.err")"
[ -e "$work/data/save.db-wal" ] && fail "a quit left the WAL"
exit 0
