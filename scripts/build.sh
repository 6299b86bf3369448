#!/usr/bin/env bash
# Configures (once) and builds into build/ at the repository root; incremental. With target names
# as arguments only those (and what they need) are built, else everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake --build build -j "$(nproc)" "${targets[@]}"
