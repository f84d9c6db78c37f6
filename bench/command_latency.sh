#!/usr/bin/env bash
# Exec-to-receipt time of `talvinko --toggle` against a running instance:
# from the exec of the command to its exit after the instance's receipt
# (an upper bound of exec-to-instance), and `talvinko --version` (the same
# exec without the socket) for comparison. Runs inside the environment of
# a started Talvinko.
#   bench/command_latency.sh PROGRAM [RUNS]
set -euo pipefail
program=$1
runs=${2:-20}
measure() { # label args...
  local label=$1; shift
  local times=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N); "$program" "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '{a[NR]=$1} END {
    printf "%s: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n", label, a[int((NR+1)/2)]/1000, a[1]/1000, a[NR]/1000, NR}'
}
measure "--version (exec only)" --version
measure "--toggle (exec to receipt)" --toggle
