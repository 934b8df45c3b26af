#!/usr/bin/env python3
"""Says which test cases were skipped, and why, from GoogleTest's XML reports.

    tests/support/skipped_tests.py FOLDER

FOLDER holds the reports of one run (GTEST_OUTPUT=xml:FOLDER/). CTest counts a
test executable whose cases skipped as passed; this names them. A case that
one run skips and another runs (a case that needs a fixture only its own CTest
entry loads) was not skipped. The cases are grouped by the reason they gave.
"""

import glob
import os
import sys
import xml.etree.ElementTree as ET


def reason(skipped):
    # GoogleTest's message is "FILE:LINE", a line break, what the test said,
    # then the scoped traces of a table row, which would split a reason.
    message = skipped.get("message", "").split("\nGoogle Test trace:")[0]
    _, _, said = message.partition("\n")
    return " ".join(said.split()) or "no reason given"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # A reason the terminal's encoding cannot show is shown in part, never
    # traded for a failure of the test command.
    sys.stdout.reconfigure(errors="replace")
    skipped = {}
    ran = set()
    for report in sorted(glob.glob(os.path.join(sys.argv[1], "*.xml"))):
        try:
            # GoogleTest writes the bytes it was given (a path, a tool's
            # message in the user's locale) whether UTF-8 or not: one such
            # byte must not cost the report's other cases.
            with open(report, "rb") as raw:
                text = raw.read().decode("utf-8", errors="replace")
            cases = ET.fromstring(text).iter("testcase")
        except (OSError, ET.ParseError) as error:
            print(f"skipped_tests.py: {report} cannot be read: {error}", file=sys.stderr)
            continue
        for case in cases:
            name = f"{case.get('classname')}.{case.get('name')}"
            mark = case.find("skipped")
            if case.get("result") == "skipped" and mark is not None:
                skipped.setdefault(name, reason(mark))
            elif case.get("status") == "run":
                ran.add(name)
    by_reason = {}
    for name, why in skipped.items():
        if name not in ran:
            by_reason.setdefault(why, []).append(name)
    count = sum(len(names) for names in by_reason.values())
    if count == 0:
        print("Skipped test cases: none.")
        return
    print(f"Skipped test cases: {count} (CTest counts them as passed):")
    for why, names in sorted(by_reason.items(), key=lambda item: (-len(item[1]), item[0])):
        print(f"  {len(names)}: {why}")
        for name in sorted(names):
            print(f"      {name}")


if __name__ == "__main__":
    main()
