#!/usr/bin/env bash
# Configures (once) and builds into build/ at the repository root; incremental. With target names
# as arguments only those (and what they need) are built, else everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# A folder configured on a machine set up for the demo alone left the tests out; asked for everything
# once they can be built, it is configured again.
if [ ! -f build/build.ninja ] ||
    { [ $# -eq 0 ] && grep -qx 'DEMO_WITHOUT_TESTS:INTERNAL=ON' build/CMakeCache.txt 2>/dev/null; }; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake --build build -j "$(nproc)" "${targets[@]}"
