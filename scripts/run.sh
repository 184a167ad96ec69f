#!/usr/bin/env bash
# Installs what is missing, builds and starts scatterview.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DSCATTERVIEW_TESTS=OFF -DSCATTERVIEW_BENCH=OFF
exec "${BUILD_DIR:-$root/build}/sources/scatterview" "$@"
