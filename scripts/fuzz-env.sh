# Sourced by fuzz.sh and fuzz-replay.sh: where the targets are, the sanitizer options, the
# limits every run keeps (no single allocation over 64 MB, no input slower than 10 seconds),
# and how a target that needs a display is started.
fuzz_root=$(pwd)
fuzz_tree=$fuzz_root/build-asan/fuzz
fuzz_bin=$fuzz_tree/bin
fuzz_seeds=$fuzz_tree/seeds
fuzz_reproducers=$fuzz_root/fuzz/reproducers
fuzz_limits=(-malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=10)

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$fuzz_root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# fuzz_run TARGET COMMAND...: the resource target makes GL surfaces, so without a display it
# runs under Xvfb.
fuzz_run() {
  local target=$1
  shift
  if [ "$target" = resource ] && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}
