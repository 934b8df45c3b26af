#!/usr/bin/env python3
"""Generate i18n/locale_rows.inc, the 204 rows of the built-in locale table.

Usage:
    tools/gen_locale_table.py FIRST.md SECOND.md [-o i18n/locale_rows.inc] [--check]

FIRST.md carries the table order (one line of 204 hexadecimal ids) and the
rows "| row | id | locale name | display name |". SECOND.md carries the other
rows, both as "| position | locale name | id | display name |" table lines
and as "row at position N: `localeName` ..., `id` ..., `displayName` ..."
lines. Every row is placed by its position, checked against the order line,
and rows given twice must agree.

--check compares the generated text with the existing output file instead of
writing it, and fails when they differ.
"""

import argparse
import re
import sys
from pathlib import Path

TABLE_SIZE = 204

# Rows whose script variant is not encoded in the id's high bits.
SUB_LANGUAGE_OVERRIDES = {"zh-Hans": 2, "zh-Hant": 1}

ORDER_RE = re.compile(r"^(0x[0-9A-Fa-f]{4}(?:,\s*0x[0-9A-Fa-f]{4})+)\s*$")
ROW_BY_LABEL_RE = re.compile(
    r'^\|\s*(\d+)\s*\|\s*(0x[0-9A-Fa-f]+)\s*\|\s*"([^"]+)"\s*\|\s*"([^"]+)"\s*\|\s*$')
ROW_BY_POSITION_RE = re.compile(
    r'^\|\s*(\d+)\s*\|\s*"([^"]+)"\s*\|\s*(0x[0-9A-Fa-f]+)\s*\|\s*"([^"]+)"\s*\|\s*$')
ROW_LINE_RE = re.compile(
    r'row at position (\d+): `localeName` "([^"]+)", `id` (0x[0-9A-Fa-f]+), '
    r'`displayName` "([^"]+)"(.*)$')
LANGUAGE_NAME_RE = re.compile(r'`languageName` is "([^"]+)"')
COUNTRY_NAME_RE = re.compile(r'`countryName` "([^"]+)"')


def fail(message):
    sys.exit("gen_locale_table: " + message)


def read_order(lines):
    orders = [m.group(1) for m in map(ORDER_RE.match, lines) if m]
    if len(orders) != 1:
        fail("expected exactly one order line, found %d" % len(orders))
    ids = [int(x, 16) for x in re.split(r",\s*", orders[0])]
    if len(ids) != TABLE_SIZE or len(set(ids)) != TABLE_SIZE:
        fail("the order line must hold %d distinct ids" % TABLE_SIZE)
    return ids


def split_display(display):
    head, sep, tail = display.partition(" (")
    if not sep or not tail.endswith(")"):
        fail("display name without a country: %r" % display)
    return head, tail[:-1]


def make_row(locale_name, lcid, display, language_name=None, country_name=None):
    language_code, sep, country_code = locale_name.partition("-")
    if not sep:
        fail("locale name without a country code: %r" % locale_name)
    derived_language, derived_country = split_display(display)
    return {
        "id": lcid,
        "primary": lcid & 0x3FF,
        "sub": SUB_LANGUAGE_OVERRIDES.get(locale_name, lcid >> 10),
        "displayName": display,
        "languageName": language_name or derived_language,
        "countryName": country_name or derived_country,
        "localeName": locale_name,
        "languageCode": language_code,
        "countryCode": country_code,
    }


def merge(rows, key, row, what):
    known = rows.get(key)
    if known is not None and known != row:
        fail("%s %s is given twice with different contents:\n  %r\n  %r" % (what, key, known, row))
    rows[key] = row


def collect(first_lines, second_lines):
    order = read_order(first_lines)
    by_position = {}
    for line in second_lines:
        m = ROW_BY_POSITION_RE.match(line)
        if m:
            merge(by_position, int(m.group(1)), make_row(m.group(2), int(m.group(3), 16), m.group(4)), "position")
            continue
        m = ROW_LINE_RE.search(line)
        if m:
            rest = m.group(5)
            language = LANGUAGE_NAME_RE.search(rest)
            country = COUNTRY_NAME_RE.search(rest)
            row = make_row(m.group(2), int(m.group(3), 16), m.group(4),
                           language.group(1) if language else None,
                           country.group(1) if country else None)
            merge(by_position, int(m.group(1)), row, "position")

    # The first file labels its rows in definition order, not table order;
    # they are placed through the order line and must match what the second
    # file says about the same id.
    by_id = {row["id"]: row for row in by_position.values()}
    for line in first_lines:
        m = ROW_BY_LABEL_RE.match(line)
        if not m:
            continue
        lcid = int(m.group(2), 16)
        row = make_row(m.group(3), lcid, m.group(4))
        if lcid in by_id:
            # The display-name rule has one known exception, stated in the
            # row lines; keep the explicitly given names.
            row["languageName"] = by_id[lcid]["languageName"]
            row["countryName"] = by_id[lcid]["countryName"]
        merge(by_id, lcid, row, "id")
        merge(by_position, order.index(lcid) + 1, row, "position")

    missing = [p for p in range(1, TABLE_SIZE + 1) if p not in by_position]
    if missing or len(by_position) != TABLE_SIZE:
        fail("positions without a row: %s" % missing)
    table = [by_position[p] for p in range(1, TABLE_SIZE + 1)]
    for position, (row, lcid) in enumerate(zip(table, order), start=1):
        if row["id"] != lcid:
            fail("position %d holds 0x%04X, the order line says 0x%04X" % (position, row["id"], lcid))
    return table


def c_string(text):
    if not text.isascii() or '"' in text or "\\" in text:
        fail("unexpected character in %r" % text)
    return '"%s"' % text


def render(table):
    out = ["// Generated by tools/gen_locale_table.py; do not edit.",
           "// One row per line, in table order: id, primary language, sub-language,",
           "// display name, language name, country name, locale name, language code,",
           "// country code."]
    for position, row in enumerate(table, start=1):
        fields = ["0x%04X" % row["id"], "0x%03X" % row["primary"], "%d" % row["sub"]]
        fields += [c_string(row[k]) for k in ("displayName", "languageName", "countryName",
                                               "localeName", "languageCode", "countryCode")]
        out.append("/* %3d */ {%s}," % (position, ", ".join(fields)))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("-o", "--output",
                        default=str(Path(__file__).resolve().parent.parent / "i18n" / "locale_rows.inc"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    first = Path(args.first).read_text(encoding="utf-8").splitlines()
    second = Path(args.second).read_text(encoding="utf-8").splitlines()
    text = render(collect(first, second))
    output = Path(args.output)
    if args.check:
        if not output.exists() or output.read_text(encoding="utf-8") != text:
            fail("%s is out of date" % output)
        return
    output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
