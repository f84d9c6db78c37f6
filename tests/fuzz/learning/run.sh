#!/usr/bin/env bash
# Builds the learning fuzz targets with clang and libFuzzer (plus ASan and
# UBSan) and runs each for a fixed time.
#   tests/fuzz/learning/run.sh [seconds per target] [build dir]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
seconds=${1:-10}
dir=${2:-$ROOT/build-fuzz}
targets=(fuzz_learning_importer fuzz_learning_normalizer)

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVINKO_SANITIZE=ON -DTALVINKO_FUZZ=ON -DTALVINKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]}" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets run side by side, one per core.
run() {
  local t=$1 corpus="$dir/fuzz-corpus/$1" log="$dir/$1.log" status=0
  mkdir -p "$corpus"
  # A hang is an input that takes more than 10 s; each input is at most 4 KiB.
  "$dir/tests/learning/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -rss_limit_mb=2048 -print_final_stats=1 >"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    tail -n 60 "$log"
    return "$status"
  fi
  echo "[fuzz] $t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions in $seconds s"
}
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=$?
done
exit "$status"
