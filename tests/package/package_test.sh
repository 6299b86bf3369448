#!/usr/bin/env bash
# The release packages as a viewer gets them. scripts/package.sh runs twice: into dist/, then into a
# folder of its own with a two-second video, and the zips of both runs must be the same bytes. No
# file the packages carry names a folder of the building machine. Each zip is unpacked into an
# empty folder and run from there: demo.exe and demo-debug.exe under Wine (the dialog answered, the
# demo shown, Escape, exit code 0, the overlay only in demo-debug), the page served on 127.0.0.1 in
# headless Chromium (dialog, demo, no console error). The video is probed for its streams.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tests="$root/tests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {
    local name=$1
    shift
    if "$@" >"$work/output.txt" 2>&1; then
        echo "PASSED  $name"
    else
        echo "FAILED  $name"
        sed 's/^/    /' "$work/output.txt"
        failures=$((failures + 1))
    fi
}

"$root/scripts/package.sh"
"$root/scripts/package.sh" --video=2 --out "$work/again"

same_bytes() {
    for zip in "$root"/dist/orvane-alpha-*.zip; do
        cmp "$zip" "$work/again/$(basename "$zip")" || return 1
    done
    (cd "$work/again" && sha256sum --check --quiet SHA256SUMS)
}
check "two runs give the same zips, and their sums hold" same_bytes

for package in windows-x64 web source; do
    unzip -q "$root/dist/orvane-alpha-$package.zip" -d "$work/$package"
done
windows="$work/windows-x64/orvane-alpha-windows-x64"
web="$work/web/orvane-alpha-web"

# The folders of this machine that a build could write into what it makes.
no_build_paths() {
    local third_party
    third_party=$(sed -n 's/^DEMO_THIRD_PARTY_DIR:PATH=//p' "$root/build/windows/CMakeCache.txt")
    for file in "$windows"/*.exe "$web"/*.wasm "$web"/*.js; do
        for folder in "$root" ${third_party:+"$third_party"}; do
            if grep -F -q -a "$folder" "$file"; then
                echo "$(basename "$file") names $folder:"
                grep -F -a -o ".\{0,40\}$folder[^\"' ]*" "$file" | head -n 3
                return 1
            fi
        done
    done
}
check "the executables and modules name no folder of the building machine" no_build_paths

expected_files() {
    local listing
    listing=$(cd "$windows" && find . -type f | sort | tr '\n' ' ')
    [ "$listing" = "./LICENSE.txt ./README.txt ./THIRD_PARTY_NOTICES.txt ./data/font/font01.tga ./data/font/font01.txt ./demo-debug.exe ./demo.exe ./source/HUD/font.ps ./source/HUD/font.vs " ] ||
        { echo "Windows package: $listing"; return 1; }
    listing=$(cd "$web" && find . -type f | sort | tr '\n' ' ')
    [ "$listing" = "./LICENSE.txt ./README.txt ./THIRD_PARTY_NOTICES.txt ./demo-debug.data ./demo-debug.js ./demo-debug.wasm ./demo.js ./demo.wasm ./index.html ./orvane-alpha.zip ./page.css ./page.js ./page_checks.js ./page_debug_editor.js ./page_downloads.js " ] ||
        { echo "web package: $listing"; return 1; }
    # The source package builds: its sources are this commit's, with the libmpg123 sources linked in.
    local sources="$work/source/orvane-alpha-source"
    [ -f "$sources/scripts/package.sh" ] || { echo "source package: no scripts/package.sh"; return 1; }
    tar -tzf "$sources/third_party/mpg123-1.33.6.tar.gz" >"$work/mpg123-listing.txt"
    grep -q 'src/libmpg123/layer3.c$' "$work/mpg123-listing.txt" || { echo "source package: no libmpg123 sources"; return 1; }
}
check "each package holds what its guide promises" expected_files

# A video of two seconds at 1920x1080 and 60 frames/s: H.264 and AAC at 44100 Hz in stereo.
video_streams() {
    local streams duration
    streams=$(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels \
        -of compact=p=0:nk=1 "$work/again/orvane-alpha-1080p60.mp4")
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/again/orvane-alpha-1080p60.mp4")
    echo "$streams; $duration s"
    grep -qx 'h264|video|1920|1080|60/1' <<<"$streams" &&
        grep -qx 'aac|audio|44100|2|0/0' <<<"$streams" &&
        awk -v d="$duration" 'BEGIN { exit !(d > 1.9 && d < 2.2) }'
}
check "the video's streams" video_streams

# Under Wine, each case on an X server of its own, from the unpacked folder as it is.
export WINEPREFIX="$root/build/windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wine wineboot --init
run_exe() {
    DEMO_COMMAND="wine $windows/$1" DEMO_RUN_DIR="$windows" DEMO_EXPECT_OVERLAY=$2 \
        DEMO_SCREENSHOT_DIR="$work/shots-$1" \
        "$tests/app/end_to_end/own_display.sh" 1280x720 "$tests/windows/demo_end_to_end.sh" "$windows" "$3"
}
check "demo.exe from the Windows package: Die" run_exe demo.exe "" die
check "demo.exe from the Windows package: the demo, Escape, no overlay" run_exe demo.exe 0 escape
check "demo-debug.exe from the Windows package: the demo with its overlay, Escape" run_exe demo-debug.exe 1 escape

# The page from the web package, served as any static file server would.
run_page() {
    NODE_PATH="$root/build/web/test-node/node_modules" DEMO_WEB_DIR="$web" \
        DEMO_CHROMIUM=$(command -v chromium-headless-shell) \
        node --test "$tests/web/page_loads.test.js" "$tests/web/dialog.test.js"
}
check "the page from the web package: dialog, demo, no console error" run_page

ls -l "$root/dist"
[ "$failures" = 0 ] || { echo "$failures package checks failed"; exit 1; }
echo "every package check passed"
