#!/usr/bin/env python3
"""Checks two rules of the hand-written Lua bindings over the tree's sources.

1. The binding contract's error texts are written only in
   engine/scripting/lua-bindings/manual/LuaErrorTexts.cpp; every other binding
   raises them through its functions (comments may quote them).
2. Every `tolua_function` registration wraps its function in the stack guard,
   `luaGuarded<...>`, or takes it from a `LuaGuardedEntry` (`entry.guarded`).

Usage: check_bindings.py [ROOT]   (ROOT defaults to the tree this file is in)
Prints one line per violation, FILE:LINE: what. Exit status: 0 clean, 1 violations.
"""
import os
import re
import sys

TEXTS = ("has wrong number of arguments", "#ferror in function", "invalid arguments in function",
         "invalid 'self' in function")
HOME = os.path.join("engine", "scripting", "lua-bindings", "manual", "LuaErrorTexts.cpp")
REGISTRATION = re.compile(r"\btolua_function\s*\(\s*L\s*,\s*[^,]+,\s*([^)]*)\)")


def code_of(line):
    """The line without a // comment (a // inside a string is kept)."""
    quoted = False
    for i, ch in enumerate(line):
        if ch == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        elif not quoted and line.startswith("//", i):
            return line[:i]
    return line


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = []
    for top in ("engine", "game"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = code_of(line)
                        if rel != HOME:
                            for text in TEXTS:
                                if text in code:
                                    problems.append(f"{rel}:{number}: writes \"{text}\"; raise it through LuaErrorTexts.h")
                        for m in REGISTRATION.finditer(code):
                            if not re.match(r"\s*((kite::)?luaGuarded<|\w+\.guarded\s*$)", m.group(1)):
                                problems.append(f"{rel}:{number}: registers {m.group(1).strip()} without luaGuarded<>")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
