#!/usr/bin/env bash
# Sessions recorded in the real window replay headless to the state hash they ended in. Each FIXTURE.lhr
# comes with FIXTURE.hashes, the state hash every 60 frames as the build that recorded it played it back.
# When a replay ends elsewhere, a bisect over `--until` against those hashes finds where the outcome first
# parts, and a dump of the state there is left for a look.
#   replay-fixtures.sh LANEHOLD WORK FIXTURE.lhr...
set -u
lanehold=$1 work=$2
shift 2
mkdir -p "$work"
failed=0

# The state hash after FRAME frames of the recording.
hash_at() { "$lanehold" run --replay "$1" --until "$2" --hash 2>/dev/null | sed -n 's/^hash //p'; }

# Prints the frame window where the replay of $1 first parts from its hashes.
bisect() {
  local fixture=$1 frames=() hashes=() n lo hi mid
  while read -r _ frame _ hash; do frames+=("$frame") hashes+=("$hash"); done <"${fixture%.lhr}.hashes"
  n=${#frames[@]}
  # lo: the last checkpoint known to agree (-1: the start), hi: the first known to differ (n: the end).
  lo=-1 hi=$n
  while ((hi - lo > 1)); do
    mid=$(((lo + hi) / 2))
    if [ "$(hash_at "$fixture" "${frames[$mid]}")" = "${hashes[$mid]}" ]; then lo=$mid; else hi=$mid; fi
  done
  local from=0 to=end
  ((lo >= 0)) && from=${frames[$lo]}
  ((hi < n)) && to=${frames[$hi]}
  echo "$from $to"
}

for fixture in "$@"; do
  name=$(basename "$fixture" .lhr)
  out=$("$lanehold" run --replay "$fixture" --hash 2>&1)
  rc=$?
  if [ $rc = 0 ]; then
    echo "replay-fixtures: $name replays to its hash"
    continue
  fi
  failed=1
  if [ $rc != 1 ]; then
    echo "replay-fixtures: $name cannot be replayed (exit $rc): $out"
    echo "  remake the fixtures: bash tests/e2e/replays/remake.sh build/lanehold"
    continue
  fi
  read -r from to < <(bisect "$fixture")
  dump="$work/$name-at-$to.json"
  [ "$to" != end ] && "$lanehold" run --replay "$fixture" --until "$to" --dump "$dump" >/dev/null 2>&1
  echo "replay-fixtures: $name: the outcome changed: $out"
  echo "  the state is the same after frame $from and first differs by frame $to (the dump there: $dump)"
done
exit $failed
