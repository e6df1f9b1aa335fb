#!/usr/bin/env python3
"""Writes the Lua API reference: lua_api.py CLIENT OUT

Runs the client (`tovarn`) for one headless frame with TOVARN_LUA_API set, so
it registers every module as at start-up and writes the reference of the
class tables and module tables instead of running the game. The authors'
sections of docs/lua-api-intro.md go before the first generated section.

Entries written by hand carry their forms in a comment beside the binding,
read from engine/ and game/:

    // lua-form kt.Node:setPhysicsBody (kt.PhysicsBody or nil)

An annotation that names no entry the client registered fails the run, and
so does a hand-written entry of a class without one.
"""
import os
import re
import subprocess
import sys
import tempfile


FORM = re.compile(r"//\s*lua-form\s+([\w.]+?)[:.](\w+)\s+(.+?)\s*$")
SECTION = re.compile(r"^### `([\w.]+)`")
ROW = re.compile(r"^\| `(\w+)` \| (member|static|constructor) \| .* \|$")
HAND = re.compile(r"^By hand: (.*)\.$")


def read_forms(root):
    """{(owner, entry): [(form, where)]} from the lua-form comments."""
    forms = {}
    for top in ("engine", "game"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = FORM.search(line)
                        if m:
                            where = f"{os.path.relpath(path, root)}:{number}"
                            forms.setdefault((m.group(1), m.group(2)), []).append((m.group(3), where))
    return forms


def add_forms(text, forms):
    """The reference with the annotated forms: in the entry's row when the
    class table lists it, else in a table of the class's hand-written
    entries. Also the hand-written entries without a form."""
    used = set()
    bare = []
    out = []
    owner = None
    for line in text.split("\n"):
        m = SECTION.match(line)
        if m:
            owner = m.group(1)
        m = ROW.match(line)
        if m and owner and (owner, m.group(1)) in forms:
            # A generated entry the binding replaces by hand afterwards.
            used.add((owner, m.group(1)))
            # A static's or constructor's form is the call on the class table.
            call = "" if m.group(2) == "member" else f"{owner}:{m.group(1)}"
            out.append(f"| `{m.group(1)}` | {m.group(2)} | " +
                       " · ".join(call + f for f, _ in forms[(owner, m.group(1))]) + " |")
            continue
        m = HAND.match(line)
        if m and owner:
            names = [n.strip().strip("`") for n in m.group(1).split(",")]
            known = [n for n in names if (owner, n) in forms]
            rest = [n for n in names if (owner, n) not in forms]
            if known:
                out.append("Written by hand:")
                out.append("")
                out.append("| entry | forms |")
                out.append("|---|---|")
                for n in known:
                    used.add((owner, n))
                    out.append(f"| `{n}` | " + " · ".join(f for f, _ in forms[(owner, n)]) + " |")
                if rest:
                    out.append("")
            if rest:
                out.append("By hand: " + ", ".join(f"`{n}`" for n in rest) + ".")
                bare.extend(f"{owner}:{n}" for n in rest)
            continue
        out.append(line)
    stale = [f"{w}: {o}:{n} names no hand-written entry" for (o, n), fs in sorted(forms.items())
             if (o, n) not in used for _, w in fs]
    return "\n".join(out), stale, bare



def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    client, out = sys.argv[1], os.path.abspath(sys.argv[2])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, TOVARN_LUA_API=out)
        run = subprocess.run(
            [client, "--headless", "--frames", "1", "--fixed-dt", "0.03",
             "--writable", os.path.join(work, "writable"),
             "--resources", os.path.join(root, "game")],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0 or not os.path.isfile(out):
        sys.stderr.write(run.stdout)
        print(f"lua_api.py: the client ended with {run.returncode}", file=sys.stderr)
        return 1
    with open(os.path.join(root, "docs", "lua-api-intro.md"), encoding="utf-8") as f:
        intro = f.read()
    with open(out, encoding="utf-8") as f:
        text = f.read()
    text, stale, bare = add_forms(text, read_forms(root))
    stale += [f"{e} is written by hand and has no lua-form annotation beside its binding" for e in bare]
    at = text.find("\n## ")
    if at < 0:
        print(f"lua_api.py: {out} has no section to put the intro before", file=sys.stderr)
        return 1
    with open(out, "w", encoding="utf-8") as f:
        f.write(text[:at + 1] + intro.rstrip("\n") + "\n" + text[at:])
    for line in stale:
        print(f"lua_api.py: {line}", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
