#!/usr/bin/env bash
# The simulator's speed and size: 30 minutes of greedy play on one core, the scaling of --jobs, and the peak
# memory of one worker. Not a test: it prints what it measured.
#   bash bench/sim.sh [build/lanehold]
set -u
lanehold=${1:-build/lanehold}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
measure() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
read -r wall kb < <(measure taskset -c 0 "$lanehold" sim --bot greedy --runs 1 --minutes 30 --no-ads)
echo "30 minutes of greedy play on one core: ${wall} s wall, peak memory ${kb} KB"
# Linear scaling: J seeds over J workers take as long as one seed alone.
cores=$(nproc)
read -r one _ < <(measure "$lanehold" sim --bot greedy --runs 1 --no-ads)
for jobs in 2 4 8 "$cores"; do
  [ "$jobs" -le "$cores" ] || continue
  read -r wall _ < <(measure "$lanehold" sim --bot greedy --runs "$jobs" --jobs "$jobs" --no-ads)
  awk -v j="$jobs" -v one="$one" -v w="$wall" \
    'BEGIN { printf "%d seeds over %d jobs: %.2f s wall (one seed %.2f s): %.0f %% of linear\n", j, j, w, one, 100 * one / w }'
done
