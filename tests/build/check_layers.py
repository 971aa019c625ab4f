#!/usr/bin/env python3
"""Configures the project afresh in a temporary folder and checks its layers.

The link graph (cmake --graphviz): no cycle among our targets; the Qt-free libraries and the
tests named as Qt-free reach no Qt library at all; nothing below the window layer reaches it or Qt Widgets where it must not;
no fuzz target reaches Qt Widgets; only the program and the web tests (also as built under the
sanitizers) link the web engine.

The folders: each library's sources are exactly the files of one top-level folder of src/
(its subfolders included), and no library's folder holds another library's sources.

The includes (each target's sources from CMake's file API): every #include that names a header
of src/, from src/ or from a target's sources, stays along the link graph: the header's library
is the including file's own or one it links, so a lower folder never includes a higher
folder's header.

Usage: check_layers.py SOURCE_DIR"""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

source = Path(sys.argv[1]).resolve()
# Libraries that take nothing from Qt.
NO_QT = {"codepages", "bitmaps", "rtf", "gif", "zip"}
# Libraries that draw nothing: no Qt Widgets, no windows.
NO_WIDGETS = NO_QT | {"textfiles", "pages", "workspace"}
# Libraries below the window layer: never the windows.
BELOW_WINDOWS = NO_WIDGETS | {"richtext", "platform", "components", "webengine"}
# The web engine is large and starts a browser process: the windows reach it only through the
# browser interface, and only these link it.
WEB_ENGINE_USERS = {"webengine", "ledgrove", "test_web"}
# Tests of the libraries that draw nothing link no widgets either.
NO_WIDGET_TESTS = {"test_codepages", "test_rtf", "test_zip"}
# Tests of Qt-free libraries that take nothing from Qt either, their sanitized copies too.
NO_QT_TESTS = {"test_rtf", "test_rtf_sanitized", "test_zip", "test_zip_sanitized"}


def configure(build):
    query = Path(build, ".cmake", "api", "v1", "query")
    query.mkdir(parents=True)
    (query / "codemodel-v2").touch()
    subprocess.run(["cmake", "-S", str(source), "-B", build, "-G", "Ninja", f"--graphviz={build}/graph/deps.dot"],
                   check=True, stdout=subprocess.DEVNULL)
    dot = Path(build, "graph", "deps.dot").read_text()
    reply = Path(build, ".cmake", "api", "v1", "reply")
    index = json.loads(next(reply.glob("index-*.json")).read_text())
    model = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        target = json.loads((reply / entry["jsonFile"]).read_text())
        targets[target["name"]] = {
            "library": target["type"].endswith("_LIBRARY"),
            "sources": [source / s["path"] for s in target.get("sources", []) if not Path(s["path"]).is_absolute()],
        }
    return dot, targets


with tempfile.TemporaryDirectory() as build:
    dot, targets = configure(build)

names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', dot))
# Programs: an edge to one is a build order (add_dependencies), never a link.
programs = set(re.findall(r'"(node\d+)" \[ label = "[^"]+", shape = egg', dot))
edges = {}
for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', dot):
    # CMake draws a target that runs its own moc as depending on itself: no cycle.
    if a != b and b not in programs:
        edges.setdefault(names[a], set()).add(names[b])


def reach(start):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


faults = []
for target in sorted(set(names.values())):
    reached = reach(target)
    if target in reached:
        faults.append(f"{target} depends on itself")
    if target in NO_QT | NO_QT_TESTS:
        for qt in sorted(name for name in reached if name.startswith("Qt6::")):
            faults.append(f"{target} reaches {qt}")
    no_widgets = target in NO_WIDGETS | NO_WIDGET_TESTS or target.startswith(("replay_", "fuzz_"))
    if no_widgets and "Qt6::Widgets" in reached:
        faults.append(f"{target} reaches Qt6::Widgets")
    if target in BELOW_WINDOWS and "windows" in reached:
        faults.append(f"{target} reaches the window layer")
    if target not in WEB_ENGINE_USERS and not target.startswith("Qt6::") and "Qt6::WebEngineWidgets" in reached:
        faults.append(f"{target} links the web engine")
