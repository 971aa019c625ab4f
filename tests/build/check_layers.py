#!/usr/bin/env python3
"""Configures the project afresh in a temporary folder and checks its layers.

The table of libraries in docs/LAYOUT.md: each row names a library by its folder (`src/NAME/`)
or the program by its file, its layer and what it links. Every library the project defines
outside tests/, bench/ and fuzz/ has a row, every row's target is built, and each links
exactly what its row lists, so that the table and the build cannot drift apart.

The link graph (cmake --graphviz): no cycle among our targets; the libraries of the Qt-free
layer and the tests named as Qt-free reach no Qt library at all; the libraries of the layers
that draw nothing, the tests named as drawing nothing and the fuzz and replay programs reach
no Qt Widgets; no library below the window layer reaches it; only the program and the web
tests link the web engine.

The folders: every unit of a library stands in its folder, src/NAME/ (its subfolders
included); a library of headers alone builds none.

The includes (each target's sources from CMake's file API): every #include, quoted or in angle
brackets, that names a header of src/, from src/ or from a target's sources, stays along the
link graph: the header's library is the including file's own or one it links, so a lower
folder never includes a higher folder's header.

Usage: check_layers.py SOURCE_DIR"""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

source = Path(sys.argv[1]).resolve()
src = source / "src"
LAYOUT = "docs/LAYOUT.md"
TABLE_HEAD = "| folder and library | what it does | layer | links |"
# The layer column's words.
QT_FREE, DRAWS_NOTHING, WIDGETS, WINDOW_LAYER, PROGRAM = LAYERS = (
    "Qt-free", "Qt core, draws nothing", "widgets", "the window layer", "the program")
# Outside libraries the links column names, by their CMake names; Qt's are "Qt NAME".
OUTSIDE_LIBRARIES = {"libjpeg": "jpeg"}
# The folders whose targets are the tests', the benchmarks' and the fuzzers': their libraries
# are no part of the program.
TEST_FOLDERS = {"tests", "bench", "fuzz"}
# The web engine is large and starts a browser process: the windows reach it only through the
# browser interface, and only these link it.
WEB_ENGINE_USERS = {"webengine", "ledgrove", "test_web"}
# Tests of the libraries that draw nothing link no widgets either.
NO_WIDGET_TESTS = {"test_codepages", "test_rtf", "test_zip"}
# Tests of Qt-free libraries that take nothing from Qt either, their sanitized copies too.
NO_QT_TESTS = {"test_rtf", "test_rtf_sanitized", "test_zip", "test_zip_sanitized"}

faults = []


