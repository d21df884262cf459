#!/usr/bin/env bash
# Replays every fuzz target's seed corpus and every reproducer stored in fuzz/reproducers/<target>/
# through the target, once each, so that a fixed fault stays fixed. Called by scripts/test.sh;
# the replay itself takes seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

build_log=$(mktemp)
# The build is quiet when it works and shows why when it does not.
if ! bash scripts/fuzz-build.sh >"$build_log" 2>&1; then
  grep -E "error|Error" "$build_log" | head -40
  tail -n 20 "$build_log"
  echo "fuzz replay: the fuzz build failed"
  exit 1
fi
rm -f "$build_log"
source scripts/fuzz-env.sh
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# replay TARGET_PATH: one target over its seeds and reproducers; its output goes to its log.
replay() {
  local target_path=$1 target
  target=$(basename "$target_path")
  local inputs=("$fuzz_seeds/$target")
  if [ -d "$fuzz_reproducers/$target" ]; then inputs+=("$fuzz_reproducers/$target"); fi
  # -runs=0: every input of the folders runs once and nothing is mutated.
  if fuzz_run "$target" "$target_path" -runs=0 "${fuzz_limits[@]}" "${inputs[@]}" \
    >"$logs/$target.log" 2>&1; then
    touch "$logs/$target.passed"
  fi
}

# The targets are independent: as many run at once as there are jobs.
jobs="${MW_JOBS:-$(nproc)}"
for target_path in "$fuzz_bin"/*; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  replay "$target_path" &
done
wait

failed=()
for target_path in "$fuzz_bin"/*; do
  target=$(basename "$target_path")
  if [ -f "$logs/$target.passed" ]; then
    echo "fuzz replay: $target: $(grep -m1 -oE '^#[0-9]+' "$logs/$target.log" | tr -d '#') inputs passed"
  else
    echo "fuzz replay: $target FAILED"
    tail -n 40 "$logs/$target.log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz replay failed: ${failed[*]}"
  exit 1
fi
