#!/usr/bin/env bash
# Builds the settings reader's fuzz target with clang and libFuzzer (plus
# ASan and UBSan) and runs it for a fixed time from the seed corpus.
#   tests/fuzz/settings/run.sh [seconds] [build dir]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
seconds=${1:-10}
dir=${2:-$ROOT/build-fuzz}
t=fuzz_settings_reader

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVINKO_SANITIZE=ON -DTALVINKO_FUZZ=ON -DTALVINKO_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target "$t" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=0"
# Every assignment syncs the file to disk; in memory that costs nothing.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
corpus="$dir/fuzz-corpus/$t"
mkdir -p "$corpus"
log="$dir/$t.log"
status=0
# New inputs go to the first folder; the seeds stay as they are. The seeds
# nest up to 20 kB deep, so inputs may be that long.
"$dir/tests/os/fuzz/$t" "$corpus" "$ROOT/tests/fuzz/settings/corpus" -max_total_time="$seconds" -timeout=10 \
  -max_len=24576 -rss_limit_mb=2048 -print_final_stats=1 >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  tail -n 60 "$log"
  exit "$status"
fi
echo "[fuzz] $t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions in $seconds s"
