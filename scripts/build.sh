#!/usr/bin/env bash
# Installs the dependencies, builds everything and installs Velmo.vst3 into ~/.vst3.
# Besides the plug-in build it makes a build of the plug-in library under AddressSanitizer and
# UBSan (with the hostile-input tests) and a small one of the engine's real-time parts under
# ThreadSanitizer, which scripts/test.sh runs too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMO_BUILD_DIR:-$root/build}"
jobs="${VELMO_JOBS:-$(nproc)}"

if [ "${VELMO_SKIP_DEPS:-0}" != 1 ]; then
    "$root/scripts/install-deps.sh"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"

if [ "${VELMO_SKIP_SANITIZERS:-0}" != 1 ]; then
    for sanitizer in address thread; do
        cmake -S "$root" -B "$build/sanitizer-$sanitizer" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_SANITIZER=$sanitizer
        cmake --build "$build/sanitizer-$sanitizer" -j"$jobs"
    done
fi

if [ "${VELMO_SKIP_INSTALL:-0}" != 1 ]; then
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Velmo.vst3"
    cp -r "$build/Velmo_artefacts/Release/VST3/Velmo.vst3" "$HOME/.vst3/"
    echo "Installed $HOME/.vst3/Velmo.vst3"
fi
