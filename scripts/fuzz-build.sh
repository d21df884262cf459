#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ and their seed corpora in the sanitizer tree, build-asan/
# (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; see asan-tree.sh).
# Used by fuzz.sh and fuzz-replay.sh; after scripts/test.sh there is nothing left to build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/asan-tree.sh

# The test script has configured the tree just before; configure only a tree that lacks the
# fuzz targets.
if ! grep -qs '^MW_FUZZ:BOOL=ON' "$asan_tree/CMakeCache.txt"; then configure_asan_tree; fi
cmake --build "$asan_tree" --target fuzz
