#!/usr/bin/env python3
"""Configures the project afresh in a temporary folder with --graphviz and checks the layers:
no cycle among our targets, nothing below the window layer reaches it or Qt Widgets where it
must not, no fuzz target reaches Qt Widgets, and only the program and the web tests link the
web engine."""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

source = Path(sys.argv[1])
# Libraries that draw nothing: no Qt Widgets, no windows.
NO_WIDGETS = {"platform_core", "rtf", "zip", "platform_text", "web_pages", "workspace"}
# Libraries below the window layer: never the windows.
BELOW_WINDOWS = NO_WIDGETS | {"platform", "components", "platform_webengine"}
# The web engine is large and starts a browser process: the windows reach it only through the
# browser interface, and only these link it.
WEB_ENGINE_USERS = {"platform_webengine", "ledgrove", "test_web"}

with tempfile.TemporaryDirectory() as build:
    subprocess.run(["cmake", "-S", str(source), "-B", build, "-G", "Ninja", f"--graphviz={build}/graph/deps.dot"],
                   check=True, stdout=subprocess.DEVNULL)
    dot = Path(build, "graph", "deps.dot").read_text()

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
    if (target in NO_WIDGETS or target.startswith(("replay_", "fuzz_"))) and "Qt6::Widgets" in reached:
        faults.append(f"{target} reaches Qt6::Widgets")
    if target in BELOW_WINDOWS and "windows" in reached:
        faults.append(f"{target} reaches the window layer")
    if target not in WEB_ENGINE_USERS and not target.startswith("Qt6::") and "Qt6::WebEngineWidgets" in reached:
        faults.append(f"{target} links the web engine")
for name in NO_WIDGETS | WEB_ENGINE_USERS | {"windows"}:
    if name not in names.values():
        faults.append(f"no target {name}")
print("\n".join(faults) or "layers hold")
sys.exit(1 if faults else 0)
