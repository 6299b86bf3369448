#!/usr/bin/env bash
# Gathers what the demo reads from disk next to the executables in build/run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run="$root/build/run"
mkdir -p "$run/source/HUD" "$run/data"
ln -sf "$root/build/demo" "$run/demo"
ln -sf "$root/build/demo-debug" "$run/demo-debug"
for shader in "$root"/source/HUD/*.vs "$root"/source/HUD/*.ps; do
    [ -e "$shader" ] && ln -sf "$shader" "$run/source/HUD/"
done
if [ -d "$root/build/data/font" ]; then
    ln -sfn "$root/build/data/font" "$run/data/font"
fi
