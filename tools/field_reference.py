#!/usr/bin/env python3
"""Writes the documentation's field reference from `talvik schema --describe`.

Each line the command prints is a data item, its meaning and, in brackets at
the end, the grouping methods that use it; the page is a table of them, in the
command's order, so that the reference says what the plug-in says.
"""
import argparse
import re
import subprocess
import sys

HEADER = """# Field reference

Every data item of the grouper: what it means and the grouping methods that
use it, in a request or in a response. This page is made by the build from
`talvik schema --describe` (the demonstration tables' schema); `talvik
schema` gives each method's fields with their types and data-entry
attributes.

| Item | Meaning | Methods |
| --- | --- | --- |
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--talvik", required=True, help="the talvik command")
    parser.add_argument("-o", "--output", required=True, help="the page to write")
    args = parser.parse_args()
    described = subprocess.run([args.talvik, "schema", "--describe"], check=True,
                               capture_output=True, text=True).stdout
    rows = []
    for line in described.splitlines():
        if not line.strip():
            continue
        match = re.fullmatch(r"(\S+)\s+(.*?)\s*\(([A-Z, ]+)\)", line)
        if not match:
            sys.exit(f"field_reference: a line of talvik schema --describe not understood: {line}")
        item, meaning, methods = match.groups()
        meaning = meaning.replace("|", "\\|")
        rows.append(f"| `{item}` | {meaning} | {methods} |")
    if not rows:
        sys.exit("field_reference: talvik schema --describe listed no data item")
    with open(args.output, "w", encoding="utf-8") as page:
        page.write(HEADER + "\n".join(rows) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
