#!/usr/bin/env python3
"""Checks that the sources stand on their floors: a file under src/ includes only headers of its own
floor or of the floors below it, engine and ui never include each other, no two headers of one
folder include each other in a circle, and every folder under src/ is on a floor.
Prints each offending file and include and exits 1; prints nothing and exits 0 when all is well."""
import os
import re
import sys

# Folder -> floor. engine and ui stand side by side on floor 2.
FLOORS = {"base": 0, "log": 1, "engine": 2, "ui": 2, "uninstall": 3, "shell": 4, "resources": 5}
# Folders off the stack: what each may include besides itself.
ASIDE = {"host": {"base"}, "restart": {"base"}}
# The one door from base to the host layer: on Linux the Win32 API comes from there.
GATEWAY = ("base/platform.h", "host/host.h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = (".h", ".cpp", ".rc", ".def")


def allowed(folder, target):
    if target == folder:
        return True
    if folder in ASIDE:
        return target in ASIDE[folder]
    if target not in FLOORS:
        return False
    if {folder, target} == {"engine", "ui"}:
        return False
    return FLOORS[target] <= FLOORS[folder]


def resolve(src, path, name):
    """The include as a path under src/: relative to the including file first, then to src/."""
    local = os.path.normpath(os.path.join(os.path.dirname(path), name))
    if os.path.exists(os.path.join(src, local)):
        return local
    return os.path.normpath(name)


def main(top):
    src = os.path.join(top, "src")
    faults = []
    graph = {}
    for folder in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, folder)):
            if folder.endswith(SOURCE):
                faults.append(f"src/{folder}: a source file outside every floor")
            continue
        if folder not in FLOORS and folder not in ASIDE:
            faults.append(f"src/{folder}/: a folder on no floor")
            continue
        for root, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.relpath(os.path.join(root, name), src)
                with open(os.path.join(src, path), encoding="latin-1") as f:
                    text = f.read()
                for include in INCLUDE.findall(text):
                    target = resolve(src, path, include)
                    graph.setdefault(path, set()).add(target)
                    if (path, target) == GATEWAY:
                        continue
                    top_folder = target.split(os.sep)[0] if os.sep in target else None
                    if top_folder is None:
                        faults.append(f"src/{path}: includes \"{include}\", which is on no floor")
                    elif not allowed(folder, top_folder):
                        faults.append(f"src/{path}: includes \"{include}\", a floor it may not reach")
    faults += cycles(graph)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def cycles(graph):
    """Include circles between the files of one folder (a .cpp counts as its header's file)."""
    def unit(path):
        stem, extension = os.path.splitext(path)
        return stem.removesuffix("_win") if extension in (".h", ".cpp") else path
    edges = {}
    for path, targets in graph.items():
        for target in targets:
            a, b = unit(path), unit(target)
            if a != b and os.path.dirname(a) == os.path.dirname(b):
                edges.setdefault(a, set()).add(b)
    found = []
    seen = set()
    for start in sorted(edges):
        stack = [(start, [start])]
        while stack:
            node, trail = stack.pop()
            for nxt in sorted(edges.get(node, ())):
                if nxt == start:
                    circle = " -> ".join(trail + [start])
                    key = frozenset(trail)
                    if key not in seen:
                        seen.add(key)
                        found.append(f"src/: an include circle: {circle}")
                elif nxt not in trail and len(trail) < 12:
                    stack.append((nxt, trail + [nxt]))
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
