#!/usr/bin/env bash
# The start and test commands as a user without root meets them where Debian
# packages are missing: the dependency script names the command root runs,
# and the command that called it says to run itself again afterwards. Each
# named command must work as it is pasted into a root shell that starts
# elsewhere (su -), also from a source folder whose name has a blank, and no
# hint ends in a stray blank. The same holds for the start command's hint
# where there is no display: pasted into a shell in another folder, it starts
# the program with the arguments given (blanks, quotes, an empty one). And the
# start command configures the build folder only where that changes it, and
# starts on one that CMake or Ninja would refuse as it is.
# Stand-ins answer who runs the scripts (id) and which packages dpkg knows
# (dpkg-query); there is no sudo, or one that refuses; cmake, ninja, xvfb-run
# and the program only show that they ran, until the real cmake and ninja
# build a project of four lines at the end. Nothing is installed.
#
#   tests/shell/setup_hints.sh SOURCE_DIR
set -euo pipefail

source_dir=${1:?usage: setup_hints.sh SOURCE_DIR}
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/my src"
mkdir -p "$tree/scripts"
cp "$source_dir/run-tests.sh" "$source_dir/brevinor.sh" "$tree/"
cp "$source_dir/scripts/install-deps.sh" "$tree/scripts/"

# Only these tools are on the PATH: no sudo unless a row puts one there.
bin="$work/bin"
mkdir "$bin"
for tool in bash dirname basename grep sed cat nproc readlink rm; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\necho "user is not in the sudoers file." >&2\nexit 1\n' >"$work/sudo"
# dpkg-query -W -f=FORMAT NAME...: each NAME in FORMAT, once for each of its
# lines in $work/dpkg (NAME STATUS: a package of two architectures has two),
# or with the line of "*" when it has none. A NAME without a status is unknown
# to dpkg: as dpkg-query does, it says so and ends with 1 after the others.
# An empty file: dpkg knows no package.
cat >"$bin/dpkg-query" <<'STAND_IN'
#!/bin/bash
format=${2#-f=} status=0
shift 2
for name; do
  states=() others=()
  while read -r package state; do
    [[ $package != "$name" ]] || states+=("$state")
    [[ $package != "*" ]] || others=("$state")
  done <"${0%/*}/../dpkg"
  ((${#states[@]})) || states=("${others[@]}")
  known=0
  for state in "${states[@]}"; do
    [[ -n $state ]] || continue
    known=1
    line=${format//'${Package}'/$name}
    printf "${line//'${Status}'/$state}"
  done
  ((known)) || { echo "dpkg-query: no packages found matching $name" >&2; status=1; }
done
exit "$status"
STAND_IN
: >"$work/dpkg"
chmod +x "$bin/id" "$bin/dpkg-query" "$work/sudo"

# hint TEXT FILE: the command that follows TEXT on a line of FILE.
hint() {
  local line
  line=$(grep -F -- "$1" "$2" | tail -1) || fail "no \"$1\" in: $(cat "$2")"
  [[ $line != *" " ]] || fail "a stray blank ends \"$line\""
  printf '%s' "${line#*"$1"}"
}

# expect_words COMMAND WORD...: COMMAND, read as a shell reads it, is WORDs.
expect_words() {
  local command=$1
  shift
  local -a words
  eval "words=($command)"
  [[ ${words[*]@Q} == "${*@Q}" ]] || fail "\"$command\" reads as ${words[*]@Q}, not ${*@Q}"
}

# as_root_elsewhere COMMAND: COMMAND as pasted into a root shell in another
# folder; its own hint shows that it ran.
as_root_elsewhere() {
  (cd / && env -i PATH="$bin" bash -c "$1") 2>"$work/again" && fail "\"$1\" succeeded"
  grep -q "missing Debian packages" "$work/again" || fail "\"$1\" did not run: $(cat "$work/again")"
}

for sudo in none refusing; do
  rm -f "$bin/sudo"
  [[ $sudo == none ]] || ln -s "$work/sudo" "$bin/sudo"
  echo "sudo: $sudo"
  # command|argument...|the root command's arguments|what says to run it again
  while IFS='|' read -r command arguments root_arguments again; do
    status=0 rerun=""
    # shellcheck disable=SC2086 # the arguments are words
    (cd "$work" && env -i PATH="$bin" "$tree/$command" $arguments) 2>"$work/err" >/dev/null || status=$?
    ((status == 1)) || fail "$command exited with $status: $(cat "$work/err")"
    root=$(hint "as root, run: " "$work/err")
    # shellcheck disable=SC2086 # the arguments are words
    expect_words "$root" "$tree/scripts/install-deps.sh" $root_arguments
    as_root_elsewhere "$root"
    if [[ -n $again ]]; then
      rerun=$(hint "$again" "$work/err")
      # shellcheck disable=SC2086
      expect_words "$rerun" "$tree/$command" $arguments
    fi
    echo "  $command $arguments: root runs $root${again:+; $again$rerun}"
  done <<'ROWS'
scripts/install-deps.sh|--test|--test|
scripts/install-deps.sh|||
run-tests.sh||--test|run this command again: 
brevinor.sh|-ifile a.bin -start||start it again: 
ROWS
done

# Which packages count as installed: those whose status ends "ok installed"
# (on hold too), on any architecture; one dpkg does not know is missing too,
# also among known ones.
rm -f "$bin/sudo"
printf '%s\n' "* install ok installed" "qtbase5-dev deinstall ok config-files" xvfb \
  "libproxy-dev install ok installed" "libproxy-dev deinstall ok config-files" "cmake hold ok installed" >"$work/dpkg"
(cd "$work" && env -i PATH="$bin" "$tree/scripts/install-deps.sh") 2>"$work/err" && fail "install-deps.sh succeeded"
missing=$(hint "missing Debian packages: " "$work/err")
[[ $missing == "qtbase5-dev xvfb" ]] || fail "missing packages named: \"$missing\", not \"qtbase5-dev xvfb\""
echo "  missing packages named: $missing"

# With every package installed and no display: the start command builds (the
# stand-ins), then names itself for xvfb-run; that command, pasted into a
# shell in another folder, starts the program with the arguments given.
echo "* install ok installed" >"$work/dpkg"
# cmake -S SOURCE -B BUILD -G GENERATOR -DNAME=VALUE...: a cache that holds
# them as CMake writes it, and the build files; $work/configured says whether
# it found a cache there (kept) or none (afresh).
cat >"$bin/cmake" <<'STAND_IN'
#!/bin/bash
[[ -e $4/CMakeCache.txt ]] && echo kept >"${0%/*}/../configured" || echo afresh >"${0%/*}/../configured"
{
  echo "CMAKE_HOME_DIRECTORY:INTERNAL=$2"
  echo "CMAKE_CACHEFILE_DIR:INTERNAL=$4"
  echo "Brevinor_SOURCE_DIR:STATIC=$2"
  echo "CMAKE_GENERATOR:INTERNAL=$6"
  for option in "${@:7}"; do
    option=${option#-D}
    echo "${option%%=*}:STRING=${option#*=}"
  done
} >"$4/CMakeCache.txt"
: >"$4/build.ninja"
STAND_IN
printf '#!/bin/sh\nexit 0\n' >"$bin/ninja"
printf '#!/bin/sh\n[ "$1" = -a ] && shift\nDISPLAY=:9 exec "$@"\n' >"$bin/xvfb-run"
program=$tree/build-release/app/brevinor
mkdir -p "${program%/*}"
cat >"$program" <<'STAND_IN'
#!/bin/bash
printf '%s\n' "${@@Q}" >"$0.ran"
STAND_IN
chmod +x "$bin/cmake" "$bin/ninja" "$bin/xvfb-run" "$program"
no_display() {
  local status=0 again ran
  (cd "$work" && env -i PATH="$bin" "$tree/brevinor.sh" "$@") 2>"$work/err" >/dev/null || status=$?
  ((status == 1)) || fail "brevinor.sh exited with $status: $(cat "$work/err")"
  again=$(hint "without one: " "$work/err")
  expect_words "$again" xvfb-run -a "$tree/brevinor.sh" "$@"
  rm -f "$program.ran"
  (cd / && env -i PATH="$bin" bash -c "$again") 2>"$work/err" || fail "\"$again\" failed: $(cat "$work/err")"
  ran=$(cat "$program.ran" 2>/dev/null) || fail "\"$again\" did not start the program: $(cat "$work/err")"
  [[ $ran == "$(printf '%s\n' "${@@Q}")" ]] || fail "\"$again\" started the program with: $ran"
  echo "  no display, brevinor.sh ${*@Q}: $again"
}
no_display
no_display ""
no_display -ifile "my file's.bin" -alg 'SHA3-256 (Keccak)' -start

# Which starts configure the build folder: the first, and one after the
# folder's cache or build files changed from what the start command gives;
# otherwise the build tool's own check suffices (CMake files that changed).
# A cache that CMake would refuse, made from the source or for the folder by
# another path or for another generator, goes first; one with other options
# stays (a compiler the user chose there, say).
# A row: what happens before a start|whether the start configures: no, on
# the cache it found (kept) or without one (afresh).
release=$tree/build-release
set_cache() { sed -i "s|^$1:.*|$1:$2|" "$release/CMakeCache.txt"; }
ln -s "$tree" "$work/link"
rm -f "$release/CMakeCache.txt" "$release/build.ninja"
while IFS='|' read -r before configures; do
  from=$tree start=brevinor.sh
  eval "$before"
  rm -f "$work/configured"
  (cd "$work" && env -i PATH="$bin" "$from/$start") 2>"$work/err" >/dev/null && fail "brevinor.sh succeeded"
  grep -q "without one: " "$work/err" || fail "brevinor.sh did not build: $(cat "$work/err")"
  # Through any link, the hint names the start command itself.
  expect_words "$(hint "without one: " "$work/err")" xvfb-run -a "$tree/brevinor.sh"
  configured=$(cat "$work/configured" 2>/dev/null) || configured=no
  [[ $configured == "$configures" ]] || fail "$before: configured: $configured"
  echo "  $before: configured: $configured"
done <<'ROWS'
: a fresh folder|afresh
: again|no
from=$work/link|no
set_cache CMAKE_BUILD_TYPE STRING=Debug|kept
set_cache BREVINOR_TESTS BOOL=ON|kept
set_cache BREVINOR_BENCH UNINITIALIZED=ON|kept
set_cache CMAKE_GENERATOR "INTERNAL=Unix Makefiles"|afresh
set_cache CMAKE_HOME_DIRECTORY "INTERNAL=$work"|afresh
set_cache CMAKE_HOME_DIRECTORY "INTERNAL=$work/link"|afresh
set_cache CMAKE_CACHEFILE_DIR "INTERNAL=$work/link/build-release"|afresh
ln -s "$tree/brevinor.sh" "$work/start"; from=$work; start=start|no
rm "$release/build.ninja"|kept
: again|no
ROWS

# The same with the real cmake and ninja, on a project that checks its file
# list at every build as the program's does: a build folder that CMake or
# Ninja would refuse starts all the same, configured afresh by the first
# start and as it is by the next, and nothing is made where a link was.
# A row: how the folder was configured by hand, with the start command's
# options, before the starts; $work/via links to the source until then.
cat >"$tree/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.16)
project(Brevinor NONE)
file(GLOB sources CONFIGURE_DEPENDS *.txt)
add_custom_target(brevinor)
PROJECT
for tool in cmake ninja; do
  ln -sf "$(command -v "$tool")" "$bin/$tool"
done
configure() {
  cmake -S "$1" -B "$2" -G "${3:-Ninja}" -DCMAKE_BUILD_TYPE=Release -DBREVINOR_TESTS=OFF -DBREVINOR_BENCH=OFF \
    >"$work/out" 2>&1 || fail "configure $*: $(cat "$work/out")"
}
while read -r before; do
  rm -rf "$release"
  ln -s "$tree" "$work/via"
  eval "$before"
  rm "$work/via"
  # A start and whether it configures.
  for start in first:yes later:no; do
    (cd "$work" && env -i PATH="$bin" "$tree/brevinor.sh") </dev/null >"$work/out" 2>"$work/err" &&
      fail "brevinor.sh succeeded"
    grep -q "without one: " "$work/err" ||
      fail "$before: the ${start%:*} start did not build: $(cat "$work/out" "$work/err")"
    grep -q '^-- Configuring done' "$work/out" && configured=yes || configured=no
    [[ $configured == "${start#*:}" ]] || fail "$before: the ${start%:*} start configured: $configured"
  done
  [[ ! -e $work/via ]] || fail "$before: the starts made $(find "$work/via")"
  echo "  real cmake, $before: both starts built"
done <<'ROWS'
configure "$work/via" "$release"
configure "$work/via" "$work/via/build-release"
configure "$tree" "$work/via/build-release"
configure "$tree" "$release" "Unix Makefiles"
ROWS
