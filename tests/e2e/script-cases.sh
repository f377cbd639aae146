#!/usr/bin/env bash
# Short scripts that must stop with a clear error (exit 2) or a failed expect (exit 1), one a line:
#   EXIT | SCRIPT (lines joined by ';') | text the error output must contain
# Each runs on the minimal scene and a fresh data folder; @SCENES@ names the folder of the test scenes.
set -u
lanehold=$1 scenes=$2 work=$3
status=0
n=0
while IFS='|' read -r want script text; do
  case "$want" in ''|\#*) continue ;; esac
  n=$((n + 1))
  want=$(echo "$want" | xargs) text=$(echo "$text" | sed 's/^ *//; s/ *$//')
  dir="$work/case$n"
  rm -rf "$dir" && mkdir -p "$dir"
  echo "${script//@SCENES@/$scenes}" | tr ';' '\n' | sed 's/^ *//' >"$dir/case.play"
  (cd "$dir" && "$lanehold" run --scene "$scenes/minimal.json" --script case.play --data-dir data \
      >stdout.txt 2>stderr.txt)
  code=$?
  if [ "$code" != "$want" ] || ! grep -qF -- "$text" "$dir/stderr.txt"; then
    echo "case $n: $script"
    echo "  ended $code (wanted $want); error output:"; sed 's/^/    /' "$dir/stderr.txt"
    echo "  wanted it to contain: $text"
    status=1
  fi
done <<'CASES'
# Numbers a command cannot hold are refused, not wrapped.
2 | launch; frames 2147483648                     | usage: frames N
2 | launch; frames -1                             | usage: frames N
2 | launch; frames 99999999999999999999999        | usage: frames N
2 | launch; wait 1e9                              | usage: wait SECONDS
2 | launch; wait nan                              | usage: wait SECONDS
2 | launch; repeat 2147483648 frames 1            | usage: repeat N
2 | launch; call Wallet[4294967296].SetMoney 5    | bad instance index in 'Wallet[4294967296].SetMoney'
2 | launch; call Wallet.SetMoney 99999999999      | '99999999999' does not fit a 32-bit integer argument
2 | launch; call Wallet.SetMoney -2147483649      | does not fit a 32-bit integer argument
2 | store set f 1e39                              | '1e39' does not fit a 32-bit float
2 | store set i 2147483648                        | does not fit a 32-bit integer
2 | clock +9e12                                   | moves the clock out of the years 1970 to 9999
2 | clock +1e300                                  | moves the clock out of the years 1970 to 9999
2 | clock set 2026-01-01 00:00:00; clock -2e9     | moves the clock out of the years 1970 to 9999
# A dump that cannot be written fails the script.
2 | launch; dump /dev/full                        | cannot write '/dev/full'
2 | launch; dump no-such-folder/state.json        | cannot write 'no-such-folder/state.json'
# let and $NAME.
2 | launch; expect single.Wallet._money == $nope  | unknown name '$nope'
2 | launch; let 1x single.Wallet._money           | '1x' is no name
2 | launch; let m single.Wallet[; expect frame == $m | bad path
2 | launch; let m store.none; expect frame == $m+1 | $m is null, not a number
2 | launch; let m single.Wallet._money; expect frame == $m*2 | expected $m+N or $m-N
2 | launch; let m single.Wallet._money; expect $m == 0 | is a value, not a path
2 | launch; expect frame like 0                   | use == != < <= > >= contains
2 | launch; expect objects["#$nope"] == null      | unknown name '$nope' in the path
2 | launch; let x store.none; expect objects["#$x"] == null | only whole numbers and texts go into a path
2 | launch; let x gameTime; press "#$x"           | only whole numbers and texts go into a path
# Calls: every argument of the operation, of its kind, on a component that exists.
2 | launch; call Wallet.SetMoney                  | Wallet.SetMoney takes 1 argument(s) (integer), got 0
2 | launch; call Wallet.SetMoney 1 2              | Wallet.SetMoney takes 1 argument(s) (integer), got 2
2 | launch; call Wallet.SetMoney 1.5              | '1.5' is not a whole number
2 | scene @SCENES@/buttons.json; launch; frames 1; press Canvas/Hidden | 'Canvas/Hidden' is hidden
2 | scene @SCENES@/never_active.json; launch; frames 1; call AudioSource.Play | the AudioSource on 'Hidden' has not been created yet
2 | launch; call Wallet[1].SetMoney 5             | Wallet[1]: only 1 in the scene
# Scenes and screens for the next launch.
2 | scene no-such-scene.json                      | no-such-scene.json
2 | screen 0x100                                  | usage: screen WIDTHxHEIGHT
2 | screen 100x                                   | usage: screen WIDTHxHEIGHT
# A failed check names what it compared.
1 | launch; frames 1; let m single.Wallet._money; expect single.Wallet._money == $m+1 | expected: == 1  ($m+1)
1 | launch; store set t "abc"; expect store.t contains "x" | expected: contains "x"
CASES
[ "$status" = 0 ] && echo "$n cases passed"
exit $status
