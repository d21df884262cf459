#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds, JOBS targets at a time (default 2), and keeps what
# they find: crash, leak, out-of-memory and timeout reproducers in fuzz/reproducers/<target>/
# (commit them with the fix; scripts/test.sh replays them), the growing corpus in
# build-asan/fuzz/corpus/<target>/ and each run's log in build-asan/fuzz/logs/.
#   scripts/fuzz.sh 300       # five minutes per target
#   scripts/fuzz.sh 60 4      # one minute each, four at a time
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [JOBS]}
jobs=${2:-2}

bash scripts/install-deps.sh
bash scripts/fuzz-build.sh
source scripts/fuzz-env.sh
corpus=$fuzz_tree/corpus
logs=$fuzz_tree/logs
mkdir -p "$logs"
started=$logs/.started
touch "$started"

run_target() {
  local target=$1
  mkdir -p "$corpus/$target" "$fuzz_reproducers/$target"
  # A target whose format has no magic strings has no dictionary and runs without one.
  local dict=()
  if [ -s "$fuzz_root/fuzz/dict/$target.dict" ]; then
    dict=(-dict="$fuzz_root/fuzz/dict/$target.dict")
  fi
  # New inputs go to the first folder (the corpus); the seeds are read as well. A finding ends
  # the run with a non-zero status too; the summary tells the two apart.
  local status=0
  fuzz_run "$target" "$fuzz_bin/$target" "$corpus/$target" "$fuzz_seeds/$target" \
    "${dict[@]}" -max_total_time="$seconds" "${fuzz_limits[@]}" \
    -artifact_prefix="$fuzz_reproducers/$target/" -print_final_stats=1 \
    >"$logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$logs/$target.status"
}

targets=()
for target_path in "$fuzz_bin"/*; do targets+=("$(basename "$target_path")"); done
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

found=0
broken=()
printf '%-10s %12s %8s %8s %8s  %s\n' target executions cov ft corpus findings
for target in "${targets[@]}"; do
  log=$logs/$target.log
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  units=$(grep -o 'corp: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  findings=$(find "$fuzz_reproducers/$target" -type f -newer "$started" | wc -l)
  if [ "$findings" -ne 0 ]; then found=1; fi
  # A run that stopped without a finding, or never got to run its inputs, did not fuzz.
  status=$(cat "$logs/$target.status" 2>/dev/null || echo missing)
  if [ "$status" != 0 ] && [ "$findings" -eq 0 ]; then broken+=("$target"); fi
  if [ "$status" = 0 ] && [ -z "$executions" ]; then broken+=("$target"); fi
  printf '%-10s %12s %8s %8s %8s  %s\n' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" \
    "${units:-?}" "$findings"
done
if [ "${#broken[@]}" -ne 0 ]; then
  echo "Some targets did not fuzz (see their logs in build-asan/fuzz/logs/): ${broken[*]}"
fi
if [ "$found" -ne 0 ]; then
  echo "Some targets found faults: see build-asan/fuzz/logs/ and fuzz/reproducers/"
fi
if [ "$found" -ne 0 ] || [ "${#broken[@]}" -ne 0 ]; then exit 1; fi