def read_table():
    """The rows of LAYOUT.md's table of libraries: (library or None, program file or None,
    layer, links), the links by their CMake names."""
    lines = (source / LAYOUT).read_text().splitlines()
    if TABLE_HEAD not in lines:
        faults.append(f"{LAYOUT} has no table of libraries ({TABLE_HEAD})")
        return []
    rows = []
    for line in lines[lines.index(TABLE_HEAD) + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        first = re.match(r"`(src/[^`]+)`", cells[0])
        folder = re.fullmatch(r"src/([^/]+)/", first.group(1)) if first else None
        if len(cells) != 4 or not first or not (folder or "." in first.group(1)):
            faults.append(f"{LAYOUT}: a row of the table names neither a folder of src/ nor a file: {line}")
            continue
        library, program = (folder.group(1), None) if folder else (None, first.group(1))
        if cells[2] not in LAYERS:
            faults.append(f"{LAYOUT}: the row of {first.group(1)} names no layer: {cells[2]}")
        links = set()
        for word in [] if cells[3] == "nothing" else [word.strip() for word in cells[3].split(",")]:
            name = re.fullmatch(r"`([^`]+)`", word)
            if name:
                links.add(name.group(1))
            elif word.startswith("Qt ") and " " not in word[3:]:
                links.add("Qt6::" + word[3:])
            elif word in OUTSIDE_LIBRARIES:
                links.add(OUTSIDE_LIBRARIES[word])
            else:
                faults.append(f"{LAYOUT}: the row of {first.group(1)} links {word!r}, which names no library")
        rows.append((library, program, cells[2], links))
    return rows


# Run at the end of the top CMakeLists.txt: every target each folder of the project defines,
# with its type. CMake's file API leaves out libraries of headers alone (INTERFACE).
TARGET_LIST = """include_guard(GLOBAL)
function(layers_list_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    file(APPEND "@OUT@" "${dir}\\t${target}\\t${type}\\n")
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    layers_list_targets(${folder})
  endforeach()
endfunction()
cmake_language(DEFER CALL layers_list_targets "${CMAKE_SOURCE_DIR}")
"""


def configure(build):
    """The link graph, the sources of each target that has any, and the libraries of the
    program (those defined outside the test folders), headers-only ones included."""
    query = Path(build, ".cmake", "api", "v1", "query")
    query.mkdir(parents=True)
    (query / "codemodel-v2").touch()
    listing = Path(build, "targets.tsv")
    Path(build, "list-targets.cmake").write_text(TARGET_LIST.replace("@OUT@", listing.as_posix()))
    subprocess.run(["cmake", "-S", str(source), "-B", build, "-G", "Ninja", f"--graphviz={build}/graph/deps.dot",
                    f"-DCMAKE_PROJECT_INCLUDE={build}/list-targets.cmake"],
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
            # What CMake generates (moc's output) stands in the build folder: no unit of ours.
            "sources": [source / s["path"] for s in target.get("sources", []) if not s.get("isGenerated")],
        }
    libraries = set()
    for line in listing.read_text().splitlines():
        folder, name, kind = line.split("\t")
        defined_in = Path(folder).resolve()
        top = defined_in.relative_to(source).parts[:1] if source in defined_in.parents else ()
        if kind.endswith("_LIBRARY") and not set(top) & TEST_FOLDERS:
            libraries.add(name)
    return dot, targets, libraries


rows = read_table()
with tempfile.TemporaryDirectory() as build:
    dot, targets, libraries = configure(build)

names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', dot))
# Programs and custom targets: an edge to one is a build order (add_dependencies), never a link.
not_linked = set(re.findall(r'"(node\d+)" \[ label = "[^"]+", shape = (?:egg|box) \]', dot))
edges = {}
for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', dot):
    # CMake draws a target that runs its own moc as depending on itself: no cycle.
    if a != b and b not in not_linked:
        edges.setdefault(names[a], set()).add(names[b])


def reach(start):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


# Each row's target links what the row lists, and each library of the program has a row.
layer_of = {}
for library, program, layer, links in rows:
    if library:
        if library not in libraries:
            faults.append(f"{LAYOUT}'s table names src/{library}/, but no library {library} is built")
            continue
        owners = [library]
    else:
        owners = sorted(name for name, target in targets.items()
                        if not target["library"] and source / program in target["sources"])
        if not owners:
            faults.append(f"{LAYOUT}'s table names {program}, but no program builds it")
    for owner in owners:
        layer_of[owner] = layer
        linked = edges.get(owner, set())
        for name in sorted(linked - links):
            faults.append(f"{owner} links {name}, which its row in {LAYOUT} does not list")
        for name in sorted(links - linked):
            faults.append(f"{owner}'s row in {LAYOUT} lists {name}, which it does not link")
for library in sorted(libraries - layer_of.keys()):
    faults.append(f"{library} has no row in {LAYOUT}'s table of libraries")


def of_layers(*layers):
    return {name for name, layer in layer_of.items() if layer in layers}


no_qt = of_layers(QT_FREE)
no_widgets = of_layers(QT_FREE, DRAWS_NOTHING)
below_windows = of_layers(QT_FREE, DRAWS_NOTHING, WIDGETS)
windows = of_layers(WINDOW_LAYER)
for target in sorted(set(names.values())):
    reached = reach(target)
    if target in reached:
        faults.append(f"{target} depends on itself")
    if target in no_qt | NO_QT_TESTS:
        for qt in sorted(name for name in reached if name.startswith("Qt6::")):
            faults.append(f"{target} reaches {qt}")
    if (target in no_widgets | NO_WIDGET_TESTS or target.startswith(("replay_", "fuzz_"))) and "Qt6::Widgets" in reached:
        faults.append(f"{target} reaches Qt6::Widgets")
    if target in below_windows and reached & windows:
        faults.append(f"{target} reaches the window layer")
    if target not in WEB_ENGINE_USERS and not target.startswith("Qt6::") and "Qt6::WebEngineWidgets" in reached:
        faults.append(f"{target} links the web engine")
for name in sorted(WEB_ENGINE_USERS | NO_WIDGET_TESTS | NO_QT_TESTS):
    if name not in names.values():
        faults.append(f"no target {name}")


def shown(path):
    return path.relative_to(source) if source in path.parents else path


# Every unit of a library stands in its folder (its subfolders included). A test program or
# a sanitized copy may build a library's units again: they stay that library's.
unit_library = {}
for name in sorted(libraries & targets.keys()):
    for path in targets[name]["sources"]:
        if src / name in path.parents:
            unit_library[path] = name
        else:
            faults.append(f"{name} builds {shown(path)}, outside src/{name}/")


def library_of(header):
    """The library of a header of src/: the one named after the top folder it stands in."""
    parts = header.relative_to(src).parts
    return parts[0] if len(parts) > 1 and parts[0] in libraries else None


# What a target may include from: its own folders, the libraries it links, and those whose
# units it builds again itself (the sanitized test programs).
builds = {name: {unit_library[path] for path in target["sources"] if path in unit_library}
          for name, target in targets.items()}


def allowed(owner):
    allowed_libraries = {owner} | reach(owner) | builds.get(owner, set())
    for library in builds.get(owner, set()):
        allowed_libraries |= reach(library)
    return allowed_libraries


INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)


def includes_of(path):
    """The files a file includes that stand in the project, resolved as the compiler does: a
    quoted name beside the file first, then (as a name in angle brackets) below src/ and
    tests/. Other names in angle brackets are the system's and Qt's headers."""
    for quoted, angled in INCLUDE.findall(path.read_text(errors="replace")):
        name = quoted or angled
        roots = (path.parent, src, source / "tests") if quoted else (src, source / "tests")
        for root in roots:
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
                library = library_of(header)
                where = shown(path)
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
# Headers that no unit includes yet, and those of libraries of headers alone, are checked for
# their folder's library all the same.
for header in sorted(src.rglob("*.h")):
    library = library_of(header)
    if library is None:
        faults.append(f"{header.relative_to(source)} stands in a folder no library builds")
    elif (library, header.resolve()) not in checked:
        checked.add((library, header.resolve()))
        check_includes(library, header.resolve(), checked)

print("\n".join(dict.fromkeys(faults)) or "layers hold")
sys.exit(1 if faults else 0)
