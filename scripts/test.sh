#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core tests also
# under the address and undefined-behaviour sanitizers, the window and
# browser tests under Xvfb with a session bus when there is no display. The
# end-to-end road runs a second time on Wayland, in a headless weston that
# its test starts for itself.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}

./scripts/build.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLORN_CORE_ONLY=ON \
  -DQUILLORN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$JOBS"

export GSK_RENDERER=cairo
status=0
echo "== core tests, with address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$JOBS" || status=1

echo "== all tests"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  ctest --test-dir build --output-on-failure || status=1
else
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    ctest --test-dir build --output-on-failure || status=1
fi
exit $status
