#!/usr/bin/env bash
# Runs the spectrum frame benchmark with FFTW (the plug-in's engine) and with the
# framework's fallback engine, and prints the time per frame side by side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMO_BUILD_DIR:-$root/build}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

args=(--benchmark_filter='BM_FFTProcessorFrame|BM_FrequencyOnlyTransform' --benchmark_repetitions="${VELMO_BENCH_REPS:-5}"
      --benchmark_report_aggregates_only=true --benchmark_format=json)
"$build/bench/VelmoBench" "${args[@]}" > "$out/fftw.json"
"$build/bench/VelmoBenchFftFallback" "${args[@]}" > "$out/fallback.json"

python3 - "$out/fftw.json" "$out/fallback.json" <<'PY'
import json, sys
def medians(path):
    rows = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows[b["run_name"]] = (b["cpu_time"], b.get("core_share_ovl64_48k"))
    return rows
fftw, fallback = medians(sys.argv[1]), medians(sys.argv[2])
print(f"{'benchmark (median cpu time)':<34}{'fftw us':>10}{'fallback us':>13}{'ratio':>8}{'core fftw':>11}{'core fallback':>15}")
for name in fftw:
    (t1, c1), (t2, c2) = fftw[name], fallback[name]
    size = 1 << int(name.split("/")[-1])
    shares = f"{c1 * 100:>10.2f}%{c2 * 100:>14.2f}%" if c1 is not None else ""
    print(f"{name.replace('BM_', '') + f' ({size})':<34}{t1:>10.1f}{t2:>13.1f}{t2 / t1:>8.2f}{shares}")
PY
