#!/usr/bin/env bash
# The real program on a virtual X display: it must show its window under the
# program's title and exit 0 when that window gets a close request, as a
# window manager sends one. Every wait has an end.
#
#   tests/smoke/smoke.sh PATH_TO_BREVINOR
set -euo pipefail

program=${1:?usage: smoke.sh PATH_TO_BREVINOR}
# shellcheck source=../shell/x_helpers.sh
source "$(dirname "$0")/../shell/x_helpers.sh"

if [[ -z ${SMOKE_INSIDE_X:-} ]]; then
  command -v xvfb-run >/dev/null || fail "xvfb-run missing (package xvfb)"
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  SMOKE_INSIDE_X=1 under_xvfb "$sandbox" 90 "$0" "$program"
  exit $?
fi

"$program" &
pid=$!

window=$(find_window "$pid")
kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
[[ -n $window ]] || { kill "$pid"; fail "no window titled \"$title\" within 10 s"; }
echo "window $window: \"$(xdotool getwindowname "$window")\""

close_and_wait "$pid" "$window"
