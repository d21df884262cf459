# Sourced by test.sh and fuzz-build.sh: the one sanitizer tree, build-asan/. Clang at -O1 with
# AddressSanitizer and UndefinedBehaviorSanitizer builds the game, the tests and the fuzz targets
# in it; the libraries carry the fuzzer's coverage hooks, so the same objects serve both. Debug
# information is line tables only: enough for the sanitizers' and the debugger's stack traces at
# a fifth less compile time than full debug information. Sources compile in groups (MW_UNITY)
# and without precompiled headers, whose full paths would keep a fresh clone from the compiler
# cache; the groups alone take less time than file by file against the headers.
asan_tree=build-asan

configure_asan_tree() {
  cmake -S . -B "$asan_tree" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="-O1" -DCMAKE_CXX_FLAGS="-O1" \
    -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only" \
    -DMW_SANITIZE=ON -DMW_FUZZ=ON -DMW_BUILD_TESTS=ON -DMW_UNITY=ON \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
}
