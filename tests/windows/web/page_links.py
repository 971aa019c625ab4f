"""Prints the addresses of the links of an HTML file (the href of every a and area element that
has one), joined to a base address, one a line, in document order.

  python3 page_links.py FILE BASE
"""
import html.parser
import sys
import urllib.parse


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.found = []

    def handle_starttag(self, tag, attrs):
        href = dict(attrs).get("href")
        if tag in ("a", "area") and href is not None:
            self.found.append(urllib.parse.urljoin(sys.argv[2], href.strip()))


parser = Links()
with open(sys.argv[1], encoding="utf-8") as f:
    parser.feed(f.read())
for link in parser.found:
    print(link)
