# Shared by the interface benchmarks (source it): the mock build served on
# 127.0.0.1, a private X display, WebKitWebDriver driving MiniBrowser (the
# engine users get). ui_bench_result PATH opens the page at PATH (route and
# ?demo=) and prints the JSON the page leaves in window.__bench.
MINIBROWSER=${MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}
ui_bench_work=$(mktemp -d /tmp/cw-uibench.XXXXXX)
ui_bench_pids=()
ui_bench_cleanup() {
  for p in "${ui_bench_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$ui_bench_work"
}
trap ui_bench_cleanup EXIT

(cd ui && CLACKWAVE_UI_OUT_DIR="$ui_bench_work/dist" npx vite build --mode mock >/dev/null)
ui_bench_page_port=${PAGE_PORT:-4191}
ui_bench_driver_port=${DRIVER_PORT:-4192}
node -e '
const http = require("node:http"), fs = require("node:fs"), path = require("node:path");
const root = process.argv[1];
const types = { ".html": "text/html", ".js": "text/javascript", ".ttf": "font/ttf" };
http.createServer((req, res) => {
  let file = path.join(root, path.normalize(new URL(req.url, "http://x").pathname));
  if (!file.startsWith(root + "/") || !path.extname(file)) file = path.join(root, "index.html");
  fs.readFile(file, (err, body) => { if (err) { res.writeHead(404).end(); return; }
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" }).end(body); });
}).listen(Number(process.argv[2]), "127.0.0.1");' "$ui_bench_work/dist" "$ui_bench_page_port" & ui_bench_pids+=($!)

export XDG_RUNTIME_DIR="$ui_bench_work/run"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
exec 9>"$ui_bench_work/display"; Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >"$ui_bench_work/xvfb.log" 2>&1 & ui_bench_pids+=($!); exec 9>&-
until [ -s "$ui_bench_work/display" ]; do sleep 0.01; done
export DISPLAY=":$(tr -d '\n' <"$ui_bench_work/display")" NO_AT_BRIDGE=1
WebKitWebDriver --port="$ui_bench_driver_port" >"$ui_bench_work/driver.log" 2>&1 & ui_bench_pids+=($!)
until curl -sf "http://127.0.0.1:$ui_bench_driver_port/status" >/dev/null; do sleep 0.05; done
until curl -sf "http://127.0.0.1:$ui_bench_page_port/" >/dev/null; do sleep 0.05; done

ui_bench_wd() { curl -sf -X "$1" -H 'content-type: application/json' "http://127.0.0.1:$ui_bench_driver_port$2" ${3:+-d "$3"}; }

ui_bench_result() {
  local session result=null
  session=$(ui_bench_wd POST /session "{\"capabilities\":{\"alwaysMatch\":{\"webkitgtk:browserOptions\":{\"binary\":\"$MINIBROWSER\",\"args\":[\"--automation\"]}}}}" |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).value.sessionId))')
  ui_bench_wd POST "/session/$session/window/rect" '{"width":470,"height":820}' >/dev/null || true
  ui_bench_wd POST "/session/$session/url" "{\"url\":\"http://127.0.0.1:$ui_bench_page_port/$1\"}" >/dev/null
  for _ in $(seq 1 600); do
    result=$(ui_bench_wd POST "/session/$session/execute/sync" '{"script":"return JSON.stringify(window.__bench ?? null)","args":[]}' |
      node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).value))')
    [ "$result" != "null" ] && break
    sleep 0.1
  done
  ui_bench_wd DELETE "/session/$session" >/dev/null || true
  [ "$result" = "null" ] && { echo "the page gave no figures" >&2; return 1; }
  printf '%s\n' "$result"
}
