#!/usr/bin/env bash
# Runs every test of a build made by scripts/build.sh; the GUI tests need a display, so
# everything runs under a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMO_BUILD_DIR:-$root/build}"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
