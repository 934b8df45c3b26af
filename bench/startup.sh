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
# shellcheck source=../tests/shell/x_helpers.sh
source "$here/../tests/shell/x_helpers.sh"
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
require_tools Xvfb dbus-daemon

names=(brevinor bare-qt bare-raster)
commands=("$program" "$bare" "$bare --raster")
if command -v gtkhash >/dev/null; then
  names+=(gtkhash)
  commands+=("$(command -v gtkhash)")
fi
count=${#names[@]}

work=$(mktemp -d)
bus_pid=''
cleanup() {
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1280x1024x24

home=$work/home
mkdir -p "$home"/{.config,.local/share,.cache,runtime}
chmod 700 "$home/runtime"
env_vars=(-i PATH="$PATH" DISPLAY="$xvfb_display" HOME="$home" LANG=C.UTF-8
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
  XDG_RUNTIME_DIR="$home/runtime")
bus=$(env "${env_vars[@]}" dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
bus_address=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")
env_vars+=(DBUS_SESSION_BUS_ADDRESS="$bus_address")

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

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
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
