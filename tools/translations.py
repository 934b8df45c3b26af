#!/usr/bin/env python3
"""Keeps the shipped translations in step with the interface texts of the code.

    tools/translations.py extract [--ts FILE]   source texts found by lupdate (a .ts file, or a list)
    tools/translations.py encode FILE           write the [context, source, translation]
                                                triples of a JSON list on standard input
                                                as a translation file (for tests)
    tools/translations.py update                rewrite languages/: the list file and one
                                                translation file per language, keeping every
                                                translation whose source text is still in the
                                                code, adding the new texts with an empty
                                                translation and dropping the texts the code
                                                no longer has

English needs no file: it is the program's built-in text. The source texts are
the translation keys, so they are never edited here; translators fill in the
@tr parts of languages/brevinor_<language>.tr.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANGUAGES_DIR = os.path.join(ROOT, "languages")
LIST_FILE = "brevinor.langs.xml"

# Folders whose code passes texts through Qt's translation calls.
SCAN_DIRS = ["app", "platform", "foundation", "crypto", "i18n"]

# (language, country, name shown in the list file, file); the options dialog
# shows the locale table's own name for the codes.
LANGUAGES = [
    ("de", "DE", "Deutsch (Deutschland)", "brevinor_de.tr", "German"),
    ("ru", "RU", "Русский (Россия)", "brevinor_ru.tr", "Russian"),
]

BLANKS = " \t\n\v\f\r"
KEYWORDS = ("include", "begin", "end", "context", "src", "tr")


def find_lupdate():
    for candidate in ("/usr/lib/qt5/bin/lupdate", "/usr/lib/x86_64-linux-gnu/qt5/bin/lupdate"):
        if os.access(candidate, os.X_OK):
            return candidate
    found = shutil.which("lupdate")
    if not found:
        sys.exit("lupdate not found (Debian package qttools5-dev-tools)")
    return found


def run_lupdate(ts_path):
    dirs = [d for d in SCAN_DIRS if os.path.isdir(os.path.join(ROOT, d))]
    if not dirs:
        # Nothing scanned yet: an empty catalogue.
        with open(ts_path, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0" encoding="utf-8"?>\n<TS version="2.1">\n</TS>\n')
        return
    # -I: sources include the project's headers by their path from the top
    # folder; without it lupdate does not know the classes that tr() belongs to.
    cmd = [find_lupdate(), "-recursive", "-no-obsolete", "-locations", "none",
           "-extensions", "cpp,h", "-I", ROOT] + dirs + ["-ts", ts_path]
    result = subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, timeout=300)
    if result.returncode != 0:
        sys.exit("lupdate failed:\n" + result.stdout)
    problems = [line for line in result.stdout.splitlines() if is_problem(line)]
    if problems:
        sys.exit("lupdate could not place these texts:\n" + "\n".join(problems))


TRANSLATION_CALL = re.compile(r"\btr\(|\btranslate\(|QT_TR_NOOP|QT_TRANSLATE_NOOP")


def is_problem(line):
    """lupdate names a file and a line for what it could not read. A call whose
    context it cannot work out (a class without Q_OBJECT, an unknown qualifier)
    files its text under a context the program never asks for; any other
    complaint matters only in a file that has translation calls, since lupdate
    may have lost texts there (it also stumbles over digit separators)."""
    match = re.match(r"^(\S+):\d+: (.*)$", line)
    if not match:
        return False
    path, message = match.groups()
    if "Q_OBJECT" in message or "unknown namespace" in message or "tr()" in message:
        return True
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            return bool(TRANSLATION_CALL.search(f.read()))
    except OSError:
        return True


def read_ts(ts_path):
    """(context, source) pairs in lupdate's order, without repeats."""
    seen = set()
    pairs = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            if (name, source) not in seen:
                seen.add((name, source))
                pairs.append((name, source))
    return pairs


def extract():
    with tempfile.TemporaryDirectory() as tmp:
        ts_path = os.path.join(tmp, "brevinor.ts")
        run_lupdate(ts_path)
        return read_ts(ts_path)


# --- the translation resource format -------------------------------------

def encode_text(text):
    """Text part as the program's reader takes it back unchanged."""
    out = []
    for ch in text:
        if ch == "\\":
            # A written backslash escapes the byte after it, so it is spelled
            # as a code point instead.
            out.append("\\u005c")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "@":
            out.append("\\@")
        elif ch in "\v\f":
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    encoded = "".join(out)
    # The reader trims the text and then removes one pair of enclosing quotes.
    if text and (text[0] in BLANKS or text[-1] in BLANKS or
                 (len(text) >= 2 and text[0] == '"' and text[-1] == '"')):
        encoded = '"' + encoded + '"'
    return encoded


