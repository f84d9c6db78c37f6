#!/usr/bin/env bash
# Runs every desktop test (CTest label "desktop") N times in the chosen build
# tree(s), on a test desktop of its own, and prints per test how many runs
# passed. Exits nonzero when any run failed. The trees must be built already
# (scripts/build.sh plain|asan).
#   tests/desktop-env/repeat.sh N [plain|asan|all] [REGEX]
#     N      rounds; each round runs every desktop test once, one at a time
#     REGEX  only the desktop tests whose names match (ctest -R)
# The output of every round is kept in <tree>/repeat/round-K.log, so a
# failure can be read afterwards. DESKTOP_ENV_DIR chooses the desktop's state
# folder as for desktop-env.sh; a desktop already running there is used and
# left running, one started here is stopped at the end.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
usage() { echo "usage: $0 N [plain|asan|all] [REGEX]" >&2; exit 2; }
rounds=${1:-}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage
which=${2:-all}
filter=${3:-}
case $which in all) kinds=(plain asan) ;; plain|asan) kinds=("$which") ;; *) usage ;; esac

for kind in "${kinds[@]}"; do
  dir=build; [[ $kind == asan ]] && dir=build-asan
  [[ -f $dir/CTestTestfile.cmake ]] || { echo "[repeat] no $dir/: run scripts/build.sh $kind first" >&2; exit 2; }
done

ours=0
tests/desktop-env/desktop-env.sh status >/dev/null 2>&1 || ours=1
ENVFILE=$(tests/desktop-env/desktop-env.sh start)
((ours)) && trap 'tests/desktop-env/desktop-env.sh stop' EXIT
# shellcheck disable=SC1090
. "$ENVFILE"
# shellcheck source=../sanitizers/env.sh
. tests/sanitizers/env.sh

status=0
for kind in "${kinds[@]}"; do
  dir="$ROOT/build"; [[ $kind == asan ]] && dir="$ROOT/build-asan"
  out="$dir/repeat"
  rm -rf "$out"
  mkdir -p "$out"
  args=(--test-dir "$dir" -L desktop -j1 --output-on-failure)
  [[ -n $filter ]] && args+=(-R "$filter")
  t0=$SECONDS
  for ((r = 1; r <= rounds; r++)); do
    t=$SECONDS
    result=passed
    ctest "${args[@]}" --output-junit "$out/round-$r.xml" >"$out/round-$r.log" 2>&1 || { result=FAILED; status=1; }
    echo "[repeat] $kind round $r/$rounds: $result in $((SECONDS - t)) s"
  done
  echo "[repeat] $kind: $rounds rounds in $((SECONDS - t0)) s; runs passed per test:"
  python3 - "$out" "$rounds" <<'EOF' || status=1
import glob, os, sys
import xml.etree.ElementTree as ET
out, rounds = sys.argv[1], int(sys.argv[2])
passed, failed = {}, {}
for path in sorted(glob.glob(os.path.join(out, "round-*.xml"))):
    r = int(os.path.basename(path)[6:-4])
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        passed.setdefault(name, 0)
        ok = case.get("status") == "run" and case.find("failure") is None and case.find("error") is None
        if ok:
            passed[name] += 1
        else:
            failed.setdefault(name, []).append(r)
width = max((len(n) for n in passed), default=0)
for name in sorted(passed):
    line = f"  {passed[name]:3d}/{rounds}  {name}"
    if name in failed:
        line = f"{line:<{width + 12}}  failed in round(s) {', '.join(map(str, sorted(failed[name])))}"
    print(line)
if not passed:
    print("  no desktop tests found")
    sys.exit(1)
sys.exit(1 if failed or any(v != rounds for v in passed.values()) else 0)
EOF
  echo "[repeat] $kind: logs in $out/round-*.log"
done
exit $status
