#!/usr/bin/env bash
# Prints what a build cost, from its .ninja_log: seconds per area (engine
# area, class tables, each test binary, benchmarks, fuzz targets, links),
# the ten slowest steps and the total. A step's time is its wall time, which
# is its CPU time when the build ran no more jobs than there are cores;
# steps of outputs the build no longer makes are left out.
#   scripts/build-cost.sh [BUILD_DIR]     (default build/test)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/test}
log=$dir/.ninja_log
[[ -f $log ]] || { echo "build-cost: no $log" >&2; exit 1; }
# Only outputs the build still makes count: the log keeps the steps of
# outputs a reconfigured build dropped (renamed batches, say).
current=$(mktemp)
trap 'rm -f "$current"' EXIT
ninja -C "$dir" -t targets all 2>/dev/null | sed 's/: [^:]*$//' > "$current" || true
python3 - "$log" "$root" "$current" <<'PY'
import glob, os, re, sys
live = set(l.rstrip('\n') for l in open(sys.argv[3]))
steps = {}
for line in open(sys.argv[1]):
    if line.startswith('#'):
        continue
    f = line.rstrip('\n').split('\t')
    if len(f) < 4:
        continue
    start, end, out = int(f[0]), int(f[1]), f[3]
    if live and out not in live:
        continue
    steps[out] = (end - start) / 1000.0   # the last run of each output counts

def area(out):
    m = re.search(r'CMakeFiles/([^/]+)\.dir/(.*)', out)
    if not m:
        return 'links and generated files'
    target, rest = m.group(1), m.group(2)
    if target.startswith('kite_area_'):
        return 'engine ' + target[len('kite_area_'):].replace('_', '/')
    if target == 'kite_lua_classes' or '/lua-bindings/classes/' in '/' + rest:
        return 'class tables'
    if target == 'kite_lua':
        return 'engine scripting'
    if target.startswith('test_'):
        return 'tests ' + target
    if target.startswith("fuzz_"):
        return 'fuzz targets'
    if target.startswith('bench_'):
        return 'benchmarks'
    if target.startswith('tovarn') :
        return 'game ' + target
    return target

areas = {}
for out, t in steps.items():
    a = area(out)
    n, s = areas.get(a, (0, 0.0))
    areas[a] = (n + 1, s + t)
total = sum(steps.values())
print('build cost of %s (step seconds)' % sys.argv[1].rsplit('/', 1)[0])
for a, (n, s) in sorted(areas.items(), key=lambda kv: -kv[1][1]):
    print('  %-38s %8.1f s  %4d steps  %6.1f s/step' % (a, s, n, s / n))
tables = areas.get('class tables')
table_files = [f for d in ('classes',)
               for f in glob.glob('%s/engine/scripting/lua-bindings/%s/*.cpp' % (sys.argv[2], d))]
if tables and table_files:
    # Tables compile in batches; this is their cost per table file.
    print('class tables: %d files, %.1f s each on average'
          % (len(table_files), tables[1] / len(table_files)))
print('slowest steps:')
for out, t in sorted(steps.items(), key=lambda kv: -kv[1])[:10]:
    print('  %8.1f s  %s' % (t, out))
print('total: %.0f s in %d steps (%.1f min on 2 cores)' % (total, len(steps), total / 120.0))
PY
