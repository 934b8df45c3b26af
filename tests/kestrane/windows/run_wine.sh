#!/bin/sh
# Runs the Windows build of the Kestrane tables under wine64, headless, with a
# Wine prefix and HOME/XDG folders of its own inside the build folder. Every
# Wine process of that prefix (the test, and an explorer.exe that opening a
# folder leaves) is ended before the run ends, so nothing keeps running; so
# are those of an earlier run that was interrupted, before its prefix goes.
# usage: run_wine.sh WINE64 BUILD_DIR [gtest arguments]
set -u
wine64=$1
dir=$(cd "$2" && pwd)
shift 2
wineserver=$(dirname "$wine64")/wineserver
run="$dir/wine-run"
end_wine() {
  [ -d "$run/prefix" ] || return 0
  TMPDIR="$run/tmp" WINEPREFIX="$run/prefix" "$wineserver" -k 2>/dev/null
  TMPDIR="$run/tmp" WINEPREFIX="$run/prefix" timeout 30 "$wineserver" -w 2>/dev/null
  return 0
}
end_wine
# A fresh prefix each time: the tables expect a registry without earlier runs.
rm -rf "$run"
mkdir -p "$run/home" "$run/config" "$run/data" "$run/cache" "$run/tmp"
# Wine makes no symbolic links itself but shows the host's as reparse points:
# the links the deletion tables need, one set per road, to a tree outside.
links=$(cd "$run" && pwd -P)/links
mkdir -p "$links/outside/nested/deeper" "$links/good" "$links/trash"
echo content >"$links/outside/file.txt"
echo inner >"$links/outside/nested/deeper/inner.txt"
for road in good trash; do
  mkdir -p "$links/$road/tree/nested"
  echo content >"$links/$road/tree/file.txt"
  ln -s ../outside "$links/$road/link"
  ln -s ../outside "$links/$road/through"
  ln -s ../../../outside "$links/$road/tree/nested/link"
done
export KESTRANE_WINE_LINKS="$links"
# Wine takes the code page through which it reads host file names from the
# locale: the tables run in a UTF-8 one, whatever the user's.
export LC_ALL=C.UTF-8
# The Wine server keeps its folder in the temporary folder and leaves it
# there when it ends: that is one of the run's own.
export WINEPREFIX="$run/prefix" HOME="$run/home" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" \
  XDG_CACHE_HOME="$run/cache" TMPDIR="$run/tmp" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# A report folder named for the host (run-tests.sh names one) is reached on
# Wine's drive Z:, the host's root; as it stands it would be taken from the
# current drive.
case ${GTEST_OUTPUT:-} in
  xml:/*) export GTEST_OUTPUT="xml:Z:${GTEST_OUTPUT#xml:}" ;;
esac
cd "$dir" || exit 2
# In the background, so that an interrupt is answered at once (the shell runs
# a trap only when the command it waits for in the foreground has ended).
trap 'end_wine; exit 130' INT TERM HUP
timeout -k 10 600 "$wine64" kestrane_wine_tests.exe "$@" &
wait $!
rc=$?
trap - INT TERM HUP
end_wine
exit $rc
