#!/usr/bin/env bash
# What a present costs beyond showing the picture, seen by an independent witness: Wine's own trace
# of the Direct3D 11 calls. Presents that nobody reads back (headless and on a window, with one
# sample and with several) must neither copy nor resolve the back buffer; once read-back is asked
# for on a window, the copies must show up in the same trace (so the witness does see them).
# Usage: present_copies.sh <Windows build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT

# copies <program> <test filter>: the copy and resolve calls the tests made, as traced.
copies() {
    WINEDEBUG=trace+d3d11 wine "$build/$1" --gtest_filter="$2" 2>"$trace" >/dev/null ||
        { tail -n 20 "$trace" >&2; echo "FAILED: $1 $2 did not pass" >&2; exit 1; }
    grep -cE 'trace:d3d11:d3d11_device_context_(CopyResource|CopySubresourceRegion|ResolveSubresource)' "$trace" || true
}

failed=0
unread=$(copies gpu_tests.exe '*Presenting.WarmFramesAllocateNothing/*')
echo "headless presents, never read back: $unread copies or resolves"
[ "$unread" = 0 ] || { echo "FAILED: headless presents copy the back buffer" >&2; failed=1; }
unread=$(copies d3d11_tests.exe 'WindowSwapChain.ReadBackIsRefusedUnlessAsked')
echo "window presents, read-back not asked for: $unread copies or resolves"
[ "$unread" = 0 ] || { echo "FAILED: window presents copy the back buffer unasked" >&2; failed=1; }
asked=$(copies d3d11_tests.exe 'WindowSwapChain.EachPresentReadsBackOnceAsked')
echo "window presents, read-back asked for: $asked copies or resolves"
[ "$asked" -gt 0 ] || { echo "FAILED: the trace shows no copies even where read-back needs them" >&2; failed=1; }
[ $failed = 0 ] || exit 1
echo "presents copy nothing unless read-back asks"
