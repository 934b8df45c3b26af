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

[[ -n ${SMOKE_INSIDE_X:-} ]] || rerun_under_xvfb 90 "$0" "$program"

run_until_window "$program"
echo "window $window: \"$(xdotool getwindowname "$window")\""
close_program "$window" "$pid"
