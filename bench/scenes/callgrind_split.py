#!/usr/bin/env python3
"""Self cost of a callgrind output file by part of the program.

    callgrind_split.py LONG.out SHORT.out FRAMES [TOP]

Prints, per frame (the difference of the two runs over FRAMES), the
instructions and the simulated misses of each part (Kite's own code: the
client program the runs name, LuaJIT's
C API, the C and C++ runtime, the driver with the JIT code of llvmpipe and
LuaJIT), then Kite's TOP costliest functions.
"""
import re
import sys
from collections import defaultdict

RUNTIME = ("libc.so", "libstdc++", "libm.so", "libgcc_s", "ld-linux")


def part(obj, client):
    if obj == client:
        return "kite"
    if "libluajit" in obj:
        return "luajit"
    if any(name in obj for name in RUNTIME):
        return "runtime"
    return "driver"


def read(path):
    """{(object, function): [cost per event]} of self costs, and the event names."""
    names = {"ob": {}, "fn": {}}
    client = None
    costs = defaultdict(lambda: None)
    events = []
    obj = fn = None
    skip_next = False
    compressed = re.compile(r"^\((\d+)\)(?: (.*))?$")

    def name(kind, text):
        m = compressed.match(text)
        if not m:
            return text
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1), text)

    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            c = line[0]
            if c.isdigit() or c in "+-*":
                if skip_next:
                    skip_next = False
                    continue
                values = line.split()[1:]
                key = (obj, fn)
                row = costs[key]
                if row is None:
                    row = costs[key] = [0] * len(events)
                for i, v in enumerate(values):
                    row[i] += int(v)
                continue
            if line.startswith("cmd:"):
                client = line.split()[1]
            elif line.startswith("events:"):
                events = line.split()[1:]
            elif line.startswith("ob="):
                obj = name("ob", line[3:])
            elif line.startswith("fn="):
                fn = name("fn", line[3:])
            elif line.startswith("cob="):
                name("ob", line[4:])
            elif line.startswith("cfn="):
                name("fn", line[4:])
            elif line.startswith("calls="):
                skip_next = True
    return {k: v for k, v in costs.items() if v is not None}, events, client


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    long_costs, events, client = read(sys.argv[1])
    short_costs, short_events, _ = read(sys.argv[2])
    if events != short_events:
        sys.exit("callgrind_split.py: the two runs counted different events")
    frames = int(sys.argv[3])
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 25
    want = [e for e in ("Ir", "D1mr", "D1mw", "DLmr", "DLmw") if e in events]
    at = [events.index(e) for e in want]

    diff = {}
    for key in set(long_costs) | set(short_costs):
        a = long_costs.get(key, [0] * len(events))
        b = short_costs.get(key, [0] * len(events))
        diff[key] = [(a[i] - b[i]) / frames for i in range(len(events))]

    parts = defaultdict(lambda: [0.0] * len(events))
    for (obj, _), row in diff.items():
        p = parts[part(obj or "", client)]
        for i, v in enumerate(row):
            p[i] += v
    print("per frame" + "".join(f"{e:>14}" for e in want))
    total = [0.0] * len(events)
    for name in ("kite", "luajit", "runtime", "driver"):
        row = parts[name]
        total = [t + v for t, v in zip(total, row)]
        print(f"{name:<9}" + "".join(f"{row[i]:>14,.0f}" for i in at))
    print(f"{'all':<9}" + "".join(f"{total[i]:>14,.0f}" for i in at))

    print(f"\nKite's {top} costliest functions, per frame")
    mine = sorted(((row, fn) for (obj, fn), row in diff.items() if part(obj or "", client) == "kite"),
                  key=lambda item: -item[0][at[0]])
    for row, fn in mine[:top]:
        print("".join(f"{row[i]:>12,.0f}" for i in at) + "  " + fn)


if __name__ == "__main__":
    main()
