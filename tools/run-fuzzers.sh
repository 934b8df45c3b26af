#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/, or $BREVINOR_FUZZ_DIR)
# and runs each for SECONDS (default 60), or only the named ones:
#
#   tools/run-fuzzers.sh [-t SECONDS] [TARGET ...]
#
# Each target starts from its seed corpus in fuzz/corpus/<name>/; what it
# finds new is kept in the build folder, not in the tree. A crash, leak or
# time-out leaves its input in build-fuzz/findings/<name>/ and makes the
# script exit 1 after the remaining targets have run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
while getopts "t:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [TARGET ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# Taken from the folder the script was started in: the runs below change folder.
build=$(realpath -m -- "${BREVINOR_FUZZ_DIR:-$here/build-fuzz}")
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBREVINOR_FUZZ=ON -DBREVINOR_TESTS=OFF -DBREVINOR_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

if [ $# -eq 0 ]; then
  set -- $(cd "$here/fuzz" && ls -1 *.cpp | sed 's/\.cpp$//')
fi

failed=()
for name in "$@"; do
  exe=$build/fuzz/fuzz_$name
  [ -x "$exe" ] || { echo "no fuzz target $name" >&2; exit 2; }
  work=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds=("$here/fuzz/corpus/$name")
  echo "== $name: $seconds s"
  # Every target runs in a private, empty HOME so nothing it writes lands in
  # the user's folders.
  scratch=$(mktemp -d)
  if ! (cd "$scratch" && HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
        "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -artifact_prefix="$findings/" -print_final_stats=1 "$work" "${seeds[@]}" \
          >"$build/fuzz-$name.log" 2>&1); then
    failed+=("$name")
    tail -40 "$build/fuzz-$name.log"
  else
    grep -E '^(stat::number_of_executed_units|Done )' "$build/fuzz-$name.log" | tail -2 || true
  fi
  rm -rf "$scratch"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "all fuzz targets ran clean"
