#!/usr/bin/env bash
# Start-up time: from the launch to the main window mapped, Brevinor beside a
# bare Qt 5 main window (bare-qt-window), the same window without the OpenGL
# set-up that Brevinor skips too (bare-raster, for reference) and GtkHash when
# it is installed, on a virtual display (Xvfb) with a private HOME and session
# bus. The programs take turns within a round and the order turns from round
# to round; the first round only warms the caches and is not counted. Times
# are the median of the rounds; a ratio is the median of the ratios within
# each round, so a machine that grows busier slows both sides of a ratio alike.
#
#   bench/startup.sh [-r ROUNDS]
#
# Build first, with the benchmarks on (brevinor, bare-qt-window and map-watch
# in $BREVINOR_BUILD_DIR, default build/; a Release build gives the times a
# user sees). BREVINOR_PROGRAM names another brevinor executable to time.
# Goal: Brevinor within 1.15 times the bare window and no slower than GtkHash.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=launch_env.sh
source "$here/launch_env.sh"
build=${BREVINOR_BUILD_DIR:-$here/../build}
[[ $build = /* ]] || build=$PWD/$build
rounds=7
while getopts "r:h" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
program=${BREVINOR_PROGRAM:-$build/app/brevinor}
bare=$build/bench/bare-qt-window
watch=$build/bench/map-watch
for exe in "$program" "$bare" "$watch"; do
  [[ -x $exe ]] || { echo "missing $exe: build brevinor, bare-qt-window and map-watch" >&2; exit 1; }
done

names=(brevinor bare-qt bare-raster)
commands=("$program" "$bare" "$bare --raster")
if command -v gtkhash >/dev/null; then
  names+=(gtkhash)
  commands+=("$(command -v gtkhash)")
fi
count=${#names[@]}

launch_env

declare -A times
for ((round = 0; round <= rounds; ++round)); do
  for ((k = 0; k < count; ++k)); do
    i=$(( (k + round) % count ))
    # shellcheck disable=SC2086 # a command may carry an argument
    ms=$(env "${env_vars[@]}" "$watch" 20 ${commands[$i]} 2>/dev/null) ||
      { echo "${names[$i]}: no window within 20 s" >&2; exit 1; }
    (( round == 0 )) || times[$i]+="$ms "
  done
done

ratios() { # per-round ratio of program 0 to program $1
  paste -d' ' <(tr ' ' '\n' <<<"${times[0]}" | grep .) <(tr ' ' '\n' <<<"${times[$1]}" | grep .) |
    awk '{printf "%.4f\n", $1/$2}'
}

echo "launch to main window mapped, $rounds rounds (median ms)"
for ((i = 0; i < count; ++i)); do
  printf '  %-11s %7.1f   rounds: %s\n' "${names[$i]}" "$(median <<<"${times[$i]}")" "${times[$i]}"
done
vs_bare=$(ratios 1 | median)
printf 'brevinor / bare-qt      %.3f   (goal <= 1.15: %s)\n' "$vs_bare" \
  "$(awk -v r="$vs_bare" 'BEGIN {print (r <= 1.15) ? "met" : "missed"}')"
printf 'brevinor / bare-raster %.3f   (reference)\n' "$(ratios 2 | median)"
if ((count > 3)); then
  vs_gtk=$(ratios 3 | median)
  printf 'brevinor / gtkhash      %.3f   (goal <= 1.00: %s)\n' "$vs_gtk" \
    "$(awk -v r="$vs_gtk" 'BEGIN {print (r <= 1.0) ? "met" : "missed"}')"
fi
