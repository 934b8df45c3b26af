#!/usr/bin/env bash
# Installs what the project needs for building, testing and benchmarking,
# builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
# Where packages are missing and there is no sudo, the script says what root
# runs (by its full path, which holds after su -); this command comes after.
if ! "$here/scripts/install-deps.sh" --test; then
  echo "run-tests.sh: once the packages are installed, run this command again: $(printf '%q' "$here/run-tests.sh")" >&2
  exit 1
fi
build=${BREVINOR_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVINOR_TESTS=ON
# A level the user set for CMake and CTest holds; otherwise every processor.
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The tests run with a temporary folder of their own, which they must leave
# as they found it: empty. It goes afterwards whatever they left. Tests that
# act as another user (nobody, when run as root) pass through it.
tests_tmp=$(mktemp -d "${TMPDIR:-/tmp}/brevinor-tests-XXXXXX")
# Each test executable's report (GoogleTest's XML), from which the end of the
# run names the cases that were skipped: CTest counts them as passed.
reports=$(mktemp -d "${TMPDIR:-/tmp}/brevinor-test-reports-XXXXXX")
trap 'rm -rf "$tests_tmp" "$reports"' EXIT
chmod 755 "$tests_tmp"
# A failing test is the likeliest to leave something behind: what is left is
# named before the failure ends the script.
status=0
TMPDIR=$tests_tmp GTEST_OUTPUT=xml:$reports/ \
  ctest --test-dir "$build" --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}" || status=$?
tests/support/skipped_tests.py "$reports"
left=$(find "$tests_tmp" -mindepth 1 -maxdepth 1 -printf '  %f\n')
if [[ -n $left ]]; then
  printf 'FAIL: the tests left these in their temporary folder:\n%s\n' "$left" >&2
  if [[ $status -eq 0 ]]; then
    status=1
  fi
fi
exit "$status"
