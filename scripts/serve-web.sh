#!/usr/bin/env bash
# Serves the browser version in build/web (scripts/build-web.sh makes it) on this machine only:
# open http://127.0.0.1:PORT/ (default 8080), or .../?debug for demo-debug.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
cd "$root/build/web"
echo "Serving $root/build/web at http://127.0.0.1:$port/"
exec python3 -m http.server --bind 127.0.0.1 "$port"
