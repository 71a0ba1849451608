#!/usr/bin/env bash
# Builds and runs the benchmarks (under Xvfb when there is no display) and
# prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
export GSK_RENDERER=cairo
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$@"; fi
}
for b in build/bench/*_bench; do
  echo "== $(basename "$b")"
  run "$b"
done
