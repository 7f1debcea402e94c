#!/usr/bin/env bash
# Development check: screenshots of every route of the mock build at the
# window's size, into ui/screenshots/ (needs chromium; not part of CI).
set -euo pipefail
cd "$(dirname "$0")/.."
npx vite build --mode mock >/dev/null
port=${PORT:-4173}
node scripts/serve-dist.mjs "$port" & server=$!
trap 'kill $server' EXIT
until curl -sf "http://127.0.0.1:$port/" >/dev/null; do sleep 0.1; done
mkdir -p screenshots
for route in "" customize soundpacks mood settings; do
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=470,820 \
    --virtual-time-budget=2000 --screenshot="screenshots/${route:-home}.png" \
    "http://127.0.0.1:$port/$route" 2>/dev/null
done
ls screenshots
