#!/usr/bin/env bash
# Builds demo-debug with AddressSanitizer and UndefinedBehaviorSanitizer (clang) into build/sanitize
# and runs it on an X server of its own: "Demo" pressed in the dialog, the debug keys tried, the given
# seconds of demo time (default 20), then Escape. Fails when the demo does not exit with 0 or a
# sanitizer reports anything; the reports are kept in build/sanitize/reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
out="$root/build/sanitize"
if [ ! -f "$out/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_SANITIZE=ON \
        "${launcher[@]}" >/dev/null
fi
cmake --build "$out" --target demo-debug -j "$(nproc)"

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
mkdir -p "$run/source/HUD" "$run/data"
ln -s "$out/demo-debug" "$run/demo-debug"
ln -s "$root"/source/HUD/font.vs "$root"/source/HUD/font.ps "$run/source/HUD/"
ln -s "$out/data/font" "$run/data/font"
reports="$out/reports"
rm -rf "$reports"
mkdir -p "$reports"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/sanitizer"
export LSAN_OPTIONS="suppressions=${DEMO_LSAN_SUPPRESSIONS:-$root/scripts/sanitize-suppressions.txt}:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/sanitizer"
cd "$run"
code=0
"$root/tests/app/end_to_end/own_display.sh" 1280x720 bash -c '
    set -u
    ./demo-debug >"'"$reports"'/output.txt" 2>&1 &
    pid=$!
    dialog=$(xdotool search --sync --onlyvisible --pid $pid --name "^Configuration$" | head -n1)
    xdotool windowfocus --sync "$dialog" key Return
    window=$(xdotool search --sync --onlyvisible --pid $pid --name "^Engine$" | head -n1)
    # The first frame shows the stars faintly through the fade: wait until the screen is not black.
    started=$(date +%s)
    until [ "$(import -silent -window root -format "%[fx:maxima]" info: 2>/dev/null)" != "0" ]; do
        if ! kill -0 $pid 2>/dev/null; then break; fi
        sleep 1
    done
    echo "first frame after $(( $(date +%s) - started )) s; running '"$seconds"' s of demo time"
    # The debug keys first: scene 1 and back to scene 2 (which restarts the clock), the hand-turned
    # camera, a pause and a resume, then the demo runs on for the given time.
    xdotool windowfocus --sync "$window" key --delay 400 F1 F2 F3 d a F3 space space
    sleep '"$seconds"'
    xdotool windowfocus --sync "$window" key Escape
    wait $pid
    code=$?
    echo "demo-debug exited with $code"
    exit $code
' || code=$?
found=0
for report in "$reports"/sanitizer.*; do
    [ -e "$report" ] || continue
    found=1
    echo "== $report"
    cat "$report"
done
if [ "$found" != 0 ]; then
    echo "sanitize.sh: the sanitizers reported problems" >&2
    exit 1
fi
echo "sanitize.sh: nothing reported"
exit "$code"
