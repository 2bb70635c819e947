#!/usr/bin/env bash
# Runs every test of a build made by scripts/build.sh: the plug-in build's tests under a
# virtual X server (the GUI tests need a display), then the sanitizer builds' tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMO_BUILD_DIR:-$root/build}"
status=0

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" || status=1

for sanitizer in address thread; do
    if [ -d "$build/sanitizer-$sanitizer" ]; then
        echo "== tests under the $sanitizer sanitizer"
        ctest --test-dir "$build/sanitizer-$sanitizer" --output-on-failure -j"$(nproc)" "$@" || status=1
    fi
done
exit $status
