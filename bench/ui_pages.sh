#!/usr/bin/env bash
# The pages in the engine users get (WebKitGTK's MiniBrowser on a private X
# display, painted as bench/ui_webkit.sh says), with the mock build (no back end):
# each route switch from the dock's click to the next frame; a 2 s drag of the
# keyboard volume slider (engine commands and saves); the log viewer with a
# full ring of 2,000 lines scrolled a step every frame for 2 s, a new line every
# 250 ms.
# Prints figures.
#   bench/ui_pages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/ui_webkit.sh
result=$(ui_bench_result "?demo=bench-pages")
node -e '
const r = JSON.parse(process.argv[1]);
const stats = (list) => { const s = [...list].sort((a, b) => a - b); return { median: s[s.length >> 1], p95: s[Math.floor(s.length * 0.95)], worst: s[s.length - 1], n: s.length }; };
const idle = stats(r.idle_frames_ms);
const repaint = stats(r.repaint_frames_ms);
console.log(`yardsticks of this machine and display: idle frames median ${idle.median.toFixed(1)} ms (worst ${idle.worst.toFixed(1)}); one 4-pixel repaint per frame: median ${repaint.median.toFixed(1)} ms (worst ${repaint.worst.toFixed(1)})`);
for (const x of r.routes) console.log(`route ${x.route}: rendered ${x.render_ms.toFixed(1)} ms after the click, next frame at ${x.frame_ms.toFixed(1)} ms (goal: within one frame, 16.7 ms)`);
const d = stats(r.drag.frames_ms);
console.log(`slider drag 2 s: ${r.drag.moves} moves, ${r.drag.engine} engine commands, ${r.drag.saves_during} saves during the drag, ${r.drag.saves} after it (goal: one engine command per move, one save); frames median ${d.median.toFixed(1)} ms, worst ${d.worst.toFixed(1)} ms`);
const l = stats(r.log.frames_ms);
console.log(`log viewer, ${r.log.kept} lines kept, ${r.log.shown} shown, a scroll step per frame and a new line every 250 ms: ${l.n} frames in 2 s, median ${l.median.toFixed(1)} ms, p95 ${l.p95.toFixed(1)} ms, worst ${l.worst.toFixed(1)} ms (goal: 16.7 ms)`);' "$result"