class TrParser:
    """Reads the blocks of a translation file the way the program does."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def keyword_at(self, pos, name):
        return self.data.startswith("@" + name, pos)

    def any_keyword_at(self, pos):
        return any(self.keyword_at(pos, k) for k in KEYWORDS)

    def skip_blanks(self):
        while self.pos < len(self.data) and self.data[self.pos] in BLANKS:
            self.pos += 1

    def skip_blanks_and_comments(self):
        while True:
            start = self.pos
            self.skip_blanks()
            if self.pos < len(self.data) and self.data[self.pos] == "#":
                while self.pos < len(self.data) and self.data[self.pos] not in "\r\n":
                    self.pos += 1
                if self.pos < len(self.data):
                    self.pos += 1
            if self.pos == start:
                return

    def read_text(self):
        self.skip_blanks()
        out = []
        prev_backslash = False
        while self.pos < len(self.data):
            ch = self.data[self.pos]
            if ch == "@" and not prev_backslash and self.any_keyword_at(self.pos):
                break
            self.pos += 1
            if prev_backslash:
                if ch in "uU" and self.pos + 4 <= len(self.data):
                    try:
                        out.append(chr(int(self.data[self.pos:self.pos + 4], 16)))
                        self.pos += 4
                        prev_backslash = False
                        continue
                    except ValueError:
                        pass
                out.append({"n": "\n", "r": "\r", "t": "\t"}.get(ch, ch))
            elif ch != "\\":
                out.append(ch)
            prev_backslash = ch == "\\"
        text = "".join(out).strip(BLANKS)
        if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
            text = text[1:-1]
        return text

    def read_context(self):
        start = self.pos
        while self.pos < len(self.data):
            if (self.data[self.pos] == "@" and (self.pos == 0 or self.data[self.pos - 1] != "\\")
                    and self.any_keyword_at(self.pos)):
                return self.data[start:self.pos].strip(BLANKS)
            self.pos += 1
        return None

    def read_block(self):
        self.skip_blanks_and_comments()
        self.skip_blanks()
        if not self.keyword_at(self.pos, "begin"):
            return None
        self.pos += len("@begin")
        parts = {}
        for _ in range(3):
            self.skip_blanks()
            for name in ("context", "src", "tr"):
                if name not in parts and self.keyword_at(self.pos, name):
                    self.pos += 1 + len(name)
                    if name == "context":
                        self.skip_blanks()
                        parts[name] = self.read_context()
                        if parts[name] is None:
                            return None
                    else:
                        parts[name] = self.read_text()
                    break
            else:
                return None
        self.skip_blanks()
        if not self.keyword_at(self.pos, "end"):
            return None
        self.pos += len("@end")
        return parts["context"], parts["src"], parts["tr"]

    def entries(self):
        while True:
            while True:
                self.skip_blanks_and_comments()
                if not self.keyword_at(self.pos, "include"):
                    break
                end = self.data.find('"', self.data.find('"', self.pos) + 1)
                self.pos = len(self.data) if end < 0 else end + 1
            block = self.read_block()
            if block is not None:
                yield block
                continue
            next_begin = self.data.find("@begin", self.pos + 1)
            if next_begin < 0:
                return
            self.pos = next_begin


def read_translations(path):
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8-sig") as f:
        return {(c, s): t for c, s, t in TrParser(f.read()).entries()}


def write_entries(path, header, triples):
    lines = ["# " + line if line else "" for line in header]
    for context, source, translation in triples:
        lines.append("@begin")
        lines.append("@context " + context)
        lines.append("@src " + encode_text(source))
        lines.append("@tr " + encode_text(translation))
        lines.append("@end")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_translations(path, language_name, pairs, known):
    header = [
        "Brevinor interface texts in %s." % language_name,
        "One block per source text of the code, by its Qt translation context. The",
        "source texts are the keys: only the @tr parts are edited here. New texts and",
        "texts the code no longer has are added and removed by tools/translations.py update.",
        "",
    ]
    write_entries(path, header, [(c, s, known.get((c, s), "")) for c, s in pairs])


def xml_attr(value):
    return (value.replace("&", "&amp;").replace('"', "&quot;")
            .replace("<", "&lt;").replace(">", "&gt;"))


def write_list(path):
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- The interface languages offered by Brevinor. English is the program's",
        "     built-in text and needs no file. -->",
        "<locales>",
        '  <locale filetype="translations" displayname="English (United States)" language="en"'
        ' country="US" file="" description="Built-in texts" />',
    ]
    for language, country, display, file_name, _ in LANGUAGES:
        lines.append('  <locale filetype="translations" displayname="%s" language="%s" country="%s"'
                     ' file="%s" />' % (xml_attr(display), language, country, file_name))
    lines.append("</locales>")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def update():
    pairs = extract()
    os.makedirs(LANGUAGES_DIR, exist_ok=True)
    write_list(os.path.join(LANGUAGES_DIR, LIST_FILE))
    for _, _, _, file_name, language_name in LANGUAGES:
        path = os.path.join(LANGUAGES_DIR, file_name)
        known = read_translations(path)
        write_translations(path, language_name, pairs, known)
        current = set(pairs)
        untranslated = sum(1 for p in pairs if not known.get(p))
        dropped = sum(1 for p in known if p not in current)
        print("%s: %d texts, %d without translation, %d dropped" %
              (file_name, len(pairs), untranslated, dropped))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    ex = sub.add_parser("extract")
    ex.add_argument("--ts", help="write lupdate's catalogue here instead of listing the texts")
    enc = sub.add_parser("encode")
    enc.add_argument("file")
    sub.add_parser("update")
    args = parser.parse_args()
    if args.command == "extract":
        if args.ts:
            run_lupdate(os.path.abspath(args.ts))
        else:
            for context, source in extract():
                print("%s\t%s" % (context, encode_text(source)))
    elif args.command == "encode":
        triples = json.load(sys.stdin)
        write_entries(args.file, [], [tuple(t) for t in triples])
    else:
        update()


if __name__ == "__main__":
    main()
