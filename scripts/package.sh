#!/usr/bin/env bash
# Builds Talvinko's Debian package, talvinko_<version>_<arch>.deb (CPack).
#   scripts/package.sh              sets everything up, builds a release tree
#                                   (build-release/) and packs it
#   scripts/package.sh --from DIR   packs a tree that is already built, such
#                                   as the tests' build/ (debug information
#                                   is stripped while packing)
# The package is written into the tree's folder; its path is the only line
# on standard output.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
die() { printf '[package] ERROR: %s\n' "$*" >&2; exit 1; }

case ${1:-} in
  "")
    dir="$ROOT/build-release"
    bash "$ROOT/scripts/setup.sh" >&2
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTALVINKO_BUILD_TESTS=OFF -DTALVINKO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" >&2
    ;;
  --from)
    [[ -n ${2:-} ]] || die "usage: $0 [--from BUILD-DIR]"
    dir="$(cd "$2" && pwd)"
    [[ -f $dir/CPackConfig.cmake ]] || die "$dir is no configured build tree (no CPackConfig.cmake); run scripts/build.sh first"
    cmake --build "$dir" -j"$(nproc)" >&2
    ;;
  *) die "usage: $0 [--from BUILD-DIR]" ;;
esac

rm -f "$dir"/talvinko_*.deb
(cd "$dir" && cpack --config CPackConfig.cmake -B "$dir" >"$dir/cpack.log" 2>&1) \
  || { cat "$dir/cpack.log" >&2; die "cpack failed"; }
shopt -s nullglob
debs=("$dir"/talvinko_*.deb)
((${#debs[@]} == 1)) || die "cpack made ${#debs[@]} packages in $dir"
echo "[package] $(basename "${debs[0]}"): $(du -h "${debs[0]}" | cut -f1)" >&2
echo "${debs[0]}"
