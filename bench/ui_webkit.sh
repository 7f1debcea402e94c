# Shared by the interface benchmarks (source it): the mock build served on
# 127.0.0.1, a private X display and MiniBrowser (the engine users get).
# ui_bench_result PATH opens the page at PATH (route and ?demo=) and prints the
# JSON the page leaves in window.__bench.
# UI_BENCH_PAINT picks how the page is painted:
#   cpu (default)  the way the program paints for its users: no GL compositor;
#                  MiniBrowser alone, the figures read from its console output
#   gl             through WebKitWebDriver, which keeps WebKit's GL compositor
#                  (Mesa's software renderer here), as the end-to-end tests do
UI_BENCH_PAINT=${UI_BENCH_PAINT:-cpu}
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
if [ "$UI_BENCH_PAINT" = gl ]; then
  WebKitWebDriver --port="$ui_bench_driver_port" >"$ui_bench_work/driver.log" 2>&1 & ui_bench_pids+=($!)
  until curl -sf "http://127.0.0.1:$ui_bench_driver_port/status" >/dev/null; do sleep 0.05; done
fi
until curl -sf "http://127.0.0.1:$ui_bench_page_port/" >/dev/null; do sleep 0.05; done

ui_bench_wd() { curl -sf -X "$1" -H 'content-type: application/json' "http://127.0.0.1:$ui_bench_driver_port$2" ${3:+-d "$3"}; }

ui_bench_result() {
  echo "painting: $UI_BENCH_PAINT (UI_BENCH_PAINT=cpu|gl); load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  if [ "$UI_BENCH_PAINT" = cpu ]; then ui_bench_result_cpu "$1"; else ui_bench_result_gl "$1"; fi
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
}

# Without the compositor (the program's hardware-acceleration policy "never"),
# in a 470 x 820 window like the program's.
ui_bench_result_cpu() {
  local out="$ui_bench_work/console.$RANDOM" pid line="" window=""
  WEBKIT_DISABLE_COMPOSITING_MODE=1 "$MINIBROWSER" --enable-write-console-messages-to-stdout=true \
    "http://127.0.0.1:$ui_bench_page_port/$1" >"$out" 2>&1 & pid=$!
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] && xdotool windowsize "$window" 470 820
  for _ in $(seq 1 600); do
    line=$(grep -m1 -o '__bench .*' "$out" || true)
    [ -n "$line" ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -z "$line" ] && { echo "the page gave no figures" >&2; return 1; }
  printf '%s\n' "${line#__bench }"
}

ui_bench_result_gl() {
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
