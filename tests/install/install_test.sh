#!/usr/bin/env bash
# `cmake --install` into a temporary prefix whose name has a blank and a
# non-ASCII letter. The desktop entry must pass desktop-file-validate, and the
# program, started as the command on the PATH on a virtual X display with
# Russian as its stored language, must find its library and its translations:
# its first show makes the file manager's entry under the Russian caption,
# starting the installed program file. Every wait has an end.
# Then more installs from the same build folder, one after another: one whose
# folder's list of installed files names another prefix's files still there
# must refuse and leave both alone, as its list would replace that one.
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
  list=$build/install_manifest.txt
  # A list already there may be what a developer's install is removed by: the
  # test's installs replace it, and it is put back after them.
  [[ ! -e $list ]] || mv "$list" "$sandbox/kept list"
  trap 'if [[ -e "$sandbox/kept list" ]]; then mv -f "$sandbox/kept list" "$list"; else rm -f "$list"; fi
        rm -rf "$sandbox"' EXIT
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

  # The files of the install into $prefix as its list names them, relative.
  names=()
  while IFS= read -r line || [[ -n $line ]]; do
    [[ $line == "$prefix"/* ]] || fail "the list names $line"
    names+=("${line#"$prefix"/}")
  done <"$list"
  listed_under() { for name in "${names[@]}"; do printf '%s\n' "$1/$name"; done | sort; }
  files_of_prefix() { find "$prefix" -printf '%P %y %s %T@\n' | sort; }

  other="$sandbox/other prefix"
  ln -s "$prefix" "$sandbox/link"
  # Each row from where the one before left the list: what | DESTDIR | prefix |
  # done first | outcome. "uninstall" is step 2 of the README's "Uninstall".
  rows=(
    "another prefix||$other||refused"
    "a prefix holding the list's||$sandbox||refused"
    "the list's prefix again||$prefix||installed"
    "the list's prefix through a link||$sandbox/link||installed"
    "staged for the list's prefix|$sandbox/stage|$prefix||installed"
    "staged for another prefix|$sandbox/stage|$other||refused"
    "another prefix, the listed files removed||$other|uninstall|installed"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r what destdir into first outcome <<<"$row"
    [[ $first != uninstall ]] || xargs -d '\n' rm -f <"$list"
    cp "$list" "$sandbox/list before"
    before=$(files_of_prefix)
    status=0
    DESTDIR=$destdir cmake --install "$build" --prefix "$into" >"$sandbox/row.log" 2>&1 || status=$?
    if [[ $outcome == refused ]]; then
      ((status != 0)) || fail "$what: installed over the list of $prefix"
      if ! grep -qF "  $prefix/" "$sandbox/row.log" || ! grep -qF "xargs -d '\n' rm -f < \"$list\"" "$sandbox/row.log"; then
        cat "$sandbox/row.log"
        fail "$what: the refusal names no file of $prefix or not how to remove them"
      fi
      cmp -s "$list" "$sandbox/list before" || fail "$what: the list was replaced"
      [[ $(files_of_prefix) == "$before" ]] || fail "$what: the files in $prefix changed"
      for name in "${names[@]}"; do
        [[ ! -e $destdir$into/$name && ! -L $destdir$into/$name ]] || fail "$what: $destdir$into/$name installed"
      done
    else
      ((status == 0)) || { cat "$sandbox/row.log"; fail "$what: not installed"; }
      diff <(sort "$list") <(listed_under "$into") || fail "$what: the list does not name the files installed"
      for name in "${names[@]}"; do
        [[ -e $destdir$into/$name ]] || fail "$what: $destdir$into/$name not installed"
      done
    fi
    echo "$what: $outcome"
  done
  exit 0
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
