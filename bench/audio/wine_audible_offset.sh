#!/usr/bin/env bash
# audible_offset.exe under Wine, on waveOut played in real time without a sound card: ALSA's file
# plugin hands what Wine plays to a pipe that paced_reader (from the Linux build) empties at 44100
# frames per second, and discards it. Prints audible_offset's table.
#
# Usage: wine_audible_offset.sh [seconds]   (default 60), from anywhere; needs build/ and build/windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
windows="$root/build/windows"
reader="$root/build/bench/audio/paced_reader"
for needed in "$windows/audible_offset.exe" "$reader"; do
    [ -e "$needed" ] || { echo "wine_audible_offset.sh: $needed is missing: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
reader_pid=
cleanup() {
    [ -z "$reader_pid" ] || kill "$reader_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/played"
# The null device behind the file plugin is never paced: the pipe is.
cat >"$work/.asoundrc" <<ASOUNDRC
pcm.!default {
    type file
    slave.pcm "null"
    file "$work/played"
    format "raw"
}
ASOUNDRC
"$reader" 176400 <"$work/played" &
reader_pid=$!
cd "$windows"
WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all HOME="$work" DEMO_MP3_FIXTURE_DIR="$root/build/test-fixtures/mp3" \
    wine ./audible_offset.exe "$seconds"
