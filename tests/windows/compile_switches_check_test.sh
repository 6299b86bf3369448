#!/usr/bin/env bash
# The check of compile_switches.sh on traces written here in the form of Wine's d3dcompiler trace:
# it passes the switches the drawing code asks for and fails each wrong flag word, among them the
# fade overlay's, whose "flags 0," also appears inside "effect_flags 0," on the same line.
# Usage: compile_switches_check_test.sh <compile_switches.sh>
set -euo pipefail
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# One D3DCompile2 line: filename, include, entry point, profile, flags, effect flags.
compile2() {
    echo "0024:trace:d3dcompiler:D3DCompile2 data 0000000000A1B2C0, data_size 812, filename $1, defines 0000000000000000, include $2, entry_point \"$3\", profile \"$4\", flags $5, effect_flags $6, secondary_flags 0, secondary_data 0000000000000000, secondary_data_size 0, shader 000000000021F8A0, error_messages 000000000021F8A8."
}
from_file() {
    echo "0024:trace:d3dcompiler:D3DCompileFromFile filename L\"source/HUD/$1\", defines 0000000000000000, include 0000000000000000, entry \"$2\", target \"$3\", flags1 0x800, flags2 0, code 000000000021F900, errors 000000000021F908"
}
# The trace as the demo makes it, with the fade overlay's two flag words as given.
trace() {
    compile2 '"LightVS"' 0000000000000001 LightVertexShader vs_5_0 0x5 0
    compile2 '"LightPS"' 0000000000000001 LightPixelShader ps_5_0 0x5 0
    compile2 '"SkyboxVS"' 0000000000000001 main vs_5_0 0x5 0
    compile2 '"SkyboxPS"' 0000000000000001 main ps_5_0 0x5 0
    compile2 '(null)' 0000000000000000 main vs_4_0 "$1" "$2"
    compile2 '(null)' 0000000000000000 main ps_4_0 "$1" "$2"
    from_file font.vs FontVertexShader vs_5_0
    from_file font.ps FontPixelShader ps_5_0
}

failed=0
# case <name> <fade flags> <fade effect flags> <pass|fail>
case_() {
    trace "$2" "$3" >"$dir/trace.txt"
    if "$check" --trace "$dir/trace.txt" >"$dir/out.txt" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$4" ]; then
        echo "FAILED: $1: the check said $got, expected $4" >&2
        cat "$dir/out.txt" >&2
        failed=1
    fi
}
case_ "both flag words 0" 0 0 pass
case_ "flags set, effect_flags 0" 0x1 0 fail
case_ "flags 0, effect_flags set" 0 0x1 fail
case_ "both set" 0x800 0x1 fail
[ $failed = 0 ] && echo "the check tells each flag word apart"
exit $failed