for name in NO_WIDGETS | WEB_ENGINE_USERS | NO_WIDGET_TESTS | NO_QT_TESTS | {"windows"}:
    if name not in names.values():
        faults.append(f"no target {name}")

# The library of each folder of src/ and of each unit: the one library that builds its units
# (the window tests' sanitized copies of a library build them again, as the test programs do).
src = source / "src"
folder_library, unit_library = {}, {}
for name, target in targets.items():
    if not target["library"] or name.startswith("sanitized_"):
        continue
    for path in target["sources"]:
        unit_library[path] = name
        if src in path.parents:
            folder = path.parent
            if folder_library.setdefault(folder, name) != name:
                faults.append(f"{folder.relative_to(source)} is built into {folder_library[folder]} and {name}")
# Each library's sources are exactly one top-level folder's of src/ (its subfolders included):
# a library spread over two folders, or one whose folder stands inside another's, is a fault.
library_tops, top_libraries = {}, {}
for name, target in targets.items():
    if not target["library"] or name.startswith("sanitized_"):
        continue
    for path in target["sources"]:
        if src not in path.parents:
            continue
        parts = path.relative_to(src).parts
        if len(parts) == 1:
            faults.append(f"{path.relative_to(source)} stands in src/ itself, in no library's folder")
            continue
        library_tops.setdefault(name, set()).add(parts[0])
        top_libraries.setdefault(parts[0], set()).add(name)
for name, tops in sorted(library_tops.items()):
    if len(tops) > 1:
        faults.append(f"{name} is built from several folders: " + ", ".join(f"src/{top}" for top in sorted(tops)))
for top, names in sorted(top_libraries.items()):
    if len(names) > 1:
        faults.append(f"src/{top} holds the units of several libraries: " + ", ".join(sorted(names)))
# What a target may include from: its own folders, the libraries it links, and those whose
# units it builds again itself (the sanitized test programs).
builds = {name: {unit_library[path] for path in target["sources"] if path in unit_library}
          for name, target in targets.items()}


def allowed(owner):
    libraries = {owner} | reach(owner) | builds.get(owner, set())
    for library in builds.get(owner, set()):
        libraries |= reach(library)
    return libraries


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def includes_of(path):
    """The files a file includes by a quoted name, resolved as the compiler does: beside the
    file first, then below src/ and tests/."""
    for name in INCLUDE.findall(path.read_text(errors="replace")):
        for root in (path.parent, src, source / "tests"):
            if (root / name).is_file():
                yield name, (root / name).resolve()
                break


def check_includes(owner, start, checked):
    """Checks the includes of `start` for the target `owner`, and those of every header it
    reaches: a header of src/ for its own library, any other (test and tool helpers) for `owner`."""
    todo = [(owner, start)]
    while todo:
        owner, path = todo.pop()
        for name, header in includes_of(path):
            if src in header.parents:
                library = folder_library.get(header.parent)
                where = path.relative_to(source)
                if library is None:
                    faults.append(f"{where} includes {name}, whose folder no library builds")
                    continue
                if library not in allowed(owner):
                    faults.append(f"{where} includes {name} of {library}, which {owner} does not link")
                next_owner = library
            else:
                next_owner = owner
            if (next_owner, header) not in checked:
                checked.add((next_owner, header))
                todo.append((next_owner, header))


checked = set()
for name, target in sorted(targets.items()):
    for path in target["sources"]:
        if not path.is_file() or path.suffix not in (".cpp", ".h"):
            continue
        # A library's unit is checked for its library, also where a test builds it again itself.
        owner = unit_library.get(path, name)
        if (owner, path) not in checked:
            checked.add((owner, path))
            check_includes(owner, path, checked)
# Headers that no unit includes yet are checked for their folder's library all the same.
for header in sorted(src.rglob("*.h")):
    library = folder_library.get(header.parent)
    if library is None:
        faults.append(f"{header.relative_to(source)} stands in a folder no library builds")
    elif (library, header.resolve()) not in checked:
        checked.add((library, header.resolve()))
        check_includes(library, header.resolve(), checked)

print("\n".join(dict.fromkeys(faults)) or "layers hold")
sys.exit(1 if faults else 0)
