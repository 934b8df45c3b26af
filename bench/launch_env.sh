# shellcheck shell=bash
# Sourced by the start-up benchmarks: the display that map-watch times launches
# on, and the median of their times.
# shellcheck source=../tests/shell/x_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/shell/x_helpers.sh"

# launch_env: a virtual display (Xvfb) with a private HOME and session bus,
# ended with the script; sets work (a temporary folder, removed then) and
# env_vars (env's arguments that launch a program there and nowhere else).
launch_env() {
  require_tools Xvfb dbus-daemon
  work=$(mktemp -d)
  bus_pid=''
  trap end_launch_env EXIT
  start_xvfb "$work" 1280x1024x24
  local home=$work/home bus
  mkdir -p "$home"/{.config,.local/share,.cache,runtime}
  chmod 700 "$home/runtime"
  env_vars=(-i PATH="$PATH" DISPLAY="$xvfb_display" HOME="$home" LANG=C.UTF-8
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
    XDG_RUNTIME_DIR="$home/runtime")
  bus=$(env "${env_vars[@]}" dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  bus_pid=$(sed -n 2p <<<"$bus")
  env_vars+=(DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")")
}

end_launch_env() {
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}

# median: the median of the numbers on standard input (blank-separated).
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
