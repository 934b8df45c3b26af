# shellcheck shell=bash
# Sourced by the scripts that run the real program on a virtual X display, and
# by the start-up benchmark. Every wait has an end.

title="Brevinor v1.2.3.135"

# Window titles pass between the program and the X tools as UTF-8. In the POSIX
# locale (LANG unset, as a new account has it) Qt writes a title's UTF-8 bytes
# as Latin-1 text and the tools never find a German one: whatever the user's
# locale, what these scripts start runs in a UTF-8 one. A run that is about
# another locale names it for its own command.
export LC_ALL=C.UTF-8
x_helpers_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

# require_tools TOOL...: fails unless every TOOL is on the PATH.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool missing: run scripts/install-deps.sh --test"
  done
}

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

# start_xvfb FOLDER [SCREEN]: a virtual X display of its own (Xvfb, screen
# 1024x768x24 unless named), its log in FOLDER; sets xvfb_pid and
# xvfb_display (":N"). The server picks a free display number itself
# (-displayfd): probing for one, as xvfb-run -a does, races with every other
# X server started at the same moment on the machine. -noreset: a server that
# resets when its last client leaves refuses the next one for a moment, and
# the scripts start one program after another.
start_xvfb() {
  local folder=$1 screen=${2:-1024x768x24} end=$((SECONDS + 30))
  require_tools Xvfb
  rm -f "$folder/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  while [[ ! -s $folder/display ]] && ((SECONDS < end)) && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.05
  done
  if [[ ! -s $folder/display ]]; then
    stop_xvfb
    cat "$folder/xvfb.log" >&2
    fail "Xvfb did not start"
  fi
  xvfb_display=:$(head -1 "$folder/display")
}

# stop_xvfb: ends the display that start_xvfb started, if it runs.
stop_xvfb() {
  [[ -n ${xvfb_pid:-} ]] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# under_xvfb SANDBOX SECONDS COMMAND...: COMMAND on a virtual X display of its
# own (start_xvfb), with home, config, data and runtime folders inside SANDBOX
# and no session bus, ended after SECONDS.
under_xvfb() {
  local sandbox=$1 seconds=$2 status=0
  shift 2
  mkdir -p "$sandbox"/{home,config,data,runtime}
  chmod 700 "$sandbox/runtime"
  start_xvfb "$sandbox"
  DISPLAY=$xvfb_display HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config \
    XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/runtime QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS='' timeout "$seconds" "$@" || status=$?
  stop_xvfb
  return "$status"
}

# rerun_under_xvfb SECONDS SCRIPT ARG...: SCRIPT with its arguments again, on
# a virtual X display (under_xvfb) with a fresh sandbox that is removed
# afterwards; inside, SMOKE_INSIDE_X is set and SMOKE_SANDBOX names the
# sandbox. Exits with the script's status.
rerun_under_xvfb() {
  local seconds=$1
  shift
  rerun_sandbox=$(mktemp -d)
  trap 'rm -rf "$rerun_sandbox"' EXIT
  SMOKE_INSIDE_X=1 SMOKE_SANDBOX=$rerun_sandbox under_xvfb "$rerun_sandbox" "$seconds" "$@"
  exit $?
}

# wait_until SECONDS COMMAND [ARG...]: COMMAND again every 0.1 s until it
# succeeds; fails when it has not within SECONDS. The end is set by the clock,
# since a command may take a while itself.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# visible_windows: the titles of the visible windows on one line, for the
# message of a wait that found none of the window it wanted.
visible_windows() {
  xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'
}

# find_window [PID] [TITLE]: the id of a visible window titled TITLE (the
# program's title unless named) once it shows, or nothing after 30 s (or as
# soon as process PID has ended). The end is set by the clock: one xdotool
# search alone takes about half a second.
find_window() {
  local pid=${1:-} name=${2:-$title} window="" end=$((SECONDS + 30))
  while ((SECONDS < end)); do
    window=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$window"
}

# run_until_window COMMAND [ARG...]: COMMAND started in the background, and
# its window once it shows (find_window); sets pid and window. Fails when no
# window shows within 30 s (the program is killed) or the program ends first.
run_until_window() {
  local status=0
  "$@" &
  pid=$!
  window=$(find_window "$pid")
  [[ -z $window ]] || return 0
  if kill -9 "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
    fail "no window titled \"$title\" within 30 s"
  fi
  wait "$pid" || status=$?
  fail "the program ended before showing its window (exit status $status)"
}

# wait_for_entries: up to 10 s for the file-manager entries that the
# program's first show makes, once its window is on the screen; sets menus
# (the service-menu folder) and sendto (the Send To entry).
wait_for_entries() {
  menus=$XDG_DATA_HOME/kio/servicemenus
  sendto=$XDG_DATA_HOME/Thunar/sendto/Brevinor.desktop
  wait_until 10 entries_made || true
}

# entries_made: whether both entries of wait_for_entries are there.
entries_made() {
  compgen -G "$menus/*.desktop" >/dev/null && [[ -f $sendto ]]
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

# request_close WINDOW: a close request as a window manager sends it.
request_close() {
  python3 "$x_helpers_dir/../smoke/wm_close.py" "$1"
}

# close_window WINDOW PID: request_close, then up to 10 s for process PID to
# end; fails (after killing it) when it does not.
close_window() {
  local window=$1 pid=$2
  request_close "$window"
  wait_until 10 process_ended "$pid" && return 0
  kill -9 "$pid"
  fail "still running 10 s after the close request"
}

# process_ended PID: whether process PID has ended.
process_ended() {
  ! kill -0 "$1" 2>/dev/null
}

# close_program WINDOW PID: close_window for a program this shell started;
# prints its exit status and returns it.
close_program() {
  local window=$1 pid=$2 status=0
  close_window "$window" "$pid"
  wait "$pid" || status=$?
  echo "exit status $status"
  return "$status"
}
