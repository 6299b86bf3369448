#!/usr/bin/env bash
# Runs a command on an X server of its own: a screen of the given size that no other test draws on,
# so the command may search windows by name and take screenshots of the whole screen.
# Usage: own_display.sh WIDTHxHEIGHT command [args...]
set -euo pipefail
size=$1
shift
dir=$(mktemp -d)
# The server picks a free display number and writes it to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
done
if [ ! -s "$dir/display" ]; then
    echo "own_display.sh: the X server did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
