#!/usr/bin/env bash
# `cmake --install` into a temporary prefix whose name has a blank and a
# non-ASCII letter. The desktop entry must pass desktop-file-validate, and the
# program, started as the command on the PATH on a virtual X display with
# Russian as its stored language, must find its library and its translations:
# its first show makes the file manager's entry under the Russian caption,
# starting the installed program file. Every wait has an end.
#
#   tests/install/install_test.sh BUILD_DIR DESKTOP_ENTRY_TOOL
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR DESKTOP_ENTRY_TOOL}
entry_tool=${2:?usage: install_test.sh BUILD_DIR DESKTOP_ENTRY_TOOL}
# shellcheck source=../shell/x_helpers.sh
source "$(dirname "$0")/../shell/x_helpers.sh"

if [[ -z ${INSTALL_TEST_INSIDE_X:-} ]]; then
  require_tools Xvfb desktop-file-validate
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  prefix="$sandbox/pre fix ü"
  cmake --install "$build" --prefix "$prefix" >"$sandbox/install.log" || { cat "$sandbox/install.log"; fail "install"; }

  for f in lib/brevinor/brevinor lib/brevinor/libKestrane.so lib/brevinor/languages/brevinor.langs.xml \
           lib/brevinor/languages/brevinor_ru.tr share/applications/brevinor.desktop \
           share/icons/hicolor/scalable/apps/brevinor.svg share/icons/hicolor/48x48/apps/brevinor.png; do
    [[ -f "$prefix/$f" ]] || fail "not installed: $f"
  done
  [[ -x "$prefix/bin/brevinor" && "$(readlink "$prefix/bin/brevinor")" != /* ]] \
    || fail "bin/brevinor is no relative link to the program"
  desktop-file-validate "$prefix/share/applications/brevinor.desktop" || fail "desktop-file-validate"
  mapfile -t exec < <("$entry_tool" "$prefix/share/applications/brevinor.desktop" "Desktop Entry" Exec --argv)
  [[ ${exec[*]} == "$prefix/lib/brevinor/brevinor %f" ]] || fail "Exec is ${exec[*]}"
  echo "installed and validated: $prefix"

  write_settings "$sandbox" LocaleId=1049
  INSTALL_TEST_INSIDE_X=1 PREFIX=$prefix PATH="$prefix/bin:$PATH" \
    under_xvfb "$sandbox" 90 "$0" "$build" "$entry_tool"
  exit $?
fi

cd "$HOME"
run_until_window brevinor
trap 'kill "$pid" 2>/dev/null || true' EXIT
wait_for_entries
menu=$(compgen -G "$menus/*.desktop" | head -1 || true)
[[ -n $menu ]] || fail "no service menu in $menus: the library was not found"

name=$("$entry_tool" "$menu" "Desktop Action kestraneVerb" Name)
[[ $name == "Отправить в Brevinor" ]] || fail "the entry's caption is \"$name\": the translations were not found"
mapfile -t exec < <("$entry_tool" "$menu" "Desktop Action kestraneVerb" Exec --argv)
[[ ${exec[0]} == "$PREFIX/lib/brevinor/brevinor" ]] || fail "the entry starts ${exec[0]}"
[[ $("$entry_tool" "$sendto" "Desktop Entry" Exec --argv | head -1) == "$PREFIX/lib/brevinor/brevinor" ]] \
  || fail "no Send To entry for the installed program"
echo "entry \"$name\" starts ${exec[*]}"

close_program "$window" "$pid"
