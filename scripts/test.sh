#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: installs the dependencies,
# builds the plain and the sanitizer (ASan + UBSan) trees, starts the test
# desktop (Xvfb, window manager with tray, D-Bus, accessibility bus,
# PulseAudio with a virtual microphone) and the headless sway desktop, and
# runs CTest in both trees; then packs the plain tree into the Debian package
# and checks it, installed into /usr and purged again (tests/package/check.sh;
# needs root or sudo).
#   scripts/test.sh            both trees, then 20 s of fuzzing per fuzz target
#   scripts/test.sh plain      only the plain tree (quicker while developing)
#   scripts/test.sh asan       only the sanitizer tree
# Tests labelled "model" need a real Whisper model in TALVINKO_REAL_MODEL and
# are skipped, with a message, without one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
which=${1:-all}
case $which in all) kinds=(plain asan) ;; plain|asan) kinds=("$which") ;; *) echo "usage: $0 [all|plain|asan]" >&2; exit 2 ;; esac

t0=$SECONDS
bash scripts/setup.sh
echo "[test] setup took $((SECONDS - t0)) s"

for kind in "${kinds[@]}"; do
  t=$SECONDS
  bash scripts/build.sh "$kind"
  echo "[test] build ($kind) took $((SECONDS - t)) s"
done

ENVFILE=$(tests/desktop-env/desktop-env.sh start)
# The Wayland tests' headless sway runs beside it as an unprivileged user.
tests/desktop-env/sway-env.sh start >/dev/null
trap 'tests/desktop-env/desktop-env.sh stop; tests/desktop-env/sway-env.sh stop' EXIT
# shellcheck disable=SC1090
. "$ENVFILE"

# shellcheck source=../tests/sanitizers/env.sh
. tests/sanitizers/env.sh

status=0
for kind in "${kinds[@]}"; do
  dir=build; [[ $kind == asan ]] && dir=build-asan
  t=$SECONDS
  # Desktop tests share one X server and one keyboard focus: run them one at a time.
  ctest --test-dir "$dir" --output-on-failure -j2 -LE 'desktop|wayland|manual' || status=1
  ctest --test-dir "$dir" --output-on-failure -j1 -L desktop || status=1
  ctest --test-dir "$dir" --output-on-failure -j1 -L wayland || status=1
  echo "[test] tests ($kind) took $((SECONDS - t)) s"
done
if [[ " ${kinds[*]} " == *" plain "* ]]; then
  t=$SECONDS
  if deb=$(bash scripts/package.sh --from build); then
    bash tests/package/check.sh "$deb" build || status=1
  else
    status=1
  fi
  echo "[test] package took $((SECONDS - t)) s"
fi
if [[ $which == all ]]; then
  # The learning code's and the settings reader's fuzz targets (clang,
  # libFuzzer, ASan, UBSan) for a short fixed time; a crash, hang, oversized
  # output or a settings file that does not survive an assignment fails the run.
  t=$SECONDS
  bash tests/fuzz/learning/run.sh 20 || status=1
  bash tests/fuzz/settings/run.sh 20 || status=1
  echo "[test] fuzzing took $((SECONDS - t)) s"
fi
echo "[test] total $((SECONDS - t0)) s"
exit $status
