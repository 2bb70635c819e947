#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in (with its decoder helper) and installs
# Velmo.vst3 into ~/.vst3. Nothing that only the tests need is built here: scripts/test.sh
# builds the test programs, the benchmarks and the sanitizer builds in the same build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMO_BUILD_DIR:-$root/build}"
jobs="${VELMO_JOBS:-$(nproc)}"

if [ "${VELMO_SKIP_DEPS:-0}" != 1 ]; then
    "$root/scripts/install-deps.sh"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs" --target VelmoBundle

if [ "${VELMO_SKIP_INSTALL:-0}" != 1 ]; then
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Velmo.vst3"
    cp -r "$build/Velmo_artefacts/Release/VST3/Velmo.vst3" "$HOME/.vst3/"
    echo "Installed $HOME/.vst3/Velmo.vst3"
fi
