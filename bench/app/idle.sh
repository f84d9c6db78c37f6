#!/usr/bin/env bash
# The idle cost of the real program: CPU time, wake-ups (context switches of
# all its threads) and memory over a minute without dictation, with a forged
# model of tiny's dimensions loaded. Needs a plain build (scripts/build.sh)
# and starts the test desktop if none runs.
#   bench/app/idle.sh [seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds=${1:-60}
program="$ROOT/build/src/app/talvinko"
model="$ROOT/build/bench/recognition/models/tiny-text.bin"
[[ -x $program ]] || { echo "build first: scripts/build.sh plain" >&2; exit 1; }
cmake --build "$ROOT/build" --target bench_recognition_model >/dev/null

# shellcheck disable=SC1090
. "$("$ROOT/tests/desktop-env/desktop-env.sh" start)"
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/data/Talvinko/Models" "$home/run"
chmod 700 "$home/run"
cp "$model" "$home/data/Talvinko/Models/ggml-medium.bin"

XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
  "$program" >"$home/log" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "Hotkey listener started" "$home/log" && break; sleep 0.1; done
sleep 3 # let start-up settle

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
switches() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(switches)
sleep "$seconds"
t1=$(ticks); s1=$(switches)
echo "idle ${seconds} s: cpu $(( (t1 - t0) * 1000 / hz )) ms, context switches $((s1 - s0)) ($(awk -v n=$((s1 - s0)) -v s="$seconds" 'BEGIN {printf "%.1f", n / s}') per s), threads $(ls /proc/$pid/task | wc -l)"
grep -E 'VmRSS|VmHWM' "/proc/$pid/status" | tr -s ' ' | sed 's/^/memory: /'
