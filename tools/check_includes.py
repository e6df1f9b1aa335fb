#!/usr/bin/env python3
"""Checks that the engine areas stack: no file includes a header of a higher area.

Reads every `#include "..."` line of the sources under ENGINE_DIR, maps the
including file and the included header to an area by path, and prints one
line per violation. Includes that name no file of the tree (system and
library headers such as "lua.h") are ignored. Include names are relative to
engine/ ("nodes/Node.h"); a name relative to the including file's folder is
resolved too.

Violations:
  up      a file includes a header of a higher area
  peer    a file includes a header of another area of the same rank
  hub     the hub header includes something above HUB_MAX_RANK
  unowned a source file under an engine subfolder that no area claims

Usage: check_includes.py [ENGINE_DIR] [--tsv]
  ENGINE_DIR defaults to ./engine; --tsv prints file, line, header,
  from-area, to-area, kind separated by tabs.
Exit status: 0 clean, 1 violations, 2 bad usage.
"""
import os
import re
import sys

# Area folders under engine/ and their ranks, lowest first. An area may
# include its own headers and those of lower ranks. Peers share a rank and
# stay independent; give them distinct ranks to allow one to build on another.
# The longest matching folder wins.
AREAS = [
    ("foundation", 0),
    ("platform", 1),              # platform/GL.h, platform/host, platform/ios
    ("renderer", 2),
    ("nodes", 3),
    ("text", 4),
    ("actions", 4),
    ("audio", 4),
    ("3d", 4.2),                  # over actions: Animate3D is an interval action
    ("particles-tilemaps", 4),
    ("particles-3d", 4.4),        # over 3d: techniques are 3D nodes
    ("editor-support/spine", 4),
    ("editor-support/studio", 6.7),  # over actions, particles, audio and ui: its layout readers build widgets
    ("network", 4),
    ("physics", 4),
    ("app", 5),
    ("ui", 6),
    ("extensions", 6.5),          # over ui: its controls use the nine-slice sprite
    ("editor-support/builder", 6.6),  # over extensions: its loaders build scroll views and control buttons
    ("scripting", 7),
]

# Every area may include the director's header; it forward-declares what it
# names and includes nothing from above foundation.
HUB = "app/Director.h"
HUB_MAX_RANK = 0

SOURCE_EXT = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def area_of(rel):
    """(name, rank) of the area holding rel, a path under engine/; else None."""
    best = None
    for name, rank in AREAS:
        if rel == name or rel.startswith(name + "/"):
            if best is None or len(name) > len(best[0]):
                best = (name, rank)
    return best


def resolve(engine, including_rel, target):
    """Path under engine/ of the included file, or None if it is not ours."""
    for base in (engine, os.path.join(engine, os.path.dirname(including_rel))):
        path = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(path):
            rel = os.path.relpath(path, engine).replace(os.sep, "/")
            if not rel.startswith("../"):
                return rel
    return None


def includes(path):
    """(line number, name) of each quoted include outside block comments."""
    in_comment = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            if in_comment:
                end = line.find("*/")
                if end < 0:
                    continue
                line = line[end + 2:]
                in_comment = False
            m = INCLUDE_RE.match(line)
            if m:
                yield number, m.group(1)
                continue
            start = line.find("/*")
            if start >= 0 and line.find("*/", start + 2) < 0 and "//" not in line[:start]:
                in_comment = True


def sources(engine):
    for root, dirs, files in os.walk(engine):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                path = os.path.join(root, name)
                yield path, os.path.relpath(path, engine).replace(os.sep, "/")


def violations(engine):
    found = []
    for path, rel in sources(engine):
        src = area_of(rel)
        if src is None:
            if "/" in rel:
                found.append((rel, 0, "", ("-", -1), ("-", -1), "unowned"))
            continue                  # engine.cpp and other top-level files
        for number, target in includes(path):
            dst_rel = resolve(engine, rel, target)
            dst = area_of(dst_rel) if dst_rel else None
            if dst is None:
                continue
            if rel == HUB:
                if dst[1] > HUB_MAX_RANK:
                    found.append((rel, number, target, src, dst, "hub"))
            elif dst_rel == HUB:
                continue
            elif dst[1] > src[1]:
                found.append((rel, number, target, src, dst, "up"))
            elif dst[1] == src[1] and dst[0] != src[0]:
                found.append((rel, number, target, src, dst, "peer"))
    return found


def main(argv):
    tsv = "--tsv" in argv
    args = [a for a in argv if a != "--tsv"]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        print(__doc__, file=sys.stderr)
        return 2
    engine = args[0] if args else "engine"
    if not os.path.isdir(engine):
        print("check_includes: no engine folder at %s" % engine, file=sys.stderr)
        return 2
    found = violations(engine)
    for rel, number, target, src, dst, kind in found:
        if tsv:
            print("\t".join(["engine/" + rel, str(number), target, src[0], dst[0], kind]))
        elif kind == "unowned":
            print("engine/%s: in no area of the table" % rel)
        else:
            print("engine/%s:%d: includes %s (%s %d -> %s %d, %s)" % (
                rel, number, target, src[0], src[1], dst[0], dst[1], kind))
    if found:
        print("check_includes: %d include(s) break the area order" % len(found), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
