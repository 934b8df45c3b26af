#!/usr/bin/env bash
# What the start command adds to a start: a later start through ./brevinor.sh
# (packages checked, the build found up to date, then the program) beside the
# program started by itself, each timed from the launch to the main window
# mapped, as bench/startup.sh times it (map-watch, Xvfb, a private HOME and
# session bus). The two take turns within a round and the order turns from
# round to round; the first round builds what is not built yet and warms the
# caches, and is not counted. Times are the median of the rounds; the overhead
# is the median of the differences within each round, so that a machine that
# grows busier during the run weighs on both sides of a difference alike.
#
#   bench/start_command.sh [-r ROUNDS]
#
# The program timed is the start command's own Release build
# (BREVINOR_RELEASE_DIR, default build-release/: start ./brevinor.sh once
# first); map-watch comes from a build with the benchmarks on
# ($BREVINOR_BUILD_DIR, default build/). Goal: the start command adds at most
# 200 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=launch_env.sh
source "$here/launch_env.sh"
source_dir=$(dirname "$here")
build=${BREVINOR_BUILD_DIR:-$source_dir/build}
[[ $build = /* ]] || build=$PWD/$build
release=${BREVINOR_RELEASE_DIR:-$source_dir/build-release}
[[ $release = /* ]] || release=$PWD/$release
rounds=15
while getopts "r:h" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
  esac
done
watch=$build/bench/map-watch
[[ -x $watch ]] || { echo "missing $watch: build map-watch" >&2; exit 1; }
[[ -x $release/app/brevinor ]] || { echo "missing $release/app/brevinor: start ./brevinor.sh once" >&2; exit 1; }

launch_env
# The start command builds in the folder timed, with the level set for CMake.
env_vars+=(BREVINOR_RELEASE_DIR="$release" ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"})
names=(brevinor ./brevinor.sh)
commands=("$release/app/brevinor" "$source_dir/brevinor.sh")

times=("" "")
for ((round = 0; round <= rounds; ++round)); do
  for k in 0 1; do
    i=$(( (k + round) % 2 ))
    # The build tool's report goes to the same output as the time, before it.
    ms=$(env "${env_vars[@]}" "$watch" $((round == 0 ? 900 : 20)) "${commands[$i]}" 2>/dev/null | tail -1) ||
      { echo "${names[$i]}: no window within the time" >&2; exit 1; }
    (( round == 0 )) || times[i]+="$ms "
  done
done

echo "launch to main window mapped, $rounds rounds (median ms)"
for i in 0 1; do
  printf '  %-13s %7.1f   rounds: %s\n' "${names[$i]}" "$(median <<<"${times[$i]}")" "${times[$i]}"
done
overhead=$(paste -d' ' <(tr ' ' '\n' <<<"${times[1]}" | grep .) <(tr ' ' '\n' <<<"${times[0]}" | grep .) |
  awk '{printf "%.1f ", $1 - $2}' | median)
printf 'start command overhead %7.1f   (median of the per-round differences; goal <= 200: %s)\n' "$overhead" \
  "$(awk -v d="$overhead" 'BEGIN {print (d <= 200) ? "met" : "missed"}')"
