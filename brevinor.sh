#!/usr/bin/env bash
# Installs what building and running Brevinor needs, builds the program
# (Release) and starts it with the given arguments:
#
#   ./brevinor.sh [-ifile FILE] [-alg NAME] [-start]
set -euo pipefail
# The source folder by its own path, links resolved (one to this script
# too): a build folder knows its source by one name only.
here=$(dirname "$(readlink -f "$0")")
# This command as it was given, by its full path and quoted as a shell reads
# it, for the hints below: the shell they are pasted into may start in another
# folder (root's after su -, a new terminal).
printf -v again ' %q' "$here/brevinor.sh" "$@"
again=${again# }

# Where packages are missing and there is no sudo, the script says what root
# runs; starting the program comes after.
if ! "$here/scripts/install-deps.sh"; then
  echo "brevinor.sh: once the packages are installed, start it again: $again" >&2
  exit 1
fi
# The build folder by its own path too, absolute and links resolved: CMake
# keeps the path it is given, and the cache is checked against it below.
build=$(readlink -m -- "${BREVINOR_RELEASE_DIR:-$here/build-release}")
options=(CMAKE_BUILD_TYPE=Release BREVINOR_TESTS=OFF BREVINOR_BENCH=OFF)

# The build folder's cache, of the names looked at below.
declare -A cache
names=${options[*]%%=*}
while IFS= read -r line; do
  cache[${line%%:*}]=${line#*=}
done < <(grep -E "^(CMAKE_HOME_DIRECTORY|CMAKE_CACHEFILE_DIR|CMAKE_GENERATOR|${names// /|}):" "$build/CMakeCache.txt" 2>/dev/null)
# A cache made for another generator, or by other paths of the source or the
# folder (through a link, or before the checkout moved), fails every start:
# CMake refuses the generator, and the source once its old path is gone; Ninja
# fails on the build files, which name the folder by its old path. Such a
# cache goes, also while the old path still works, and the folder is
# configured afresh. One made with other options is kept, with what else the
# user set there.
if [[ -e $build/CMakeCache.txt ]] && ! [[ ${cache[CMAKE_HOME_DIRECTORY]:-} == "$here" &&
  ${cache[CMAKE_CACHEFILE_DIR]:-} == "$build" && ${cache[CMAKE_GENERATOR]:-} == Ninja ]]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  cache=()
fi

# configured: whether the build folder's cache holds every option above as
# given here, and its build files are there. Configuring it again would change
# nothing and cost a start about 0.35 s: the build runs CMake again by itself
# when a CMake file changed. A folder configured with other values, by hand
# too, gets these: the start command builds and starts what it says.
configured() {
  local option
  [[ -f $build/build.ninja ]] || return 1
  for option in "${options[@]}"; do
    [[ ${cache[${option%%=*}]:-} == "${option#*=}" ]] || return 1
  done
}
configured || cmake -S "$here" -B "$build" -G Ninja "${options[@]/#/-D}"
# A level the user set for CMake holds; otherwise every processor. Ninja
# itself: through cmake --build a start takes another 35 ms.
(cd "$build" && ninja -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" brevinor)

# Checked after the set-up, which installs xvfb: the hint then works as given.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "brevinor.sh: no display to show the window on; start it from a desktop session, or without one: xvfb-run -a $again" >&2
  exit 1
fi
exec "$build/app/brevinor" "$@"
