#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [plain|asan]     (default plain: build/, asan: build-asan/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind=${1:-plain}
case $kind in
  plain) dir="$ROOT/build";      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)  dir="$ROOT/build-asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DTALVINKO_SANITIZE=ON) ;;
  *) echo "usage: $0 [plain|asan]" >&2; exit 2 ;;
esac
cmake -S "$ROOT" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"${TALVINKO_JOBS:-$(nproc)}"
