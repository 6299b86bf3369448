#!/usr/bin/env bash
# Sets the machine up, builds, and runs the demo. The demo reads its overlay files and writes its
# log relative to the working directory, so it runs from a folder that holds them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" demo
# Only the two executables and what they carry: the tests, benchmarks and tools wait for the test command.
"$root/scripts/build.sh" demo demo-debug
"$root/scripts/stage.sh"
cd "$root/build/run"
exec ./demo "$@"
