#!/usr/bin/env bash
# Installs the Debian packages a command needs; quick when all are present.
#   setup.sh demo   what the native demo needs to be built and run (scripts/demo.sh)
#   setup.sh [all]  everything: the tests, benchmarks, Windows and browser builds, sanitizers and
#                   fuzzers as well (scripts/test.sh)
set -euo pipefail

# Building the demo and its content, and running it on Mesa.
demo_packages=(
    cmake ninja-build g++ pkg-config
    libphysfs-dev libsdl2-dev libmpg123-dev libgtk-3-dev
    libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev
    libmp3lame-dev libzip-dev zlib1g-dev libfreetype-dev fonts-dejavu-core libpng-dev
)
# The rest of the test command: the test and benchmark libraries, a headless X server and its
# tools, the capture's video encoder, the sanitizers and fuzzers, the Windows build under Wine and
# the browser build with its browsers.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick ffmpeg
    clang libclang-rt-14-dev
    g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev
    emscripten chromium-headless-shell firefox-esr pulseaudio nodejs python3 unzip
)

case ${1:-all} in
    demo) packages=("${demo_packages[@]}") ;;
    all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [demo|all]" >&2; exit 2 ;;
esac

# One dpkg query for all packages; those not reported as installed are missing. dpkg-query exits 1
# when it has never heard of one of them, which is exactly the case this script is for, so its exit
# code is not a failure here: what it printed is the answer. A status reads "<wanted> <error flag>
# <state>"; a package the user holds at its version ("hold ok installed") is present as well.
installed=$({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
    awk '$3 == "ok" && $4 == "installed" {print $1}')
missing=()
for package in "${packages[@]}"; do
    grep -qx "$package" <<<"$installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
