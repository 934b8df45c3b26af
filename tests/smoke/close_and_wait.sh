# Sourced by the smoke scripts. close_and_wait PID WINDOW: sends the window a
# close request as a window manager would, waits up to 10 s for the program
# to end and exits the script with the program's exit status (1 when it is
# still running, after killing it).
close_and_wait() {
  local pid=$1 window=$2 status
  python3 "$(dirname "${BASH_SOURCE[0]}")/wm_close.py" "$window"
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      set +e
      wait "$pid"
      status=$?
      set -e
      echo "exit status $status"
      exit "$status"
    fi
    sleep 0.1
  done
  echo "still running 10 s after the close request"
  kill -9 "$pid"
  exit 1
}
