#!/usr/bin/env python3
"""Feeds check_layers.py copies of the project, each with one breach it must report: the ZIP
library linking Qt Core, a unit of the ZIP library including a header of the text-file library
above it, a library whose folder stands inside the ZIP library's folder, and a library built
from two folders; and the project as it stands, which must pass.

Usage: check_layers_test.py SOURCE_DIR"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

source = Path(sys.argv[1]).resolve()
checker = Path(__file__).resolve().with_name("check_layers.py")


def check(tree):
    run = subprocess.run([sys.executable, str(checker), str(tree)], capture_output=True, text=True)
    return run.returncode, run.stdout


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


def add_library(tree, name, *units):
    """A library of the given units, each a file made afresh below the copy's src/."""
    for unit in units:
        (tree / "src" / unit).parent.mkdir(parents=True, exist_ok=True)
        (tree / "src" / unit).write_text(f"int {Path(unit).stem}() {{ return 0; }}\n")
    with open(tree / "CMakeLists.txt", "a") as cmake:
        cmake.write(f"add_library({name} STATIC " + " ".join(f"${{CMAKE_SOURCE_DIR}}/src/{unit}" for unit in units) + ")\n")


breaches = {
    "zip reaches Qt6::Core": lambda tree: replace_once(
        tree / "CMakeLists.txt", "ledgrove_library(zip LINK codepages bitmaps)",
        "ledgrove_library(zip LINK codepages bitmaps Qt6::Core)"),
    "src/zip/ZipCrypt.cpp includes textfiles/Files.h of textfiles, which zip does not link": lambda tree:
        replace_once(tree / "src/zip/ZipCrypt.cpp", '#include "zip/ZipCrypt.h"\n',
                     '#include "zip/ZipCrypt.h"\n#include "textfiles/Files.h"\n'),
    "src/zip holds the units of several libraries: inner, zip": lambda tree:
        add_library(tree, "inner", "zip/inner/Inner.cpp"),
    "spread is built from several folders: src/spreadone, src/spreadtwo": lambda tree:
        add_library(tree, "spread", "spreadone/One.cpp", "spreadtwo/Two.cpp"),
}

failures = []
code, out = check(source)
if code != 0:
    failures.append(f"the project as it stands fails:\n{out}")
for fault, breach in breaches.items():
    with tempfile.TemporaryDirectory() as folder:
        tree = copy_of_project(folder)
        breach(tree)
        code, out = check(tree)
    if code == 0 or fault not in out.splitlines():
        failures.append(f"not reported: {fault}\nthe checker said:\n{out}")
print("\n".join(failures) or "every breach is reported")
sys.exit(1 if failures else 0)
