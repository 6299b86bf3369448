#!/usr/bin/env bash
# Builds the browser version (WebAssembly modules, their loaders and the page) with Emscripten into
# build/web. The content it carries comes from the Linux build in build/, which is built first;
# DEMO_HOST_BUILD_DIR names another finished Linux build instead (and skips building build/).
# PhysicsFS, mpg123, glslang and SPIRV-Cross are compiled from the pinned sources in
# ../shared/third_party when that folder is there, else fetched; only the first build compiles them.
# Extra arguments go to the build tool (a target name, for instance).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
host=${DEMO_HOST_BUILD_DIR:-}
if [ -z "$host" ]; then
    "$root/scripts/build.sh"
    host="$root/build"
fi
out="$root/build/web"
third_party=$("$root/scripts/find-third-party.sh")
# Debian's Emscripten finds its JavaScript dependencies (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f "$out/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DDEMO_HOST_BUILD_DIR="$host" ${third_party:+-DDEMO_THIRD_PARTY_DIR="$third_party"} "${launcher[@]}"
fi
cmake --build "$out" -j "$(nproc)" "$@"
