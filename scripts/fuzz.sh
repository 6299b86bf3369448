#!/usr/bin/env bash
# Builds the libFuzzer targets of the asset readers with clang (address and undefined-behaviour
# sanitizers) into build/fuzz and runs each for the given number of seconds (default 30), keeping the
# corpus in build/fuzz/corpus. Crash inputs are written to build/fuzz/artifacts and fail the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
[ "$seconds" -gt 0 ] || exit 0
out="$root/build/fuzz"
if [ ! -f "$out/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" -j2
"$out/make_fuzz_seeds" "$out/seeds"
mkdir -p "$out/artifacts"
for target in model_text targa dds; do
    corpus="$out/corpus/$target"
    log="$out/$target.log"
    mkdir -p "$corpus"
    # The memory limits turn any allocation sized by a forged header into a reported failure.
    if ! "$out/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=1024 \
            -malloc_limit_mb=64 -artifact_prefix="$out/artifacts/$target-" "$corpus" "$out/seeds/$target" \
            >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "fuzz_$target failed; see $log" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: $runs inputs in ${seconds} s, no failure ($(ls "$corpus" | wc -l) in corpus)"
done
