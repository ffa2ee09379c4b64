#!/usr/bin/env python3
"""Checks that every folder's code uses only folders below it.

    layering.py [SOURCE_ROOT]

The floors, from the bottom: our platform layers; the foundation; the main
data module; the other model folders (with the users database and the
service's protocol, which the shell and the programs share); the shell the
windows stand on; the windows, printing, exports, exchange, the service and
the administrator program; and at the top the main program's composition
root, which nothing uses.

A library or program breaks the rule when a CMake file links it to one of
ours on a higher floor, or when one of its sources includes a header that
only a higher floor has. Headers are included by their file name (every
library's folder is on its users' include path), so an include resolves to
the including file's own folder first, else to any folder holding that name;
it is upward only when every folder holding it is higher. Tests, benchmarks
and fuzzers stand above everything and are not checked.

Exits 1 and names each breach when there is one.
"""
import os
import re
import sys

# (folder, floor): a folder's floor is that of the longest entry it lies in.
FLOORS = [
    ("platform", 0),
    ("common", 1),
    ("model/data", 2),
    ("model", 3),
    ("admin/usersdb", 3),
    ("service/protocol", 3),
    ("shell", 4),
    ("ui", 5),
    ("print", 5),
    ("export", 5),
    ("exchange", 5),
    ("service", 5),
    ("admin", 5),
    ("app", 6),
]
NOT_CHECKED = ("tests", "bench", "build", "docs", "data", "scripts", "cmake")
SOURCE_SUFFIXES = (".cpp", ".h")

TARGET = re.compile(r"\b(?:borvina_library|add_executable)\(\s*([A-Za-z0-9_]+)")
LINKS = re.compile(r"\b(?:borvina_library|target_link_libraries)\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor_of(folder):
    best = None
    for prefix, floor in FLOORS:
        if folder == prefix or folder.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, floor)
    return None if best is None else best[1]


def checked_folders(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in NOT_CHECKED and not d.startswith(".")]
            continue
        if floor_of(rel) is not None:
            yield rel, files


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def link_breaches(root, folders):
    owner = {}
    texts = {}
    for rel, files in folders:
        if "CMakeLists.txt" in files:
            text = read(os.path.join(root, rel, "CMakeLists.txt"))
            texts[rel] = text
            for name in TARGET.findall(text):
                owner[name] = rel
    for rel, text in texts.items():
        for name, args in LINKS.findall(text):
            if owner.get(name) != rel:
                continue
            for used in re.findall(r"\bborvina_[A-Za-z0-9_]+", args):
                home = owner.get(used)
                if home is not None and floor_of(home) > floor_of(rel):
                    yield f"{rel}/CMakeLists.txt: {name} links {used} of {home}"


def include_breaches(root, folders):
    headers = {}
    sources = []
    for rel, files in folders:
        for f in files:
            if f.endswith(".h"):
                headers.setdefault(f, set()).add(rel)
            if f.endswith(SOURCE_SUFFIXES):
                sources.append((rel, f))
    for rel, f in sources:
        floor = floor_of(rel)
        for included in INCLUDE.findall(read(os.path.join(root, rel, f))):
            name = os.path.basename(included)
            homes = headers.get(name)
            if not homes or rel in homes:
                continue
            if all(floor_of(home) > floor for home in homes):
                yield f"{rel}/{f}: includes {name} of {', '.join(sorted(homes))}"


def breaches(root):
    folders = list(checked_folders(root))
    return list(link_breaches(root, folders)) + list(include_breaches(root, folders))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = breaches(root)
    for line in found:
        print("upward:", line)
    if found:
        print(f"{len(found)} use(s) of a higher floor; a folder uses only folders below it.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
