#!/usr/bin/env bash
# The same frames of the demo from both builds, compared: the Windows build (Direct3D 11 under Wine)
# and the Linux build (OpenGL) each run the demo headless with the clock stepped frame by frame, so
# both pictures show exactly the same demo time. Prints the peak signal-to-noise ratio of each pair
# and fails when one is below the floor. The pictures stay in <Windows build>/frames-compared.
# Usage: compare_with_linux.sh <Windows build folder> <Linux build folder>
set -euo pipefail
windows=$1
linux=$2
size=640x360
fps=10
times=(2 8 20 35 46 55)
# Both renderers are Mesa's llvmpipe underneath; the rest is each driver's own rounding and the
# block-compressed sky decoded by different code.
floor_db=40
out="$windows/frames-compared"
rm -rf "$out"
mkdir -p "$out/windows" "$out/linux"
wine "$windows/demo_snapshots.exe" "$out/windows" "$size" "$fps" "${times[@]}"
for t in "${times[@]}"; do
    "$linux/demo-capture" --snapshot "$t" -o "$out/linux/snapshot-$t.png" --size "$size" --fps "$fps" >/dev/null
done
worst=
for t in "${times[@]}"; do
    # PSNR over the RGB channels: "inf" for identical pictures.
    psnr=$(compare -metric PSNR "$out/windows/snapshot-$t.png" "$out/linux/snapshot-$t.png" \
        "$out/difference-$t.png" 2>&1 || true)
    differing=$(compare -metric AE -fuzz 5% "$out/windows/snapshot-$t.png" "$out/linux/snapshot-$t.png" null: 2>&1 || true)
    echo "demo time $t s: PSNR $psnr dB, $differing of $((640 * 360)) pixels differ by more than 5%"
    if [ "$psnr" != inf ] && ! awk -v p="$psnr" -v f="$floor_db" 'BEGIN { exit !(p >= f) }'; then
        worst="$worst $t"
    fi
done
[ -z "$worst" ] || { echo "FAILED: below $floor_db dB at demo times:$worst" >&2; exit 1; }
echo "Windows and Linux frames agree"
