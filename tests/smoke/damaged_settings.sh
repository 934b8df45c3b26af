#!/usr/bin/env bash
# The real program on a virtual X display, started once with each damaged
# settings file: blobs that crash or abort Qt's deserialiser, numbers out of
# their type's range, a password that does not decrypt, bytes of every value,
# and a FIFO or a folder in the file's place. Each time it must show its window
# and exit 0 when that window gets a close request; with logging on, the log
# names the line it passed over. Every wait has an end.
#
#   tests/smoke/damaged_settings.sh PATH_TO_BREVINOR
set -euo pipefail

program=${1:?usage: damaged_settings.sh PATH_TO_BREVINOR}
# shellcheck source=../shell/x_helpers.sh
source "$(dirname "$0")/../shell/x_helpers.sh"

[[ -n ${SMOKE_INSIDE_X:-} ]] || rerun_under_xvfb 300 "$0" "$program"

conf=$SMOKE_SANDBOX/config/quarvel.example/Brevinor.conf
log=$SMOKE_SANDBOX/data/quarvel.example/Brevinor/brevinor.log

# Case name, then the file's bytes as a printf format ("" for the special files).
cases=(
  "blob of type 71 without a key (SIGSEGV in Qt)" '[General]\n=@Variant(\000\000\000GA2B)'
  "the same blob under LocaleId" '[General]\nLocaleId=@Variant(\000\000\000GA2B)\n'
  "string list of 2^31-1 entries (std::bad_alloc in Qt)" '[General]\nLocaleId=@Variant(\000\000\000\013\177\377\377\377)\n'
  "the same, escaped" '[General]\nLocaleId=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n'
  "variant list under a text key" '[General]\nNetProxyServer=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n'
  "numbers out of range" '[General]\nLocaleId=4294968327\nNetProxyPort=4294975488\nNetProxyType=4294967347\nLogLevel=4294967298\nWhatCopyToClipboard=4294967298\n'
  "logged numbers out of range" '[General]\nLogLevel=2\nUseLogFile=true\nLocaleId=4294968327\nNetProxyPort=4294975488\n'
  "password that does not decrypt" '[General]\nNetProxySelectType=2\nNetProxyServer=127.0.0.1\nNetProxyPort=9\nNetProxyPassword=0011AABB\n'
  "bytes of every value" "[General]\\nNetProxyLogin=$(printf '\\%03o' $(seq 0 255))\\n"
  "FIFO" ""
  "folder" ""
)

failures=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  name=${cases[i]}
  format=${cases[i + 1]}
  rm -rf "$conf"
  mkdir -p "$(dirname "$conf")"
  case $name in
    FIFO) mkfifo "$conf" ;;
    folder) mkdir "$conf" ;;
    *)
      # shellcheck disable=SC2059 # the format is the file
      printf "$format" >"$conf"
      ;;
  esac

  # A subshell, so that a case that fails leaves the next ones to run.
  status=0
  (run_until_window "$program" && close_program "$window" "$pid") || status=$?
  if ((status != 0)); then
    echo "FAIL: $name"
    failures=$((failures + 1))
  elif [[ $name == logged* ]] && ! grep -q "Line 4 of the settings file .*(LocaleId) holds a number out of the range" "$log"; then
    echo "FAIL: $name: the log does not name the line; it holds:"
    cat "$log" 2>/dev/null || true
    failures=$((failures + 1))
  else
    echo "ok: $name: window shown, exit status 0"
  fi
done

((failures == 0)) || fail "$failures of $((${#cases[@]} / 2)) damaged files"
echo "every damaged settings file: window shown, exit status 0"
