#!/usr/bin/env bash
# The real program on a virtual X display, started as a file manager or a user
# would: "-ifile FILE -alg SHA-256 -start", with settings that ask for the hex
# digest to be copied. It must leave on the clipboard (read with xclip) the
# digest sha256sum gives, and exit 0 when its window gets a close request.
# Every wait has an end.
#
#   tests/smoke/clipboard.sh PATH_TO_BREVINOR
set -euo pipefail

program=${1:?usage: clipboard.sh PATH_TO_BREVINOR}
# shellcheck source=../shell/x_helpers.sh
source "$(dirname "$0")/../shell/x_helpers.sh"

if [[ -z ${SMOKE_INSIDE_X:-} ]]; then
  for tool in xvfb-run xclip xdotool sha256sum; do
    command -v "$tool" >/dev/null || fail "$tool missing"
  done
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  write_settings "$sandbox" WhatCopyToClipboard=2
  input="$sandbox/input file äö.bin"
  head -c 300000 /dev/urandom >"$input"
  expected=$(sha256sum "$input" | cut -d' ' -f1 | tr 'a-f' 'A-F')
  SMOKE_INSIDE_X=1 under_xvfb "$sandbox" 90 "$0" "$program" "$input" "$expected"
  exit $?
fi

input=$2
expected=$3
"$program" -ifile "$input" -alg SHA-256 -start &
pid=$!

clipboard=$(wait_clipboard "$expected" "$pid")
kill -0 "$pid" 2>/dev/null || fail "the program ended before the digest was copied"
if [[ $clipboard != "$expected" ]]; then
  echo "clipboard holds \"$clipboard\" after 30 s, sha256sum gives $expected"
  kill "$pid"
  exit 1
fi
echo "clipboard: $clipboard (sha256sum: $expected)"

window=$(find_window "$pid")
[[ -n $window ]] || { kill "$pid"; fail "no window titled \"$title\" within 10 s"; }
close_and_wait "$pid" "$window"
