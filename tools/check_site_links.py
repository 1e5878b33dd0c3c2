#!/usr/bin/env python3
"""Checks every link of a built documentation site: each page, style sheet,
script and picture a page names is in the site, and each #anchor is an id of
the page it names. Links to other sites are left alone (the site is read
offline), and so is 404.html, whose links are for a web server's root. Prints each broken link and a closing count; exit status 1 when any.
"""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit


class PageLinks(HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and "name" in attrs:
            self.ids.add(attrs["name"])
        for name in ("href", "src"):
            if attrs.get(name) and tag in ("a", "link", "script", "img"):
                self.links.append(attrs[name])


def main():
    site = os.path.abspath(sys.argv[1])
    pages = {}
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".html") and name != "404.html":
                path = os.path.join(folder, name)
                parser = PageLinks()
                with open(path, encoding="utf-8") as page:
                    parser.feed(page.read())
                pages[path] = parser
    checked = broken = 0
    for path, parser in sorted(pages.items()):
        for link in parser.links:
            parts = urlsplit(link)
            if parts.scheme or parts.netloc:
                continue
            checked += 1
            target = path if not parts.path else os.path.normpath(
                os.path.join(os.path.dirname(path), unquote(parts.path)))
            if os.path.isdir(target):
                target = os.path.join(target, "index.html")
            problem = None
            if not target.startswith(site + os.sep) or not os.path.isfile(target):
                problem = "no such file in the site"
            elif parts.fragment and target in pages and parts.fragment not in pages[target].ids:
                problem = "no such anchor"
            if problem:
                broken += 1
                print(f"{os.path.relpath(path, site)}: {link}: {problem}")
    if not pages:
        print(f"check_site_links: no page in {site}")
        return 1
    print(f"{checked - broken} passed, {broken} failed")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
