#!/usr/bin/env bash
# The file-manager entries end to end, on a virtual X display. The program's
# first show makes the service-menu entry and the Send To entry; each entry's
# Exec line is then expanded by GLib for a file whose name has blanks and
# non-ASCII letters, as a file manager expands it (gio launch), and the
# program it starts must hold exactly that file in its input field: F5 hashes
# the field's file, and the digest copied to the clipboard (read with xclip)
# must be the one sha256sum gives for that file. Every program started must
# exit with status 0 once its window is closed (a crash or a sanitizer report
# at exit fails the test). Every wait has an end.
#
#   tests/shell/entries_e2e.sh PATH_TO_BREVINOR DESKTOP_ENTRY_TOOL
set -euo pipefail

program=${1:?usage: entries_e2e.sh PATH_TO_BREVINOR DESKTOP_ENTRY_TOOL}
entry_tool=${2:?usage: entries_e2e.sh PATH_TO_BREVINOR DESKTOP_ENTRY_TOOL}
# shellcheck source=x_helpers.sh
source "$(dirname "$0")/x_helpers.sh"

if [[ -z ${E2E_INSIDE_X:-} ]]; then
  require_tools Xvfb xdotool xclip gio sha256sum
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  mkdir -p "$sandbox/files"
  write_settings "$sandbox" WhatCopyToClipboard=2
  E2E_INSIDE_X=1 SANDBOX=$sandbox under_xvfb "$sandbox" 150 "$0" "$program" "$entry_tool"
  exit $?
fi

# 1. The first show makes both entries.
run_until_window "$program"
wait_for_entries
close_program "$window" "$pid" || fail "the program exited with status $?"
menu=$(compgen -G "$menus/*.desktop" | head -1 || true)
[[ -n $menu ]] || fail "no service-menu entry in $menus"
[[ -f $sendto ]] || fail "no Send To entry $sendto"

# 2. Each entry, expanded for the chosen file, starts the program on it.
chosen="$SANDBOX/files/a file  ü ж [x] \$HOME 'q'.bin"
head -c 200000 /dev/urandom >"$chosen"
expected=$(sha256sum "$chosen" | cut -d' ' -f1 | tr 'a-f' 'A-F')
# The launched program runs under record_exit.sh, whose exit-status file is read
# after the close; its path goes into the Exec line between double quotes.
recorder="$x_helpers_dir/record_exit.sh"
[[ $recorder$SANDBOX != *[\\\"\`\$%]* ]] || fail "the test paths hold a character an Exec line would need escaped"

for entry in "$menu|Desktop Action kestraneVerb" "$sendto|Desktop Entry"; do
  file=${entry%%|*}
  group=${entry#*|}
  exec_line=$("$entry_tool" "$file" "$group" Exec --raw) || fail "no Exec in $file"
  echo "$group: Exec=$exec_line"
  launcher=$SANDBOX/launch.desktop
  status_file=$SANDBOX/status-${group// /-}
  printf '[Desktop Entry]\nType=Application\nName=Launch\nExec="%s" "%s" %s\n' "$recorder" "$status_file" \
    "$exec_line" >"$launcher"
  gio launch "$launcher" "$chosen" || fail "gio launch"

  window=$(find_window)
  [[ -n $window ]] || fail "no window after launching the $group entry"
  pid=$(xdotool getwindowpid "$window")
  xdotool windowfocus --sync "$window"
  xdotool key F5
  clipboard=$(wait_clipboard "$expected" "$pid")
  [[ $clipboard == "$expected" ]] || { kill "$pid"; fail "clipboard holds \"$clipboard\", sha256sum gives $expected"; }
  echo "$group: the program hashed the chosen file ($clipboard)"
  close_window "$window" "$pid"
  wait_until 10 test -f "$status_file" || fail "no exit status from the program the $group entry started"
  [[ $(cat "$status_file") == 0 ]] || fail "the program the $group entry started exited with status $(cat "$status_file")"
done
