#!/usr/bin/env bash
# Gathers what the demo reads from disk next to the executables in build/run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run="$root/build/run"
mkdir -p "$run/source/HUD" "$run/source/render" "$run/data"
ln -sf "$root/build/demo" "$run/demo"
ln -sf "$root/build/demo-debug" "$run/demo-debug"
# The shaders as links to the sources, so that demo-debug sees an edit of the source tree at once.
for area in HUD render; do
    for shader in "$root"/source/$area/*.vs "$root"/source/$area/*.ps; do
        [ -e "$shader" ] && ln -sf "$shader" "$run/source/$area/"
    done
done
if [ -d "$root/build/data/font" ]; then
    ln -sfn "$root/build/data/font" "$run/data/font"
fi
# The generated content, which demo-debug lays over its archive and watches: a generator run
# again shows in the running demo.
if [ -d "$root/build/dat" ]; then
    ln -sfn "$root/build/dat" "$run/dat"
fi
