#!/usr/bin/env bash
# Sets everything up and runs all tests, in two builds:
#  1. clang at -O1 with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/: the game,
#     the tests and the fuzz targets (scripts/asan-tree.sh); the fuzz replay of every seed and
#     stored reproducer runs on it after the tests;
#  2. GCC RelWithDebInfo with -Werror, in build-werror/, which also holds the ThreadSanitizer
#     programs (they cannot share a program with the address sanitizer), and the
#     benchmarks, each run in its short mode (one small iteration, nothing judged) so that a
#     benchmark that breaks fails the tests; their measurements are run by hand.
# Every tree compiles through ccache (set up by CMakeLists.txt); its hit rate is printed at the
# end. CCACHE_DIR picks the cache (default: ~/.cache/ccache).
# CTest runs under Xvfb; each build's tests get their environment (sanitizer options, leak
# suppressions, SDL's dummy audio) from CMake. Arguments go to every ctest run.
# MW_JOBS sets the parallel jobs of builds and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/asan-tree.sh

jobs="${MW_JOBS:-$(nproc)}"
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")
timings=()

# step NAME COMMAND...: runs a command and keeps how long it took.
step() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  timings+=("$(printf '%-42s %5d s' "$name" $((SECONDS - start)))")
}

# Without precompiled headers: GCC's warnings differ with them (GCC 12 finds a false
# -Warray-bounds in std::string through the tests' header), and this tree is the one that checks
# warnings. Like the sanitizer tree it compiles libraries and test programs in groups (MW_UNITY,
# about half the time of file by file; the ThreadSanitizer programs' sources stand alone). Line
# tables only (-g1): stack traces keep their lines, and GCC spends a fifth less time than with -g.
# The scripts' own tests run in the sanitizer tree only: they check no compiled code.
configure_werror_tree() {
  cmake -S . -B build-werror -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-Werror" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMW_UNITY=ON -DMW_SCRIPT_TESTS=OFF -DMW_BENCH_TESTS=ON >/dev/null
}

# The play command's build (scripts/run.sh) and our data builders, file by file and without
# precompiled headers: every source compiles with only what it includes itself, which the grouped
# trees above cannot show (a group lends its files each other's includes). At -O0 without debug
# information and without -Werror (the tree above judges the warnings), since only the compiling
# and the linking are checked here.
configure_alone_tree() {
  cmake -S . -B build-alone -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g0" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g0" \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMW_UNITY=OFF -DMW_BUILD_TESTS=OFF >/dev/null
}

# CTest starts the longest tests first only when it knows their times from an earlier run of the
# same tree; a fresh clone knows none, and its longest tests would start last and run alone. The
# times of each tree's last run are kept in the user's cache folder, beside the compiler cache,
# and handed to the next fresh tree.
ctest_times="${XDG_CACHE_HOME:-$HOME/.cache}/marshwind/ctest"
# run_tests TREE ARGS...: the tree's tests under Xvfb with the kept times.
run_tests() {
  local tree=$1
  shift
  local own="$tree/Testing/Temporary/CTestCostData.txt" kept="$ctest_times/${tree##*/}.txt"
  if [[ ! -f $own && -f $kept ]]; then
    mkdir -p "${own%/*}"
    cp "$kept" "$own"
  fi
  local status=0
  "${xvfb[@]}" ctest --test-dir "$tree" --output-on-failure -j "$jobs" "$@" || status=$?
  if [[ -f $own ]]; then
    mkdir -p "$ctest_times"
    cp "$own" "$kept"
  fi
  return $status
}

bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
ccache --zero-stats >/dev/null

configure_asan_tree
step "ASan+UBSan build (clang, fuzzers)" cmake --build "$asan_tree" -j "$jobs"
# The naming check reads the -Werror tree's compile commands: they name no precompiled header,
# so clang-tidy sees each file as it is written, before anything of that tree is built.
configure_werror_tree
step "Naming check" env MW_JOBS="$jobs" bash scripts/check-naming.sh build-werror
step "ASan+UBSan tests" run_tests "$asan_tree" "$@"
step "Fuzz replay (seeds + reproducers)" bash scripts/fuzz-replay.sh

configure_alone_tree
step "Each source on its own (game and tools)" cmake --build build-alone -j "$jobs"
step "-Werror build with benchmarks" cmake --build build-werror -j "$jobs" --target all bench
# The ThreadSanitizer programs run beside the others: their entries carry the label tsan.
step "RelWithDebInfo and ThreadSanitizer tests" run_tests build-werror "$@"

printf '%s\n' "${timings[@]}"
# The compiler cache: how many compilations it answered.
ccache --print-stats | awk -F'\t' '
  $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
  $1 == "cache_miss" { misses += $2 }
  END { total = hits + misses
        printf "ccache: %d of %d compilations from the cache (%.0f %%)\n", hits, total,
               total ? 100 * hits / total : 0 }'
