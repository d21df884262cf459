#!/usr/bin/env bash
# What of the game our plays reach: builds the play entries (the ctest label play, given by
# mw_add_test's PLAY to the programs that play our sample missions from a recording or from
# input) with GCC's coverage counters in build-cov/, runs them under Xvfb and writes
# build-cov/play-coverage.txt: a summary per folder of code/Game (functions reached of all), then
# one line per function of code/Game, "reached CALLS FILE FUNCTION" or "unreached 0 FILE FUNCTION".
# A tool to find behaviour no play stages, not a test: nothing is judged, and scripts/test.sh does
# not run it. Arguments go to the ctest run (e.g. -R Camp for the camp's plays alone).
# MW_JOBS sets the parallel jobs of the build and the tests (default: 8, the machine is shared).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${MW_JOBS:-8}"
tree=build-cov
report="$tree/play-coverage.txt"

bash scripts/install-deps.sh

# At -O0: with optimisation GCC inlines small functions before it counts, and a function reached
# only through its inlined copies would read as unreached. Without debug information (gcov needs
# none) and without precompiled headers (their flags would have to match). In groups like the
# test script's trees, which only changes what compiles together, not what the counters see.
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="--coverage" -DCMAKE_C_FLAGS="--coverage" \
  -DCMAKE_EXE_LINKER_FLAGS="--coverage" -DCMAKE_SHARED_LINKER_FLAGS="--coverage" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g0" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g0" \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMW_UNITY=ON -DMW_SCRIPT_TESTS=OFF >/dev/null

# Only the play entries' programs and the sample data's writer (the target mw_play_tests), not
# the whole tree.
cmake --build "$tree" -j "$jobs" --target mw_play_tests

# Counters of an earlier run would add to this one's.
find "$tree" -name '*.gcda' -delete

# A play that fails still counts what it reached: the report is written either way, and the
# script ends with ctest's status.
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$tree" -L play -j "$jobs" --output-on-failure "$@" || status=$?

# gcov's per-function counts for the game's sources, gathered from every object of the tree.
gcovr --root . --filter 'code/Game/' --json "$tree/play-coverage.json" -j "$jobs" "$tree"

python3 - "$tree/play-coverage.json" "$report" <<'EOF'
import collections, json, sys

source, out = sys.argv[1], sys.argv[2]
data = json.load(open(source))
lines, folders = [], collections.OrderedDict()
# A function in a header is compiled into many objects; gcovr merges them by file and line.
for entry in sorted(data["files"], key=lambda f: f["file"]):
    path = entry["file"]
    folder = path.split("/")[2] if path.count("/") >= 3 else "."
    folders.setdefault(folder, [0, 0])
    for function in sorted(entry.get("functions", []), key=lambda f: f["lineno"]):
        calls = function["execution_count"]
        folders[folder][1] += 1
        if calls > 0:
            folders[folder][0] += 1
        lines.append(f'{"reached" if calls else "unreached"} {calls} {path} {function["name"]}')
with open(out, "w") as f:
    allReached = sum(r for r, _ in folders.values())
    allTotal = sum(t for _, t in folders.values())
    for folder in sorted(folders):
        r, t = folders[folder]
        f.write(f"code/Game/{folder:<10} {r:5d} of {t:5d} functions reached ({100 * r / t if t else 0:3.0f} %)\n")
    f.write(f"code/Game            {allReached:5d} of {allTotal:5d} functions reached "
            f"({100 * allReached / allTotal if allTotal else 0:3.0f} %)\n\n")
    f.write("\n".join(lines) + "\n")
EOF
sed -n '/^$/q;p' "$report"
echo "per function: $report"
exit $status
