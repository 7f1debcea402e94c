#!/usr/bin/env bash
# The pack table with 500 packs in the engine users get (WebKitGTK, driven
# through WebKitWebDriver and MiniBrowser on a private X display): time from
# the pack-cache refresh to 500 rows laid out, and each filter keystroke to
# the end of its layout. Uses the mock build (no back end); prints figures.
#   bench/ui_pack_table.sh
set -euo pipefail
cd "$(dirname "$0")/.."
MINIBROWSER=${MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}
work=$(mktemp -d /tmp/cw-uibench.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

(cd ui && CLACKWAVE_UI_OUT_DIR="$work/dist" npx vite build --mode mock >/dev/null)
page_port=${PAGE_PORT:-4191}
driver_port=${DRIVER_PORT:-4192}
node -e '
const http = require("node:http"), fs = require("node:fs"), path = require("node:path");
const root = process.argv[1];
const types = { ".html": "text/html", ".js": "text/javascript", ".ttf": "font/ttf" };
http.createServer((req, res) => {
  let file = path.join(root, path.normalize(new URL(req.url, "http://x").pathname));
  if (!file.startsWith(root + "/") || !path.extname(file)) file = path.join(root, "index.html");
  fs.readFile(file, (err, body) => { if (err) { res.writeHead(404).end(); return; }
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" }).end(body); });
}).listen(Number(process.argv[2]), "127.0.0.1");' "$work/dist" "$page_port" & pids+=($!)

export XDG_RUNTIME_DIR="$work/run"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
exec 9>"$work/display"; Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 & pids+=($!); exec 9>&-
until [ -s "$work/display" ]; do sleep 0.01; done
export DISPLAY=":$(tr -d '\n' <"$work/display")" NO_AT_BRIDGE=1
WebKitWebDriver --port="$driver_port" >"$work/driver.log" 2>&1 & pids+=($!)
until curl -sf "http://127.0.0.1:$driver_port/status" >/dev/null; do sleep 0.05; done
until curl -sf "http://127.0.0.1:$page_port/" >/dev/null; do sleep 0.05; done

wd() { curl -sf -X "$1" -H 'content-type: application/json' "http://127.0.0.1:$driver_port$2" ${3:+-d "$3"}; }
session=$(wd POST /session "{\"capabilities\":{\"alwaysMatch\":{\"webkitgtk:browserOptions\":{\"binary\":\"$MINIBROWSER\",\"args\":[\"--automation\"]}}}}" |
  node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).value.sessionId))')
wd POST "/session/$session/window/rect" '{"width":470,"height":820}' >/dev/null || true
wd POST "/session/$session/url" "{\"url\":\"http://127.0.0.1:$page_port/soundpacks?demo=bench-table\"}" >/dev/null
result=null
for _ in $(seq 1 600); do
  result=$(wd POST "/session/$session/execute/sync" '{"script":"return JSON.stringify(window.__bench ?? null)","args":[]}' |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).value))')
  [ "$result" != "null" ] && break
  sleep 0.1
done
wd DELETE "/session/$session" >/dev/null || true
[ "$result" = "null" ] && { echo "the page gave no figures" >&2; exit 1; }
node -e '
const r = JSON.parse(process.argv[1]);
const k = [...r.keystrokes_ms].sort((a, b) => a - b);
console.log(`pack table: ${r.packs} packs, ${r.rows} rows after the filter was cleared; ${r.packs} plain rows take ${r.plain_ms.toFixed(1)} ms here`);
console.log(`render from refresh: ${r.render_ms.toFixed(1)} ms to the next frame (goal: at most 100 ms); rows built after ${r.script_ms.toFixed(1)} ms, laid out after ${r.layout_ms.toFixed(1)} ms`);
console.log(`filter per keystroke: median ${k[k.length >> 1].toFixed(1)} ms, worst ${k[k.length - 1].toFixed(1)} ms over ${k.length} keystrokes (goal: within 16 ms)`);' "$result"
