#!/usr/bin/env python3
"""Writes the Lua API reference: lua_api.py CLIENT OUT

Runs the client (`tovarn`) for one headless frame with TOVARN_LUA_API set, so
it registers every module as at start-up and writes the reference of the
class tables and module tables instead of running the game.
"""
import os
import subprocess
import sys
import tempfile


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
    return 0


if __name__ == "__main__":
    sys.exit(main())
