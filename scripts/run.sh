#!/usr/bin/env bash
# Sets everything up, builds Talvinko and starts it on the current desktop.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh" plain
exec "$ROOT/build/src/shell/talvinko" "$@"
