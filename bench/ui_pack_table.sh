#!/usr/bin/env bash
# The pack table with 500 packs in the engine users get (WebKitGTK's
# MiniBrowser on a private X display, painted as bench/ui_webkit.sh says): time from
# the pack-cache refresh to 500 rows laid out, and each filter keystroke to
# the end of its layout. Uses the mock build (no back end); prints figures.
#   bench/ui_pack_table.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ui_webkit.sh
result=$(ui_bench_result "soundpacks?demo=bench-table")
node -e '
const r = JSON.parse(process.argv[1]);
const k = [...r.keystrokes_ms].sort((a, b) => a - b);
console.log(`pack table: ${r.packs} packs, ${r.rows} rows after the filter was cleared; ${r.packs} plain rows take ${r.plain_ms.toFixed(1)} ms here`);
console.log(`render from refresh: ${r.render_ms.toFixed(1)} ms to the next frame (goal: at most 100 ms); rows built after ${r.script_ms.toFixed(1)} ms, laid out after ${r.layout_ms.toFixed(1)} ms`);
console.log(`filter per keystroke: median ${k[k.length >> 1].toFixed(1)} ms, worst ${k[k.length - 1].toFixed(1)} ms over ${k.length} keystrokes (goal: within 16 ms)`);' "$result"
