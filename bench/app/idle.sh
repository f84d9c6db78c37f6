#!/usr/bin/env bash
# The idle cost of the real program: CPU time, wake-ups (context switches of
# all its threads) and memory over a minute without dictation, with a forged
# model of tiny's dimensions loaded. Needs a plain build (scripts/build.sh)
# and starts the test desktop if none runs.
#   bench/app/idle.sh [seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds=${1:-60}
program="$ROOT/build/src/shell/talvinko"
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
# Per thread "tid switches", so threads that end meanwhile drop out of both ends.
switches() { for t in /proc/"$pid"/task/*; do echo "${t##*/} $(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")"; done; }
hz=$(getconf CLK_TCK)
t0=$(ticks); switches >"$home/s0"
sleep "$seconds"
t1=$(ticks); switches >"$home/s1"
woken=$(awk 'NR == FNR {before[$1] = $2; next} ($1 in before) {n += $2 - before[$1]} END {print n + 0}' "$home/s0" "$home/s1")
echo "idle ${seconds} s: cpu $(( (t1 - t0) * 1000 / hz )) ms, context switches $woken ($(awk -v n="$woken" -v s="$seconds" 'BEGIN {printf "%.2f", n / s}') per s), threads $(ls /proc/$pid/task | wc -l)"
grep -E 'VmRSS|VmHWM' "/proc/$pid/status" | tr -s ' ' | sed 's/^/memory: /'
