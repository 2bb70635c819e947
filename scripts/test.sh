#!/usr/bin/env bash
# Builds what the tests need, incrementally, and runs every test. Run scripts/build.sh first (it
# installs the dependencies). In the plug-in's build folder it builds the test programs and the
# benchmarks; beside them a build of the whole plug-in library under AddressSanitizer and UBSan
# (with the hostile-input tests) and one of the engine's real-time parts under ThreadSanitizer.
# The plug-in build's tests run under a virtual X server (the GUI tests need a display), then
# the sanitizer builds' tests. Arguments are passed to every ctest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMO_BUILD_DIR:-$root/build}"
jobs="${VELMO_JOBS:-$(nproc)}"

configure() {
    # A configured folder is left alone: the build step reconfigures it when a CMake file changed.
    if [ ! -f "$1/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$1" "${@:2}"
    fi
}

sanitizers=(address thread)
if [ "${VELMO_SKIP_SANITIZERS:-0}" = 1 ]; then
    sanitizers=()
fi

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
for sanitizer in "${sanitizers[@]}"; do
    configure "$build/sanitizer-$sanitizer" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_SANITIZER="$sanitizer"
    cmake --build "$build/sanitizer-$sanitizer" -j"$jobs"
done

status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" || status=1

for sanitizer in "${sanitizers[@]}"; do
    echo "== tests under the $sanitizer sanitizer"
    ctest --test-dir "$build/sanitizer-$sanitizer" --output-on-failure -j"$(nproc)" "$@" || status=1
done
exit $status
