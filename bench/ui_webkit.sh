#!/usr/bin/env bash
# The interface benchmarks' harness: the mock build served on 127.0.0.1, a
# private X display and MiniBrowser (the engine users get). Sourced by
# bench/ui_pack_table.sh, bench/ui_themes_tab.sh and bench/ui_pages.sh; run on
# its own it runs all three and prints their figures in one table.
#   bench/ui_webkit.sh
#   UI_BENCH_BEFORE=<git revision> bench/ui_webkit.sh
# UI_BENCH_BEFORE also builds the page of that revision (with this tree's
# bench pages, ui/dev/; a revision older than the mock's record store keeps
# its own, which that mock understands) and runs every figure on both,
# taking turns, so the table shows before and after at the same load.
# UI_BENCH_ROUNDS (default 1) repeats the turns; a figure then shows the
# range over the rounds.
# UI_BENCH_PAINT picks how the page is painted:
#   cpu (default)  the way the program paints for its users: no GL compositor;
#                  MiniBrowser alone, the figures read from its console output,
#                  and the web process's memory read when they come
#   gl             through WebKitWebDriver, which keeps WebKit's GL compositor
#                  (Mesa's software renderer here), as the end-to-end tests do
# The page server also answers "/soundpack-images/…" the way the program
# does: a 128 px PNG of 65 KB (what packs carry), or, asked for "?size=N",
# one of N px.
if [ -z "${ui_bench_sourced:-}" ]; then
ui_bench_sourced=1
UI_BENCH_PAINT=${UI_BENCH_PAINT:-cpu}
UI_BENCH_ROUNDS=${UI_BENCH_ROUNDS:-1}
MINIBROWSER=${MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}
ui_bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ui_bench_work=$(mktemp -d /tmp/cw-uibench.XXXXXX)
ui_bench_pids=()
ui_bench_cleanup() {
  for p in "${ui_bench_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$ui_bench_work"
}
trap ui_bench_cleanup EXIT

# The variants in the order they take turns; each has its built page and port.
ui_bench_variants=()
declare -A ui_bench_port=()

# ui_bench_build NAME [REVISION]: builds the mock page (of REVISION, with this
# tree's bench pages) and serves it on a port of its own.
ui_bench_build() {
  local name=$1 rev=${2:-} src="$ui_bench_root/ui"
  if [ -n "$rev" ]; then
    src="$ui_bench_work/src-$name/ui"
    mkdir -p "$ui_bench_work/src-$name"
    git -C "$ui_bench_root" archive "$rev" ui | tar -x -C "$ui_bench_work/src-$name"
    ln -s "$ui_bench_root/ui/node_modules" "$src/node_modules"
    if [ -d "$src/dev" ]; then rm -rf "$src/dev"; cp -r "$ui_bench_root/ui/dev" "$src/dev"; fi
  fi
  (cd "$src" && CLACKWAVE_UI_OUT_DIR="$ui_bench_work/dist-$name" npx vite build --mode mock >/dev/null 2>&1) ||
    { echo "the page of $name did not build" >&2; return 1; }
  local port=$((${PAGE_PORT:-4191} + 2 * ${#ui_bench_variants[@]}))
  node "$ui_bench_root/bench/ui_page_server.mjs" "$ui_bench_work/dist-$name" "$port" & ui_bench_pids+=($!)
  until curl -sf "http://127.0.0.1:$port/" >/dev/null; do sleep 0.05; done
  ui_bench_variants+=("$name")
  ui_bench_port[$name]=$port
}

[ -n "${UI_BENCH_BEFORE:-}" ] && ui_bench_build before "$UI_BENCH_BEFORE"
ui_bench_build after
ui_bench_driver_port=${DRIVER_PORT:-4190}

export XDG_RUNTIME_DIR="$ui_bench_work/run"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
exec 9>"$ui_bench_work/display"; Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >"$ui_bench_work/xvfb.log" 2>&1 & ui_bench_pids+=($!); exec 9>&-
until [ -s "$ui_bench_work/display" ]; do sleep 0.01; done
export DISPLAY=":$(tr -d '\n' <"$ui_bench_work/display")" NO_AT_BRIDGE=1
if [ "$UI_BENCH_PAINT" = gl ]; then
  WebKitWebDriver --port="$ui_bench_driver_port" >"$ui_bench_work/driver.log" 2>&1 & ui_bench_pids+=($!)
  until curl -sf "http://127.0.0.1:$ui_bench_driver_port/status" >/dev/null; do sleep 0.05; done
fi

ui_bench_wd() { curl -sf -X "$1" -H 'content-type: application/json' "http://127.0.0.1:$ui_bench_driver_port$2" ${3:+-d "$3"}; }

# ui_bench_result VARIANT PATH opens that variant's page at PATH (route and
# ?demo=) and prints {"page": what the page left in window.__bench,
# "web_process": its memory then (cpu painting), "load": [start, end]}.
ui_bench_result() {
  local url="http://127.0.0.1:${ui_bench_port[$1]}/$2" load_start page memory=null
  load_start=$(cut -d' ' -f1 /proc/loadavg)
  if [ "$UI_BENCH_PAINT" = cpu ]; then
    ui_bench_result_cpu "$url" || return 1
    page=$(cat "$ui_bench_work/page.json"); memory=$(cat "$ui_bench_work/memory.json")
  else
    page=$(ui_bench_result_gl "$url") || return 1
  fi
  printf '{"page":%s,"web_process":%s,"load":[%s,%s]}\n' "$page" "$memory" "$load_start" "$(cut -d' ' -f1 /proc/loadavg)"
}

# The resident and proportional memory of MiniBrowser's web process, in kB.
ui_bench_web_memory() {
  local child
  for child in $(pgrep -P "$1"); do
    if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = WebKitWebProces ]; then
      awk '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } END { printf "{\"rss_kb\":%d,\"pss_kb\":%d}", rss, pss }' "/proc/$child/smaps_rollup"
      return
    fi
  done
  echo null
}

# Without the compositor (the program's hardware-acceleration policy "never"),
# in a 470 x 820 window like the program's: the page waits for that width
# before it measures (&width=), and the window is sized until it holds.
ui_bench_result_cpu() {
  local out="$ui_bench_work/console.$RANDOM" pid line="" window="" url=$1
  case "$url" in *\?*) url="$url&width=470" ;; *) url="$url?width=470" ;; esac
  WEBKIT_DISABLE_COMPOSITING_MODE=1 "$MINIBROWSER" --enable-write-console-messages-to-stdout=true "$url" >"$out" 2>&1 & pid=$!
  for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1) || true
    if [ -n "$window" ]; then
      xdotool windowsize "$window" 470 820 2>/dev/null || true
      xdotool getwindowgeometry "$window" 2>/dev/null | grep -q 'Geometry: 470x820' && break
    fi
    sleep 0.1
  done
  for _ in $(seq 1 900); do
    line=$(grep -m1 -o '__bench .*' "$out" || true)
    [ -n "$line" ] && break
    sleep 0.1
  done
  ui_bench_web_memory "$pid" >"$ui_bench_work/memory.json"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -z "$line" ] && { echo "the page gave no figures ($1)" >&2; return 1; }
  printf '%s\n' "${line#__bench }" >"$ui_bench_work/page.json"
}

