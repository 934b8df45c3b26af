# shellcheck shell=bash
# Sourced by the scripts that run the real program on a virtual X display.
# Every wait has an end.

title="Brevinor v1.2.3.135"

# Window titles pass between the program and the X tools as UTF-8. In the POSIX
# locale (LANG unset, as a new account has it) Qt writes a title's UTF-8 bytes
# as Latin-1 text and the tools never find a German one: whatever the user's
# locale, what these scripts start runs in a UTF-8 one. A run that is about
# another locale names it for its own command.
export LC_ALL=C.UTF-8
x_helpers_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

# write_settings SANDBOX LINE...: the program's stored settings in the
# sandbox's config folder, readable by the user only, as the program keeps them.
write_settings() {
  local sandbox=$1
  shift
  mkdir -p "$sandbox/config/quarvel.example"
  printf '[General]\n' >"$sandbox/config/quarvel.example/Brevinor.conf"
  printf '%s\n' "$@" >>"$sandbox/config/quarvel.example/Brevinor.conf"
  chmod 600 "$sandbox/config/quarvel.example/Brevinor.conf"
}

# under_xvfb SANDBOX SECONDS COMMAND...: COMMAND on a virtual X display of its
# own, with home, config, data and runtime folders inside SANDBOX and no
# session bus, ended after SECONDS. The server picks a free display number
# itself (-displayfd): probing for one, as xvfb-run -a does, races with every
# other X server started at the same moment on the machine. -noreset: a server
# that resets when its last client leaves refuses the next one for a moment,
# and the scripts start one program after another.
under_xvfb() {
  local sandbox=$1 seconds=$2 xvfb_pid status=0
  shift 2
  mkdir -p "$sandbox"/{home,config,data,runtime}
  chmod 700 "$sandbox/runtime"
  rm -f "$sandbox/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$sandbox/display" 2>"$sandbox/xvfb.log" &
  xvfb_pid=$!
  local end=$((SECONDS + 30))
  while [[ ! -s $sandbox/display ]] && ((SECONDS < end)) && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.05
  done
  if [[ ! -s $sandbox/display ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    cat "$sandbox/xvfb.log" >&2
    fail "Xvfb did not start"
  fi
  DISPLAY=":$(head -1 "$sandbox/display")" HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config \
    XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/runtime QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS='' timeout "$seconds" "$@" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  return "$status"
}

# rerun_under_xvfb SECONDS SCRIPT ARG...: SCRIPT with its arguments again, on
# a virtual X display (under_xvfb) with a fresh sandbox that is removed
# afterwards; inside, SMOKE_INSIDE_X is set and SMOKE_SANDBOX names the
# sandbox. Exits with the script's status.
rerun_under_xvfb() {
  local seconds=$1
  shift
  command -v Xvfb >/dev/null || fail "Xvfb missing (package xvfb)"
  rerun_sandbox=$(mktemp -d)
  trap 'rm -rf "$rerun_sandbox"' EXIT
  SMOKE_INSIDE_X=1 SMOKE_SANDBOX=$rerun_sandbox under_xvfb "$rerun_sandbox" "$seconds" "$@"
  exit $?
}

# find_window [PID]: the id of the program's visible window once it shows, or
# nothing after 30 s (or as soon as process PID has ended). The end is set by
# the clock: one xdotool search alone takes about half a second.
find_window() {
  local pid=${1:-} window="" end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$window"
}

# wait_clipboard TEXT [PID]: prints what the clipboard holds once it holds
# TEXT, or after 30 s (or as soon as process PID has ended).
wait_clipboard() {
  local expected=$1 pid=${2:-} clipboard="" end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    clipboard=$(timeout 5 xclip -selection clipboard -o 2>/dev/null || true)
    [[ $clipboard == "$expected" ]] && break
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  printf '%s' "$clipboard"
}

# close_window WINDOW PID: a close request as a window manager sends it, then
# up to 10 s for the process to end; fails (after killing it) when it does not.
close_window() {
  local window=$1 pid=$2
  python3 "$x_helpers_dir/../smoke/wm_close.py" "$window"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid"
  fail "still running 10 s after the close request"
}

# close_and_wait PID WINDOW: close_window, then exits the script with the
# exit status of the program (a child of this shell).
close_and_wait() {
  local pid=$1 window=$2 status=0
  close_window "$window" "$pid"
  wait "$pid" || status=$?
  echo "exit status $status"
  exit "$status"
}
