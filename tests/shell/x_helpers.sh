# Sourced by the scripts that run the real program on a virtual X display.
# Every wait has an end.

title="Brevinor v1.2.3.135"
x_helpers_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

# The id of the program's visible window once it shows, or nothing after 10 s.
find_window() {
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.1
  done
  echo "$window"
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
