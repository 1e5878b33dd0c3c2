#!/usr/bin/env python3
"""Turns a documentation page (Markdown) into a manual page (man(7) markup).

The file-format pages of section 5 are made this way from the pages the
documentation site shows, so that the two never say different things. It reads
the Markdown those pages use: headings, paragraphs, lists, code blocks,
tables, and inline code, emphasis and links. The page's first heading names
it; a table becomes a list of its rows, each under its first cell.
"""
import argparse
import re
import sys


def escape(text):
    """Text for man(7): backslashes and minus signs escaped."""
    return text.replace("\\", "\\e").replace("-", "\\-")


def inline(text):
    """Inline Markdown to man(7) fonts; links keep their text."""
    out = []
    pos = 0
    for match in re.finditer(r"`([^`]+)`|\*\*([^*]+)\*\*|\*([^*]+)\*|\[([^\]]+)\]\(([^)]+)\)", text):
        out.append(escape(text[pos:match.start()]))
        code, strong, emphasis, link_text, target = match.groups()
        if code is not None:
            out.append("\\fB" + escape(code) + "\\fR")
        elif strong is not None:
            out.append("\\fB" + escape(strong) + "\\fR")
        elif emphasis is not None:
            out.append("\\fI" + escape(emphasis) + "\\fR")
        elif target.startswith(("http://", "https://")):
            out.append(inline(link_text) + " <" + escape(target) + ">")
        else:
            out.append(inline(link_text))
        pos = match.end()
    out.append(escape(text[pos:]))
    return "".join(out)


def text_lines(text):
    """Lines of running text, none starting with a control character."""
    lines = []
    for line in inline(text).split("\n"):
        line = line.strip()
        if line.startswith((".", "'")):
            line = "\\&" + line
        lines.append(line)
    return lines


def table_cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def convert(markdown, name, section, version, html):
    lines = markdown.split("\n")
    out = []
    title = None
    i = 0

    def paragraph_end(j):
        return (j >= len(lines) or not lines[j].strip() or lines[j].startswith(("#", "```", "|"))
                or re.match(r"\s*([-*]|\d+\.) ", lines[j]))

    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
        elif line.startswith("# ") and title is None:
            title = stripped[2:]
            out += [f'.TH {escape(name.upper())} {section} "" "Talvik {version}" "Talvik manual"',
                    ".SH NAME", f"{escape(name)} \\- " + " ".join(text_lines(title)),
                    ".SH DESCRIPTION"]
            i += 1
        elif line.startswith("#"):
            level = len(line) - len(line.lstrip("#"))
            heading = " ".join(text_lines(line.lstrip("#").strip()))
            if out and out[-1] == ".SH DESCRIPTION":
                out.pop()  # the page begins with a section of its own
            out.append(f".SH {heading.upper()}" if level <= 2 else f".SS {heading}")
            i += 1
        elif stripped.startswith("```"):
            block = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                block.append(lines[i])
                i += 1
            i += 1
            out += [".PP", ".RS 4", ".nf"] + ["\\&" + escape(b) for b in block] + [".fi", ".RE"]
        elif line.startswith("    "):
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i][4:])
                i += 1
            while block and not block[-1].strip():
                block.pop()
            out += [".PP", ".RS 4", ".nf"] + ["\\&" + escape(b) for b in block] + [".fi", ".RE"]
        elif stripped.startswith("|"):
            header = table_cells(line)
            i += 2  # the header and the line under it
            while i < len(lines) and lines[i].strip().startswith("|"):
                cells = table_cells(lines[i])
                out += [".TP", "\\fB" + " ".join(text_lines(cells[0])) + "\\fR"]
                if len(header) == 2:
                    out += text_lines(cells[1])
                else:
                    parts = [f"{h}: {c}" for h, c in zip(header[1:], cells[1:]) if c]
                    out += text_lines("; ".join(parts))
                i += 1
        elif re.match(r"([-*]|\d+\.) ", stripped):
            marker = re.match(r"([-*]|\d+\.) ", stripped).group(1)
            item = [stripped[len(marker) + 1:]]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip() \
                    and not re.match(r"\s*([-*]|\d+\.) ", lines[i]):
                item.append(lines[i].strip())
                i += 1
            tag = "\\(bu" if marker in "-*" else marker
            out += [f".IP {tag} 4"] + text_lines("\n".join(item))
        else:
            block = [stripped]
            i += 1
            while not paragraph_end(i):
                block.append(lines[i].strip())
                i += 1
            out += [".PP"] + text_lines("\n".join(block))
    if title is None:
        raise SystemExit("markdown_man: the page has no title (a first line '# ...')")
    out += [".SH SEE ALSO", "\\fBtalvik\\fR(1)", ".PP",
            f"The documentation in {escape(html)}/index.html."]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page", help="the Markdown page")
    parser.add_argument("--name", required=True, help="the manual page's name")
    parser.add_argument("--section", required=True, help="its section")
    parser.add_argument("--version", required=True, help="Talvik's version")
    parser.add_argument("--html", required=True, help="where the documentation is installed")
    parser.add_argument("-o", "--output", required=True, help="the page to write")
    args = parser.parse_args()
    with open(args.page, encoding="utf-8") as source:
        page = convert(source.read(), args.name, args.section, args.version, args.html)
    with open(args.output, "w", encoding="utf-8") as out:
        out.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
