#!/usr/bin/env bash
# What reaches the platform's HLSL compiler when the demo starts, seen by an independent witness:
# Wine's own trace of its d3dcompiler calls. The demo (with its overlay) starts headless under
# WINEDEBUG=trace+d3dcompiler and draws one frame; every shader must have been compiled with the
# source name, include handler, entry point, profile and switches the drawing code asks for.
# Usage: compile_switches.sh <Windows build folder>
#        compile_switches.sh --trace <file>   checks a trace taken before (the check's own test)
set -euo pipefail
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
if [ "${1:-}" = --trace ]; then
    cp "$2" "$run/trace.txt"
else
    build=$(cd "$1" && pwd)
    # The overlay's files, relative to the working folder as the demo reads them.
    mkdir -p "$run/data" "$run/source"
    ln -s "$build/data/font" "$run/data/font"
    ln -s "$(cd "$(dirname "$0")/../.." && pwd)/source/HUD" "$run/source/HUD"
    cd "$run"
    WINEDEBUG=trace+d3dcompiler wine "$build/demo_snapshots.exe" --hud "$run/pictures" 64x36 10 0 2>"$run/trace.txt" >/dev/null ||
        { tail -n 20 "$run/trace.txt" >&2; echo "FAILED: demo_snapshots did not run" >&2; exit 1; }
fi

calls=$(grep -E 'D3DCompile2|D3DCompileFromFile' "$run/trace.txt" | grep -E 'trace:' || true)
[ -n "$calls" ] || { echo "FAILED: no compiler calls in the trace" >&2; exit 1; }
echo "$calls" | sed -E 's/^.*(D3DCompile[A-Za-z0-9]*)/\1/'

failed=0
# expect <what> <pattern of the call's line>...: one traced call must match every pattern.
expect() {
    local what=$1
    shift
    local lines=$calls
    for pattern in "$@"; do
        lines=$(grep -E -- "$pattern" <<<"$lines" || true)
    done
    if [ -z "$lines" ]; then
        echo "FAILED: $what: no call with $*" >&2
        failed=1
    fi
}
# The standard file-include handler is the pointer value 1; none is a null pointer. Wine's line
# names flags, effect_flags and secondary_flags: a flag word is matched with the space before it.
standard='include 0*1[,.]'
none='include (0+|\(nil\)|NULL)[,.]'
for stage in VS PS; do
    profile=$([ $stage = VS ] && echo vs_5_0 || echo ps_5_0)
    entry=$([ $stage = VS ] && echo LightVertexShader || echo LightPixelShader)
    expect "light $stage" 'D3DCompile2' "filename \"Light$stage\"" "$standard" "entry_point \"$entry\"" \
        "profile \"$profile\"" ' flags 0x5,'
    expect "sky $stage" 'D3DCompile2' "filename \"Skybox$stage\"" "$standard" 'entry_point "main"' \
        "profile \"$profile\"" ' flags 0x5,'
done
# The fade overlay: no source name, no include handler, both flag words 0.
for profile in vs_4_0 ps_4_0; do
    expect "fade $profile" 'D3DCompile2' 'filename (\(null\)|NULL|"")' "$none" 'entry_point "main"' \
        "profile \"$profile\"" ' flags 0,' ' effect_flags 0,'
done
# The overlay's font shaders, from their files: no include handler, strictness.
expect "font vertex shader" 'D3DCompileFromFile' 'font\.vs' "$none" 'FontVertexShader' 'vs_5_0' 'flags1 0x800'
expect "font pixel shader" 'D3DCompileFromFile' 'font\.ps' "$none" 'FontPixelShader' 'ps_5_0' 'flags1 0x800'
[ $failed = 0 ] || exit 1
echo "every shader compiled with its own switches"
