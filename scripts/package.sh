#!/usr/bin/env bash
# Makes the release packages in dist/ from the Windows and browser builds (built first, as the test
# command builds them):
#   orvane-alpha-windows-x64.zip   demo.exe, demo-debug.exe with the files it reads, guide, licences
#   orvane-alpha-web.zip           the page and everything it loads, guide, licences
#   orvane-alpha-source.zip        the sources of this commit and the libmpg123 sources linked in
#                                  (what the LGPL asks to be offered beside the executables)
#   orvane-alpha-1080p60.mp4       with --video: the minute made by demo-capture (takes minutes);
#                                  --video=SECONDS makes only its first seconds
#   SHA256SUMS                     of the above
# Two runs from the same commit give byte-identical packages.
# Usage: package.sh [--video[=SECONDS]] [--out FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/dist"
video_seconds=
while [ $# -gt 0 ]; do
    case $1 in
    --video) video_seconds=60 ;;
    --video=*) video_seconds=${1#--video=} ;;
    --out) out=${2:?--out needs a folder}; shift ;;
    *) echo "usage: package.sh [--video[=SECONDS]] [--out FOLDER]" >&2; exit 2 ;;
    esac
    shift
done
if [ -n "$video_seconds" ] && ! [[ $video_seconds =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    echo "--video=SECONDS takes a number of seconds, not '$video_seconds'" >&2
    exit 2
fi

"$root/scripts/build-windows.sh"
DEMO_HOST_BUILD_DIR="$root/build" "$root/scripts/build-web.sh"

windows="$root/build/windows"
web="$root/build/web"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "package.sh: the sources differ from their last commit; the source package holds the commit" >&2
fi
# Every file carries the commit's time: what the packages hold depends on the commit alone.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
export SOURCE_DATE_EPOCH=$epoch

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Absolute, since the video is written from build/run.
mkdir -p "$out"
out=$(cd "$out" && pwd)

# What both zips carry beside the demo.
add_texts() {
    cp "$root/packaging/$2" "$1/README.txt"
    cp "$root/LICENSE" "$1/LICENSE.txt"
    cp "$root/THIRD_PARTY_NOTICES" "$1/THIRD_PARTY_NOTICES.txt"
}

# Windows: the executables without their debug information (strip writes SOURCE_DATE_EPOCH as the
# link time), and demo-debug's overlay files laid out as it reads them, relative to its folder.
package=orvane-alpha-windows-x64
folder="$stage/$package"
mkdir -p "$folder/data/font" "$folder/source/HUD"
for exe in demo demo-debug; do
    x86_64-w64-mingw32-strip -o "$folder/$exe.exe" "$windows/$exe.exe"
done
cp "$root/build/data/font/"* "$folder/data/font/"
cp "$root/source/HUD/"*.vs "$root/source/HUD/"*.ps "$folder/source/HUD/"
add_texts "$folder" windows-guide.txt
python3 "$root/packaging/deterministic_zip.py" "$folder" "$out/$package.zip" "$epoch"

# The browser: every file of the page (page/, as the web build copies it), both modules with their
# loaders, demo-debug's overlay files, and the archive both modules play from.
package=orvane-alpha-web
folder="$stage/$package"
mkdir -p "$folder"
for file in $(cd "$root/page" && ls) demo.js demo.wasm demo-debug.js demo-debug.wasm demo-debug.data \
    orvane-alpha.zip; do
    cp "$web/$file" "$folder/"
done
add_texts "$folder" web-guide.txt
python3 "$root/packaging/deterministic_zip.py" "$folder" "$out/$package.zip" "$epoch"

# The sources of this commit, and the libmpg123 sources both builds link in.
package=orvane-alpha-source
folder="$stage/$package"
mkdir -p "$folder"
git -C "$root" archive --format=tar HEAD | tar -x -C "$folder"
third_party=$(sed -n 's/^DEMO_THIRD_PARTY_DIR:PATH=//p' "$windows/CMakeCache.txt")
mpg123="$third_party/mpg123-1.33.6.tar.gz"
if [ ! -f "$mpg123" ]; then
    # Fetched from upstream at configure time: the same pinned sources, packed here.
    mpg123="$stage/mpg123-1.33.6.tar.gz"
    tar -C "$windows/_deps" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
        --transform 's|^mpg123-src|mpg123-1.33.6|' -cf - mpg123-src | gzip -n >"$mpg123"
fi
mkdir -p "$folder/third_party"
cp "$mpg123" "$folder/third_party/"
python3 "$root/packaging/deterministic_zip.py" "$folder" "$out/$package.zip" "$epoch"

if [ -n "$video_seconds" ]; then
    # From build/run, where demo-capture finds what it reads from disk.
    "$root/scripts/stage.sh"
    (cd "$root/build/run" && "$root/build/demo-capture" --video "$out/orvane-alpha-1080p60.mp4" \
        --size 1920x1080 --fps 60 --to "$video_seconds")
fi

(cd "$out" && rm -f SHA256SUMS && sha256sum -- orvane-alpha-*.zip $(ls orvane-alpha-*.mp4 2>/dev/null) >SHA256SUMS)
ls -l "$out"
