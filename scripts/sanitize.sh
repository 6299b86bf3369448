#!/usr/bin/env bash
# Two runs under clang's sanitizers; each fails when a sanitizer reports anything.
#
# The address run builds demo-debug with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/sanitize and runs it on an X server of its own: "Demo" pressed in the dialog, the debug keys
# tried, the given seconds of demo time (default 20), then Escape; it also fails when the demo does
# not exit with 0. The reports are kept in build/sanitize/reports.
#
# The thread run builds the code that runs on threads of ours with ThreadSanitizer into
# build/sanitize-threads and runs its tests (the stream layer and its output devices, the clock on
# them, the background work, the block decode queue, the sky file's read ahead), then demo-debug as
# above for a few seconds. Reports inside third-party libraries are suppressed by library name only
# (scripts/sanitize-thread-suppressions.txt). The reports are kept in build/sanitize-threads/reports.
#
# Usage: sanitize.sh [address|threads|both] [seconds]   (default: both 20; a number alone is seconds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=both
case "${1:-}" in
    address | threads | both) runs=$1; shift ;;
esac
seconds=${1:-20}

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# configure <build folder> <CMake switches...>
configure() {
    local out=$1
    shift
    if [ ! -f "$out/build.ninja" ]; then
        CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" \
            "${launcher[@]}" >/dev/null
    fi
}

# Prints the sanitizers' reports in <reports folder>; false when there are any.
no_reports() {
    local found=0
    for report in "$1"/sanitizer.*; do
        [ -e "$report" ] || continue
        found=1
        echo "== $report"
        cat "$report"
    done
    [ "$found" = 0 ]
}

# run_demo <build folder> <reports folder> <seconds>: demo-debug as a user runs it, with the debug keys.
run_demo() {
local out=$1 reports=$2 seconds=$3
local run
run=$(mktemp -d)
mkdir -p "$run/source/HUD" "$run/data"
ln -s "$out/demo-debug" "$run/demo-debug"
ln -s "$root"/source/HUD/font.vs "$root"/source/HUD/font.ps "$run/source/HUD/"
ln -s "$out/data/font" "$run/data/font"
local code=0
(cd "$run" && "$root/tests/app/end_to_end/own_display.sh" 1280x720 bash -c '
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
') || code=$?
rm -rf "$run"
return "$code"
}

export SDL_AUDIODRIVER=dummy
status=0

if [ "$runs" != threads ]; then
    out="$root/build/sanitize"
    configure "$out" -DDEMO_SANITIZE=ON
    cmake --build "$out" --target demo-debug -j "$(nproc)"
    reports="$out/reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    code=0
    ASAN_OPTIONS="detect_leaks=1:log_path=$reports/sanitizer" \
    LSAN_OPTIONS="suppressions=${DEMO_LSAN_SUPPRESSIONS:-$root/scripts/sanitize-suppressions.txt}:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/sanitizer" \
        run_demo "$out" "$reports" "$seconds" || code=$?
    if ! no_reports "$reports"; then
        echo "sanitize.sh: the address run's sanitizers reported problems" >&2
        status=1
    elif [ "$code" != 0 ]; then
        status=$code
    else
        echo "sanitize.sh: the address run reported nothing"
    fi
fi

if [ "$runs" != address ]; then
    out="$root/build/sanitize-threads"
    configure "$out" -DDEMO_SANITIZE_THREADS=ON
    tests=(tests/audio/audio_tests tests/platform/background_work_thread_test tests/gpu/block_decode_cpu_test
           tests/assets/asset_gpu_tests)
    targets=(demo-debug)
    for test in "${tests[@]}"; do targets+=("$(basename "$test")"); done
    cmake --build "$out" --target "${targets[@]}" -j "$(nproc)"
    reports="$out/reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    export TSAN_OPTIONS="log_path=$reports/sanitizer:suppressions=$root/scripts/sanitize-thread-suppressions.txt:second_deadlock_stack=1"
    for test in "${tests[@]}"; do
        echo "== $test"
        (cd "$out" && DEMO_BUILD_DIR="$out" DEMO_SOURCE_DIR="$root" "./$test" --gtest_brief=1) || status=1
    done
    # A few seconds of the demo: Mesa's own threads beside ours.
    code=0
    run_demo "$out" "$reports" "${DEMO_THREAD_RUN_SECONDS:-5}" || code=$?
    [ "$code" = 0 ] || status=$code
    if ! no_reports "$reports"; then
        echo "sanitize.sh: the thread run's sanitizer reported problems" >&2
        status=1
    else
        echo "sanitize.sh: the thread run reported nothing"
    fi
fi
exit "$status"
