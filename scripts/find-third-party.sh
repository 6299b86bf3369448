#!/usr/bin/env bash
# Prints the folder of the pinned third-party source archives for the Windows and web builds:
# DEMO_THIRD_PARTY_DIR when set, else ../shared/third_party beside the checkout (or one level further
# up, for a clone inside a work folder), else nothing (the builds then fetch from upstream).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${DEMO_THIRD_PARTY_DIR:-}" ]; then
    echo "$DEMO_THIRD_PARTY_DIR"
    exit 0
fi
for candidate in "$root/../shared/third_party" "$root/../../shared/third_party"; do
    if [ -d "$candidate" ]; then
        (cd "$candidate" && pwd)
        exit 0
    fi
done
