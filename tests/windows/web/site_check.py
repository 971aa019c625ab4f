#!/usr/bin/env python3
"""Reads an exported site as a browser's parser would, with Python's html.parser.

  site_check.py links FOLDER PAGE...   every local href of the pages names a file of FOLDER;
                                       prints each that does not and exits with 1
  site_check.py text PAGE EXPECTED     the page, read as windows-1251 with its character
                                       references resolved, holds the UTF-8 text of EXPECTED
  site_check.py read PAGE              prints, as JSON, what the parser reads in the page: its
                                       start tags, the text of each element's data in order,
                                       the content of each named META and each img's src
"""
import html
import html.parser
import json
import os
import sys
import urllib.parse


class Hrefs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.hrefs = []

    def handle_starttag(self, tag, attrs):
        self.hrefs += [value for name, value in attrs if name == "href" and value is not None]


class Reading(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.texts, self.meta, self.images = [], [], {}, []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        values = dict(attrs)
        if tag == "meta" and "name" in values:
            self.meta[values["name"]] = values.get("content")
        if tag == "img":
            self.images.append(values.get("src"))

    def handle_data(self, data):
        self.texts.append(data)


def read(page):
    parser = Reading()
    parser.feed(read_page(page))
    parser.close()
    print(json.dumps({"tags": parser.tags, "texts": parser.texts, "meta": parser.meta, "images": parser.images}))
    return 0


def read_page(path):
    with open(path, encoding="cp1251", errors="replace") as page:
        return page.read()


def links(folder, pages):
    broken = []
    for page in pages:
        parser = Hrefs()
        parser.feed(read_page(os.path.join(folder, page)))
        for href in parser.hrefs:
            url = urllib.parse.urlsplit(href)
            if url.scheme or url.netloc or not url.path:
                continue
            if not os.path.isfile(os.path.join(folder, urllib.parse.unquote(url.path))):
                broken.append(f"{page}: {href}")
    print("\n".join(broken))
    return 1 if broken else 0


def text(page, expected):
    with open(expected, encoding="utf-8") as wanted:
        return 0 if wanted.read() in html.unescape(read_page(page)) else 1


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    commands = {"links": lambda: links(args[0], args[1:]), "text": lambda: text(*args), "read": lambda: read(*args)}
    sys.exit(commands[command]())
