#!/usr/bin/env bash
# The real program on a virtual X display, started as a file manager or a user
# would: "-ifile FILE -alg SHA-256 -start", with settings that ask for the hex
# digest to be copied. It must leave on the clipboard (read with xclip) the
# digest sha256sum gives, and exit 0 when its window gets a close request.
# One run per row below: names that are not UTF-8 reach their file by their
# bytes, under a UTF-8 locale and under the C locale. Every wait has an end.
#
#   tests/smoke/clipboard.sh PATH_TO_BREVINOR
set -euo pipefail

program=${1:?usage: clipboard.sh PATH_TO_BREVINOR}
# shellcheck source=../shell/x_helpers.sh
source "$(dirname "$0")/../shell/x_helpers.sh"

if [[ -z ${SMOKE_INSIDE_X:-} ]]; then
  require_tools Xvfb xclip xdotool sha256sum
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  write_settings "$sandbox" WhatCopyToClipboard=2
  # locale, then the file name as bytes
  rows=(
    "C.UTF-8" "input file äö.bin"
    "C.UTF-8" $'byte \xff.bin'
    "C" $'lat\xe9 \xc3( \xed\xa0\x80 \xe2\x82.bin'
    "C" "input file äö.bin"
  )
  runs=()
  for ((i = 0; i < ${#rows[@]}; i += 2)); do
    input="$sandbox/${rows[i + 1]}"
    [[ -e $input ]] || head -c $((300000 + i)) /dev/urandom >"$input"
    expected=$(sha256sum <"$input" | cut -d' ' -f1 | tr 'a-f' 'A-F')
    runs+=("${rows[i]}" "$input" "$expected")
  done
  SMOKE_INSIDE_X=1 under_xvfb "$sandbox" 240 "$0" "$program" "${runs[@]}"
  exit $?
fi

shift
while [[ $# -ge 3 ]]; do
  locale=$1 input=$2 expected=$3
  shift 3
  echo "LC_ALL=$locale, input $(printf '%q' "$input")"
  timeout 5 xclip -selection clipboard -i </dev/null || true
  run_until_window env LC_ALL="$locale" "$program" -ifile "$input" -alg SHA-256 -start

  clipboard=$(wait_clipboard "$expected" "$pid")
  kill -0 "$pid" 2>/dev/null || fail "the program ended before the digest was copied"
  if [[ $clipboard != "$expected" ]]; then
    kill "$pid"
    fail "clipboard holds \"$clipboard\" after 30 s, sha256sum gives $expected"
  fi
  echo "clipboard: $clipboard (sha256sum: $expected)"
  close_program "$window" "$pid" || exit
done
