#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ and their seed corpora into build-fuzz/: clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Used by fuzz.sh and fuzz-replay.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="-O1" -DCMAKE_CXX_FLAGS="-O1" \
  -DMW_FUZZ=ON -DMW_SANITIZE=ON -DMW_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz
