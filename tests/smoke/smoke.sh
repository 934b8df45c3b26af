#!/usr/bin/env bash
# The real program on a virtual X display: it must show its window under the
# program's title and exit 0 when that window gets a close request, as a
# window manager sends one. Every wait has an end.
#
#   tests/smoke/smoke.sh PATH_TO_BREVINOR
set -euo pipefail

program=${1:?usage: smoke.sh PATH_TO_BREVINOR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=close_and_wait.sh
source "$here/close_and_wait.sh"
title="Brevinor v1.2.3.135"

if [[ -z ${SMOKE_INSIDE_X:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run missing (package xvfb)"; exit 1; }
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  mkdir -p "$sandbox"/{home,config,data,runtime}
  chmod 700 "$sandbox/runtime"
  SMOKE_INSIDE_X=1 HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data \
    XDG_RUNTIME_DIR=$sandbox/runtime QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS= \
    timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program"
  exit $?
fi

"$program" &
pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -1 || true)
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window"; exit 1; }
  sleep 0.1
done
if [[ -z $window ]]; then
  echo "no window titled \"$title\" within 10 s"
  kill "$pid"
  exit 1
fi
echo "window $window: \"$(xdotool getwindowname "$window")\""

close_and_wait "$pid" "$window"
