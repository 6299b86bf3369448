#!/usr/bin/env bash
# Serves the browser version in build/web (scripts/build-web.sh makes it) on this machine only:
# open http://127.0.0.1:PORT/ (default 8080), or .../?debug for demo-debug. Each file goes out with
# its content type named, whatever the system's own table says: browsers compile the code while it
# arrives only when it is sent as application/wasm.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
cd "$root/build/web"
echo "Serving $root/build/web at http://127.0.0.1:$port/"
exec python3 - "$port" <<'PYTHON'
import http.server
import sys


class DemoFiles(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        '.html': 'text/html; charset=utf-8',
        '.css': 'text/css; charset=utf-8',
        '.js': 'text/javascript; charset=utf-8',
        '.wasm': 'application/wasm',
        '.zip': 'application/zip',
        '.data': 'application/octet-stream',
        '': 'application/octet-stream',
    }


http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), DemoFiles).serve_forever()
PYTHON
