#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ and their seed corpora in the sanitizer tree, build-asan/
# (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; see asan-tree.sh).
# Used by fuzz.sh and fuzz-replay.sh; after scripts/test.sh there is nothing left to build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/asan-tree.sh

configure_asan_tree
cmake --build "$asan_tree" --target fuzz
