#!/usr/bin/env bash
# The real program on a virtual X display, with German stored as its language
# ("LocaleId=1031"): the interface must come up in German before its first
# window text exists. Ctrl+O opens the file dialog, whose title is an
# interface text that xdotool can read; without a stored language it is the
# English one. The program must exit 0 when its window gets a close request.
# Every wait has an end.
#
#   tests/smoke/language.sh PATH_TO_BREVINOR
set -euo pipefail

program=${1:?usage: language.sh PATH_TO_BREVINOR}
# shellcheck source=../shell/x_helpers.sh
source "$(dirname "$0")/../shell/x_helpers.sh"

if [[ -z ${SMOKE_INSIDE_X:-} ]]; then
  require_tools Xvfb xdotool
  while IFS='|' read -r setting expected; do
    sandbox=$(mktemp -d)
    # shellcheck disable=SC2086 # no setting: no line
    write_settings "$sandbox" $setting
    echo "stored: ${setting:-nothing}"
    status=0
    SMOKE_INSIDE_X=1 under_xvfb "$sandbox" 90 "$0" "$program" "$expected" || status=$?
    rm -rf "$sandbox"
    ((status == 0)) || exit "$status"
  done <<'ROWS'
LocaleId=1031|Datei für die Hash-Berechnung hinzufügen
|Add file to calculate hash
ROWS
  exit 0
fi

expected=$2
run_until_window "$program"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+o

dialog=$(find_window "$pid" "$expected")
if [[ -z $dialog ]]; then
  echo "visible windows: $(visible_windows)"
  kill "$pid"
  fail "no dialog titled \"$expected\" within 30 s"
fi
echo "dialog $dialog: \"$(xdotool getwindowname "$dialog")\""

request_close "$dialog"
close_program "$window" "$pid"
