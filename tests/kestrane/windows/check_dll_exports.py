#!/usr/bin/env python3
"""Checks the export table of Kestrane.dll, as x86_64-w64-mingw32-objdump -p
prints it: exactly the 22 kestr_ names with the ordinals 1 to 22 in ASCII
order of the names, and each T name at the address of its W name.
usage: check_dll_exports.py OBJDUMP DLL"""
import re
import subprocess
import sys

EXPECTED = [
    "kestr_createShellContextMenuForUser", "kestr_createShellContextMenuForUserT",
    "kestr_createShellContextMenuForUserW", "kestr_createShellLink", "kestr_createShellLinkT",
    "kestr_createShellLinkW", "kestr_deleteDir", "kestr_deleteDirT", "kestr_deleteDirW",
    "kestr_existsShellContextMenuForUser", "kestr_existsShellContextMenuForUserT",
    "kestr_existsShellContextMenuForUserW", "kestr_openDir", "kestr_openDirAndSelectItem",
    "kestr_openDirAndSelectItemT", "kestr_openDirAndSelectItemW", "kestr_openDirT", "kestr_openDirW",
    "kestr_removeShellContextMenuForUser", "kestr_removeShellContextMenuForUserT",
    "kestr_removeShellContextMenuForUserW", "kestr_resolveShellError",
]


def main():
    objdump, dll = sys.argv[1], sys.argv[2]
    text = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    base = int(re.search(r"Export Address Table -- Ordinal Base (\d+)", text).group(1))
    addresses = {}  # ordinal -> RVA
    for index, ordinal, rva in re.findall(r"\[\s*(\d+)\] \+base\[\s*(\d+)\] ([0-9a-f]+) Export RVA", text):
        addresses[int(ordinal)] = rva
    names = {}  # ordinal -> name
    table = text.split("[Ordinal/Name Pointer] Table", 1)[1]
    for index, name in re.findall(r"^\s*\[\s*(\d+)\] (\S+)$", table, re.MULTILINE):
        names[int(index) + base] = name
    expected = {i + 1: name for i, name in enumerate(EXPECTED)}
    failures = []
    if names != expected:
        failures.append("exports by ordinal: %s\nexpected: %s" % (sorted(names.items()), sorted(expected.items())))
    if sorted(addresses) != sorted(expected):
        failures.append("ordinals with addresses: %s" % sorted(addresses))
    by_name = {name: addresses.get(ordinal) for ordinal, name in names.items()}
    for name in EXPECTED:
        if name.endswith("T"):
            wide = name[:-1] + "W"
            if by_name.get(name) is None or by_name.get(name) != by_name.get(wide):
                failures.append("%s at %s, %s at %s" % (name, by_name.get(name), wide, by_name.get(wide)))
    if failures:
        print("\n".join(failures))
        return 1
    print("22 exports with ordinals 1-22; every T name at its W name's address")
    return 0


if __name__ == "__main__":
    sys.exit(main())
