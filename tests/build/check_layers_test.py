#!/usr/bin/env python3
"""Feeds check_layers.py copies of the project, each with one breach it must report (links
that drift from docs/LAYOUT.md's table of libraries either way, a library reaching Qt below
its layer, includes against the links, quoted and in angle brackets, units outside their
library's folder, libraries without a row and rows without a library), and checks what it
reports; and the project as it stands and a copy with a library of headers alone, which must
pass.

Usage: check_layers_test.py SOURCE_DIR"""
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

source = Path(sys.argv[1]).resolve()
checker = Path(__file__).resolve().with_name("check_layers.py")
LAYOUT = "docs/LAYOUT.md"


def check(tree):
    run = subprocess.run([sys.executable, str(checker), str(tree)], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def copy_of_project(into):
    tree = Path(into, "project")
    # The build folders and the repository are no part of what is checked.
    shutil.copytree(source, tree, ignore=lambda folder, names: [
        name for name in names if Path(folder) == source and (name.startswith("build") or name == ".git")])
    return tree


def replace_once(path, old, new):
    text = path.read_text()
    if text.count(old) != 1:
        sys.exit(f"{path} no longer holds {old!r} once; the test must breach the layers another way")
    path.write_text(text.replace(old, new))


def make_units(tree, *units):
    for unit in units:
        (tree / unit).parent.mkdir(parents=True, exist_ok=True)
        (tree / unit).write_text(f"int {Path(unit).stem}() {{ return 0; }}\n")


def add_library(tree, name, *units):
    """A library of the given units, each a file made afresh below the copy."""
    make_units(tree, *units)
    with open(tree / "CMakeLists.txt", "a") as cmake:
        cmake.write(f"add_library({name} STATIC " + " ".join(f"${{CMAKE_SOURCE_DIR}}/{unit}" for unit in units) + ")\n")


def row_of(tree, folder):
    lines = [line for line in (tree / LAYOUT).read_text().splitlines() if line.startswith(f"| `{folder}` |")]
    if len(lines) != 1:
        sys.exit(f"{LAYOUT} no longer has one row for {folder}; the test must breach the layers another way")
    return lines[0]


def set_row_links(tree, folder, links):
    row = row_of(tree, folder)
    replace_once(tree / LAYOUT, row + "\n", row[:row.rstrip(" |").rindex("|")] + f"| {links} |\n")


def add_row(tree, folder, layer, links):
    """A row of the table before the first one's."""
    first = row_of(tree, "src/codepages/")
    replace_once(tree / LAYOUT, first + "\n", f"| `{folder}` | added | {layer} | {links} |\n{first}\n")


def headers_only(tree, header, links="", row_links="nothing"):
    """A library of one header in src/constants/, linked and included by the code pages."""
    (tree / "src/constants").mkdir()
    (tree / "src/constants/Limits.h").write_text(header)
    replace_once(tree / "CMakeLists.txt", "ledgrove_library(codepages)\n",
                 f"ledgrove_library(constants{links})\nledgrove_library(codepages LINK constants)\n")
    add_row(tree, "src/constants/", "Qt-free", row_links)
    set_row_links(tree, "src/codepages/", "`constants`")
    replace_once(tree / "src/codepages/CodePages.cpp", '#include "codepages/CodePages.h"\n',
                 '#include "codepages/CodePages.h"\n#include "constants/Limits.h"\n')


LIMITS = "#pragma once\nconstexpr int kLimit = 3;\n"
NOT_LISTED = f", which its row in {LAYOUT} does not list"

# What each copy gets, and the lines the checker must report for it (none: it must pass).
cases = [
    ("the project as it stands", None, []),
    ("a library of headers alone, linked and included", lambda tree: headers_only(tree, LIMITS), []),
    ("zip linking Qt Core", lambda tree: replace_once(
        tree / "CMakeLists.txt", "ledgrove_library(zip LINK codepages bitmaps)",
        "ledgrove_library(zip LINK codepages bitmaps Qt6::Core)"),
     ["zip reaches Qt6::Core", "zip links Qt6::Core" + NOT_LISTED]),
    ("a unit of zip including a header of textfiles", lambda tree: replace_once(
        tree / "src/zip/ZipCrypt.cpp", '#include "zip/ZipCrypt.h"\n', '#include "zip/ZipCrypt.h"\n#include "textfiles/Files.h"\n'),
     ["src/zip/ZipCrypt.cpp includes textfiles/Files.h of textfiles, which zip does not link"]),
    ("a unit of textfiles including a header of pages in angle brackets", lambda tree: replace_once(
        tree / "src/textfiles/Files.cpp", '#include "textfiles/Files.h"\n', '#include "textfiles/Files.h"\n#include <pages/PageHeader.h>\n'),
     ["src/textfiles/Files.cpp includes pages/PageHeader.h of pages, which textfiles does not link"]),
    ("a library whose folder stands inside zip's", lambda tree: add_library(tree, "inner", "src/zip/inner/Inner.cpp"),
     ["inner builds src/zip/inner/Inner.cpp, outside src/inner/", f"inner has no row in {LAYOUT}'s table of libraries"]),
    ("a library built from two folders", lambda tree: add_library(tree, "spread", "src/spreadone/One.cpp", "src/spreadtwo/Two.cpp"),
     ["spread builds src/spreadone/One.cpp, outside src/spread/", "spread builds src/spreadtwo/Two.cpp, outside src/spread/"]),
    ("a library built entirely outside src/", lambda tree: add_library(tree, "extra", "extra/Extra.cpp"),
     ["extra builds extra/Extra.cpp, outside src/extra/", f"extra has no row in {LAYOUT}'s table of libraries"]),
    ("a unit of zip outside src/", lambda tree: (
        make_units(tree, "extra/Extra.cpp"),
        replace_once(tree / "CMakeLists.txt", "ledgrove_library(zip LINK codepages bitmaps)\n",
                     "ledgrove_library(zip LINK codepages bitmaps)\ntarget_sources(zip PRIVATE ${CMAKE_SOURCE_DIR}/extra/Extra.cpp)\n")),
     ["zip builds extra/Extra.cpp, outside src/zip/"]),
    ("codepages linking gif and including its header", lambda tree: (
        replace_once(tree / "CMakeLists.txt", "ledgrove_library(codepages)\n", "ledgrove_library(codepages LINK gif)\n"),
        replace_once(tree / "src/codepages/CodePages.cpp", '#include "codepages/CodePages.h"\n',
                     '#include "codepages/CodePages.h"\n#include "gif/GifFile.h"\n')),
     ["codepages links gif" + NOT_LISTED]),
    ("gif linking rtf", lambda tree: replace_once(
        tree / "CMakeLists.txt", "ledgrove_library(gif LINK bitmaps)", "ledgrove_library(gif LINK bitmaps rtf)"),
     ["gif links rtf" + NOT_LISTED]),
    ("gif's row listing a library it does not link", lambda tree: set_row_links(tree, "src/gif/", "`bitmaps`, `codepages`"),
     [f"gif's row in {LAYOUT} lists codepages, which it does not link"]),
    ("a row naming a library that is not built", lambda tree: add_row(tree, "src/spare/", "Qt-free", "nothing"),
     [f"{LAYOUT}'s table names src/spare/, but no library spare is built"]),
    ("a row naming a link the table's words do not name", lambda tree: set_row_links(
        tree, "src/richtext/", "`rtf`, `bitmaps`, libjpeg, Qt Gui, Widgets"),
     [f"{LAYOUT}: the row of src/richtext/ links 'Widgets', which names no library"]),
    ("a header of a library of headers alone including a library it does not link", lambda tree: headers_only(
        tree, '#pragma once\n#include "textfiles/Files.h"\n'),
     ["src/constants/Limits.h includes textfiles/Files.h of textfiles, which constants does not link"]),
    ("a Qt-free library of headers alone linking Qt Core, as its row says", lambda tree: headers_only(
        tree, LIMITS, links=" LINK Qt6::Core", row_links="Qt Core"),
     ["constants reaches Qt6::Core"]),
]


def run(case):
    what, breach, expected = case
    if breach is None:
        code, out = check(source)
    else:
        with tempfile.TemporaryDirectory() as folder:
            tree = copy_of_project(folder)
            breach(tree)
            code, out = check(tree)
    if not expected:
        return None if code == 0 else f"{what}: fails\nthe checker said:\n{out}"
    missing = [line for line in expected if line not in out.splitlines()]
    if code == 0 or missing:
        return f"{what}: not reported: " + "; ".join(missing or ["(it passed)"]) + f"\nthe checker said:\n{out}"
    return None


with ThreadPoolExecutor(max_workers=4) as pool:
    failures = [failure for failure in pool.map(run, cases) if failure]
print("\n".join(failures) or "every breach is reported, and what holds passes")
sys.exit(1 if failures else 0)