ui_bench_result_gl() {
  local session result=null
  session=$(ui_bench_wd POST /session "{\"capabilities\":{\"alwaysMatch\":{\"webkitgtk:browserOptions\":{\"binary\":\"$MINIBROWSER\",\"args\":[\"--automation\"]}}}}" |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).value.sessionId))')
  ui_bench_wd POST "/session/$session/window/rect" '{"width":470,"height":820}' >/dev/null || true
  local url=$1
  case "$url" in *\?*) url="$url&width=470" ;; *) url="$url?width=470" ;; esac
  ui_bench_wd POST "/session/$session/url" "{\"url\":\"$url\"}" >/dev/null
  for _ in $(seq 1 900); do
    result=$(ui_bench_wd POST "/session/$session/execute/sync" '{"script":"return JSON.stringify(window.__bench ?? null)","args":[]}' |
      node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).value))')
    [ "$result" != "null" ] && break
    sleep 0.1
  done
  ui_bench_wd DELETE "/session/$session" >/dev/null || true
  [ "$result" = "null" ] && { echo "the page gave no figures ($1)" >&2; return 1; }
  printf '%s\n' "$result"
}

# ui_bench_run BENCH PATH...: every variant opens each PATH in turn (one
# round after another) and the results land in $ui_bench_work/results as
# lines of {"bench", "variant", "round", "path", "result"}.
ui_bench_run() {
  local bench=$1 round variant path result; shift
  for round in $(seq 1 "$UI_BENCH_ROUNDS"); do
    for variant in "${ui_bench_variants[@]}"; do
      for path in "$@"; do
        result=$(ui_bench_result "$variant" "$path") || return 1
        printf '{"bench":"%s","variant":"%s","round":%d,"path":"%s","result":%s}\n' \
          "$bench" "$variant" "$round" "$path" "$result" >>"$ui_bench_work/results"
      done
    done
  done
}

# Prints the table of every figure gathered so far.
ui_bench_table() {
  echo "painting: $UI_BENCH_PAINT (UI_BENCH_PAINT=cpu|gl); window 470 x 820; ${UI_BENCH_BEFORE:+before = $UI_BENCH_BEFORE, }after = this tree ($(git -C "$ui_bench_root" rev-parse --short HEAD)$(git -C "$ui_bench_root" diff --quiet HEAD -- ui || echo ' with changes'))"
  node "$ui_bench_root/bench/ui_figures.mjs" "$ui_bench_work/results"
}

ui_bench_pack_table() { ui_bench_run pack_table "?demo=bench-table" "soundpacks?demo=bench-table-memory&packs=15" "soundpacks?demo=bench-table-memory&packs=500"; }
ui_bench_themes_tab() { ui_bench_run themes_tab "customize?demo=bench-themes"; }
ui_bench_pages() { ui_bench_run pages "?demo=bench-pages"; }
fi

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  ui_bench_pack_table
  ui_bench_themes_tab
  ui_bench_pages
  ui_bench_table
fi
