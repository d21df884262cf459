#!/usr/bin/env bash
# Sets everything up and runs all tests, in two builds:
#  1. AddressSanitizer + UndefinedBehaviorSanitizer, Debug at -O1, in build-asan/;
#  2. RelWithDebInfo with -Werror, in build-werror/, which also holds the ThreadSanitizer
#     programs (they cannot share a program with the address sanitizer), run last, and the
#     benchmarks (built only, so that they keep up with the code; they are run by hand).
# CTest runs under Xvfb; each build's tests get their environment (sanitizer options, leak
# suppressions, SDL's dummy audio) from CMake. Arguments go to every ctest run.
# MW_JOBS sets the parallel jobs of builds and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${MW_JOBS:-$(nproc)}"
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")
timings=()

# step NAME COMMAND...: runs a command and keeps how long it took.
step() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  timings+=("$(printf '%-34s %5d s' "$name" $((SECONDS - start)))")
}

bash scripts/install-deps.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMW_SANITIZE=ON -DCMAKE_CXX_FLAGS="-O1" >/dev/null
step "ASan+UBSan build" cmake --build build-asan -j "$jobs"
step "Naming check" env MW_JOBS="$jobs" bash scripts/check-naming.sh build-asan
step "ASan+UBSan tests" "${xvfb[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" "$@"

cmake -S . -B build-werror -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-Werror" >/dev/null
step "RelWithDebInfo -Werror build" cmake --build build-werror -j "$jobs"
step "Benchmarks build (-Werror)" cmake --build build-werror -j "$jobs" --target bench
step "RelWithDebInfo tests" "${xvfb[@]}" ctest --test-dir build-werror --output-on-failure -j "$jobs" -LE tsan "$@"
step "ThreadSanitizer tests" "${xvfb[@]}" ctest --test-dir build-werror --output-on-failure -j "$jobs" -L tsan "$@"

step "Fuzz replay (clang build + seeds)" bash scripts/fuzz-replay.sh

printf '%s\n' "${timings[@]}"
