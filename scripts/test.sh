#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DSCATTERVIEW_TESTS=ON -DSCATTERVIEW_BENCH=ON
cd "$build"
export QT_QPA_PLATFORM=xcb
# -noreset: an X server resets whenever its last client leaves, and refuses the connections that
# arrive meanwhile; with tests starting and ending in parallel that moment comes often.
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" ctest --output-on-failure -j"$(nproc)" "$@"
# Every test again, built with the address and undefined-behaviour sanitizers.
"$root/scripts/test-sanitizers.sh" "$@"
