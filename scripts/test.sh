#!/usr/bin/env bash
# Sets the machine up, builds, and runs the whole test suite headless (its own X server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" all
"$root/scripts/build.sh"
"$root/scripts/stage.sh"
cd "$root/build"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
jobs=$(nproc)
# -noreset: by default the X server resets whenever its last client leaves, which with tests coming and
# going refuses connections now and then (SDL then falls back to its invisible off-screen driver).
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j "$jobs" "$@"
# The Windows build, cross-compiled, and its tests under Wine (DEMO_WINDOWS=0 skips them).
if [ "${DEMO_WINDOWS:-1}" != 0 ]; then
    "$root/scripts/build-windows.sh"
    (cd "$root/build/windows" && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j "$jobs" "$@")
fi
# The browser build and its tests in headless Chromium (DEMO_WEB=0 skips them).
if [ "${DEMO_WEB:-1}" != 0 ]; then
    "$root/scripts/build-web.sh"
    (cd "$root/build/web" && ctest --output-on-failure -j "$jobs" "$@")
fi
# The release packages, made from both builds and run from their zips as a viewer runs them
# (DEMO_PACKAGE=0 skips them; they need the Windows and the browser builds).
if [ "${DEMO_PACKAGE:-1}" != 0 ] && [ "${DEMO_WINDOWS:-1}" != 0 ] && [ "${DEMO_WEB:-1}" != 0 ]; then
    "$root/tests/package/package_test.sh"
fi
# Each fuzz target of the asset readers runs briefly as well (DEMO_FUZZ_SECONDS=0 skips them).
"$root/scripts/fuzz.sh" "${DEMO_FUZZ_SECONDS:-30}"
