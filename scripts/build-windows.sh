#!/usr/bin/env bash
# Cross-builds the Windows executables and tests with mingw-w64 into build/windows. The content they
# carry comes from the Linux build in build/, which is built first. PhysicsFS and mpg123 are compiled
# from the pinned sources in ../shared/third_party when that folder is there, else fetched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/build.sh"
out="$root/build/windows"
third_party=$("$root/scripts/find-third-party.sh")
if [ ! -f "$out/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DDEMO_HOST_BUILD_DIR="$root/build" ${third_party:+-DDEMO_THIRD_PARTY_DIR="$third_party"} "${launcher[@]}"
fi
cmake --build "$out" -j "$(nproc)"
