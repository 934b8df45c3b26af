#!/usr/bin/env python3
"""The skip summary of the test command over report folders as a run leaves
them: reports written whole, one cut short by a crash or a time-out, none at
all, bytes that are not UTF-8 (a source folder's name, a tool's message in
the user's locale), and what is no report.

    tests/support/skipped_tests_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skipped_tests.py")


def report(*cases):
    """A report as GoogleTest 1.12 writes it, of (class, name, skip reason or None)."""
    lines = [b'<?xml version="1.0" encoding="UTF-8"?>', b'<testsuites tests="1" name="AllTests">']
    for classname, name, why in cases:
        head = b'<testcase name="%s" file="/src/t.cpp" line="1" status="run" result="%s" classname="%s"' % (
            name, b"skipped" if why is not None else b"completed", classname)
        if why is None:
            lines.append(head + b" />")
        else:
            lines.append(head + b">")
            lines.append(b'<skipped message="/src/t.cpp:9&#x0A;%s"><![CDATA[/src/t.cpp:9\n%s]]></skipped>' % (why, why))
            lines.append(b"</testcase>")
    lines.append(b"</testsuites>")
    return b"\n".join(lines) + b"\n"


class SkipSummary(unittest.TestCase):
    def summary(self, files, encoding=None):
        with tempfile.TemporaryDirectory() as folder:
            for name, content in files.items():
                path = os.path.join(folder, name)
                if content is None:
                    os.mkdir(path)
                else:
                    with open(path, "wb") as out:
                        out.write(content)
            env = dict(os.environ)
            if encoding:
                env["PYTHONIOENCODING"] = encoding
            run = subprocess.run([sys.executable, SCRIPT, folder], capture_output=True, check=False, env=env)
        return run.returncode, run.stdout.decode(encoding or "utf-8"), run.stderr.decode(encoding or "utf-8")

    def test_folders(self):
        whole = report((b"A", b"one", b"no /proc"), (b"A", b"two", None), (b"B", b"three", b"no /proc"))
        rows = [
            ("no report", {}, "Skipped test cases: none.\n", False),
            ("two skipped for one reason", {"a-1.xml": whole},
             "Skipped test cases: 2 (CTest counts them as passed):\n  2: no /proc\n      A.one\n      B.three\n",
             False),
            ("run by another entry", {"a-1.xml": whole, "a-2.xml": report((b"A", b"one", None))},
             "Skipped test cases: 1 (CTest counts them as passed):\n  1: no /proc\n      B.three\n", False),
            ("a report cut short, one whole", {"a-1.xml": whole, "b-2.xml": whole[:200]},
             "Skipped test cases: 2 (CTest counts them as passed):\n  2: no /proc\n      A.one\n      B.three\n",
             True),
            ("a reason not in UTF-8", {"a-1.xml": report((b"A", b"one", b"unshare: Vorgang nicht zul\xe4ssig"))},
             "Skipped test cases: 1 (CTest counts them as passed):\n"
             "  1: unshare: Vorgang nicht zul\ufffdssig\n      A.one\n", False),
            ("a folder named as a report", {"a-1.xml": whole, "b-2.xml": None},
             "Skipped test cases: 2 (CTest counts them as passed):\n  2: no /proc\n      A.one\n      B.three\n",
             True),
        ]
        for what, files, expected, told in rows:
            with self.subTest(what):
                status, out, err = self.summary(files)
                self.assertEqual(status, 0, err)
                self.assertEqual(out, expected)
                self.assertEqual("cannot be read" in err, told, err)

    # A terminal in a locale that is not UTF-8 (Latin-1) still gets the summary.
    def test_a_terminal_in_latin1(self):
        status, out, err = self.summary({"a-1.xml": report((b"A", b"one", b"\xd0\xbd\xd0\xb5\xd1\x82 \xe4"))},
                                        "latin-1")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "Skipped test cases: 1 (CTest counts them as passed):\n  1: ??? ?\n      A.one\n")


if __name__ == "__main__":
    unittest.main()
