#!/usr/bin/env python3
"""Builds the documentation site with mkdocs, offline, from docs/.

The pages are staged first, with what the build adds: the field reference,
made from `talvik schema --describe` (tools/field_reference.py), and
CONTRIBUTING.md as contributing.md. A link of a page is written for the
source tree (GitHub shows it there); in the site it points to the page it
names, and a link to a file that is no page (a source file) keeps its text
only. Then mkdocs builds the site in strict mode: a warning, such as a link to
a page that does not exist, fails the build.
"""
import argparse
import os
import posixpath
import re
import shutil
import subprocess
import sys

import yaml

LINK = re.compile(r"(?<!!)\[([^\]]*)\]\(([^)\s]+)\)")
# Pages from outside docs/ and where they go in the site.
EXTRA_PAGES = {"CONTRIBUTING.md": "contributing.md"}


def site_link(text, target, page_source, page_site):
    """The link as the site needs it, or its text alone."""
    if re.match(r"[a-z]+:", target) or target.startswith("#"):
        return f"[{text}]({target})"
    path, _, anchor = target.partition("#")
    named = posixpath.normpath(posixpath.join(posixpath.dirname(page_source), path))
    if named.startswith("docs/"):
        site_target = named[len("docs/"):]
    elif named in EXTRA_PAGES:
        site_target = EXTRA_PAGES[named]
    else:
        return text
    relative = posixpath.relpath(site_target, posixpath.dirname(page_site) or ".")
    return f"[{text}]({relative}{'#' + anchor if anchor else ''})"


def stage_page(source_root, source, site_root, site):
    with open(os.path.join(source_root, source), encoding="utf-8") as page:
        text = page.read()
    # Fenced code blocks keep their text as it is.
    parts = re.split(r"(```.*?```)", text, flags=re.S)
    for i in range(0, len(parts), 2):
        parts[i] = LINK.sub(lambda m: site_link(m.group(1), m.group(2), source, site), parts[i])
    out = os.path.join(site_root, site)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as page:
        page.write("".join(parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--talvik", required=True, help="the talvik command")
    parser.add_argument("--out", required=True, help="the folder to build in")
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    out = os.path.abspath(args.out)
    pages = os.path.join(out, "pages")
    html = os.path.join(out, "html")
    shutil.rmtree(pages, ignore_errors=True)
    for folder, _, files in os.walk(os.path.join(source, "docs")):
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), source)
            site = os.path.relpath(relative, "docs")
            if name.endswith(".md"):
                stage_page(source, relative, pages, site)
            else:
                os.makedirs(os.path.dirname(os.path.join(pages, site)), exist_ok=True)
                shutil.copyfile(os.path.join(source, relative), os.path.join(pages, site))
    for relative, site in EXTRA_PAGES.items():
        stage_page(source, relative, pages, site)
    os.makedirs(os.path.join(pages, "reference"), exist_ok=True)
    subprocess.run([sys.executable, os.path.join(source, "tools", "field_reference.py"),
                    "--talvik", args.talvik, "-o", os.path.join(pages, "reference", "fields.md")],
                   check=True)

    with open(os.path.join(source, "mkdocs.yml"), encoding="utf-8") as config_file:
        config = yaml.safe_load(config_file)
    config["docs_dir"] = pages
    config["site_dir"] = html
    staged_config = os.path.join(out, "mkdocs.yml")
    with open(staged_config, "w", encoding="utf-8") as config_file:
        yaml.safe_dump(config, config_file, sort_keys=False)
    mkdocs = shutil.which("mkdocs") or "mkdocs"
    return subprocess.run([mkdocs, "build", "--strict", "--quiet", "--clean",
                           "--config-file", staged_config]).returncode


if __name__ == "__main__":
    sys.exit(main())
