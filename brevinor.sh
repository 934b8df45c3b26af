#!/usr/bin/env bash
# Installs what building and running Brevinor needs, builds the program
# (Release) and starts it with the given arguments:
#
#   ./brevinor.sh [-ifile FILE] [-alg NAME] [-start]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Where packages are missing and there is no sudo, the script says what root
# runs; starting the program comes after.
if ! "$here/scripts/install-deps.sh"; then
  echo "brevinor.sh: once the packages are installed, start it again: $(printf '%q' "$here/brevinor.sh")${*:+$(printf ' %q' "$@")}" >&2
  exit 1
fi
build=${BREVINOR_RELEASE_DIR:-$here/build-release}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVINOR_TESTS=OFF -DBREVINOR_BENCH=OFF
# A level the user set for CMake holds; otherwise every processor.
cmake --build "$build" --target brevinor --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# Checked after the set-up, which installs xvfb: the hint then works as given.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "brevinor.sh: no display to show the window on; start it from a desktop session, or without one: xvfb-run ./brevinor.sh" >&2
  exit 1
fi
exec "$build/app/brevinor" "$@"
