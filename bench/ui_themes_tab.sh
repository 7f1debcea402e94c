#!/usr/bin/env bash
# The Customize page in the engine users get (WebKitGTK's MiniBrowser on a
# private X display, painted as bench/ui_webkit.sh says): the Themes tab
# built with 200 saved themes, and a colour put on until the window shows it.
# Uses the mock build (no back end); prints figures.
#   bench/ui_themes_tab.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ui_webkit.sh
result=$(ui_bench_result "customize?demo=bench-themes")
node -e '
const r = JSON.parse(process.argv[1]);
const sorted = (list) => [...list].sort((a, b) => a - b);
const median = (list) => sorted(list)[list.length >> 1];
const f = (ms) => ms.toFixed(1);
console.log(`themes tab: ${r.saved} saved themes, ${r.cards} cards; ${r.cards} plain cards built with the DOM interface take ${f(median(r.plain_cards_ms))} ms to the next frame here`);
console.log(`built (radio click to cards created): median ${f(median(r.runs.map((x) => x.script_ms)))} ms; laid out: median ${f(median(r.runs.map((x) => x.layout_ms)))} ms; to the next frame: median ${f(median(r.runs.map((x) => x.frame_ms)))} ms, worst ${f(Math.max(...r.runs.map((x) => x.frame_ms)))} ms over ${r.runs.length} runs (goal: at most 100 ms)`);
console.log(`colour put on to the frame that shows it: median ${f(median(r.color_edit_ms))} ms, worst ${f(Math.max(...r.color_edit_ms))} ms over ${r.color_edit_ms.length} edits (goal: within one frame); the same theme switch written straight onto the window: median ${f(median(r.theme_flip_ms))} ms`);' "$result"
