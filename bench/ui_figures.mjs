// Turns the interface benchmarks' results (bench/ui_webkit.sh) into one table:
// a row per figure, a column per variant (before / after), and the goal.
// With several rounds a cell shows the range over them.
//   node bench/ui_figures.mjs RESULTS
import fs from "node:fs";

const lines = fs.readFileSync(process.argv[2], "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line));

const sorted = (list) => [...list].sort((a, b) => a - b);
const median = (list) => sorted(list)[list.length >> 1];
const worst = (list) => Math.max(...list);
const p95 = (list) => sorted(list)[Math.floor(list.length * 0.95)];
const mb = (kb) => kb / 1024;

// Each figure: [label, goal, unit, value from the results of one round by path].
const FIGURES = {
  pack_table: [
    ["Sound packs, 500 packs: dock click to the frame that shows the rows, median of 3", "≤ 100 ms", "ms", (r) => median(r.timing.open_ms)],
    ["  worst of 3", "≤ 100 ms", "ms", (r) => worst(r.timing.open_ms)],
    ["  of that: the click handled / the rows in the page, medians", "", "", (r) => `${median(r.timing.click_ms).toFixed(0)} / ${median(r.timing.rows_ms).toFixed(0)} ms`],
    ["  rows in the page when shown", "", "", (r) => String(r.timing.rows_in_page)],
    ["  covers fetched by the first visit", "", "", (r) => String(r.timing.covers.count)],
    ["  filter keystroke to the end of its layout, median", "≤ 16 ms", "ms", (r) => median(r.timing.keystrokes_ms)],
    ["  filter keystroke, worst", "≤ 16 ms", "ms", (r) => worst(r.timing.keystrokes_ms)],
    ["  the table scrolled 2,000 px a second for 2 s: frames median", "16.7 ms", "ms", (r) => median(r.timing.scroll_frames_ms)],
    ["  same: worst frame", "", "ms", (r) => worst(r.timing.scroll_frames_ms)],
    ["  web process PSS, page with 15 packs", "", "MB", (r) => r.mem15 && mb(r.mem15.pss_kb)],
    ["  web process PSS, page with 500 packs", "", "MB", (r) => r.mem500 && mb(r.mem500.pss_kb)],
    ["  500 packs over 15 (PSS)", "≤ 30 MB", "MB", (r) => r.mem15 && r.mem500 && mb(r.mem500.pss_kb - r.mem15.pss_kb)],
  ],
  themes_tab: [
    ["Themes tab, 200 saved themes: tab click to the next frame, median of 5", "≤ 100 ms", "ms", (r) => median(r.page.runs.map((x) => x.frame_ms))],
    ["  worst of 5", "≤ 100 ms", "ms", (r) => worst(r.page.runs.map((x) => x.frame_ms))],
    ["  cards in the page at that frame / cards", "", "", (r) => `${r.page.runs[r.page.runs.length - 1].cards_at_frame} / ${r.page.cards}`],
    ["  all cards in the page: the frame after it, median", "", "ms", (r) => median(r.page.runs.map((x) => x.all_ms))],
    ["  the longest frame until then, worst of 5", "", "ms", (r) => worst(r.page.runs.map((x) => x.worst_frame_ms))],
    ["  yardstick: as many plain DOM cards to the next frame", "", "ms", (r) => median(r.page.plain_cards_ms)],
    ["Theme put on from the Colors tab to the frame that shows it, median of 5", "", "ms", (r) => median(r.page.color_edit_ms)],
    ["  the frames after it (600 ms after each switch): worst", "≤ 50 ms", "ms", (r) => worst(r.page.after_switch_frames_ms.flat())],
    ["  the frames after it: median", "", "ms", (r) => median(r.page.after_switch_frames_ms.flat())],
    ["  yardstick: the same switch written straight onto the window", "", "ms", (r) => median(r.page.theme_flip_ms)],
  ],
  pages: [
    ["Yardsticks: idle frames median / one 4-pixel repaint per frame median", "", "", (r) => `${median(r.page.idle_frames_ms).toFixed(1)} / ${median(r.page.repaint_frames_ms).toFixed(1)}`],
    ...["Sound packs", "Mood", "Settings", "Customize", "Home"].map((route) => [
      `Route switch to ${route}: dock click to the next frame`, "≤ 50 ms", "ms", (r) => r.page.routes.find((x) => x.route === route).frame_ms,
    ]),
    ["Slider drag 2 s: moves / engine commands / saves during / saves after", "one command a move, one save", "", (r) => `${r.page.drag.moves} / ${r.page.drag.engine} / ${r.page.drag.saves_during} / ${r.page.drag.saves}`],
    ["  frames median / worst", "16.7 ms", "", (r) => `${median(r.page.drag.frames_ms).toFixed(1)} / ${worst(r.page.drag.frames_ms).toFixed(1)}`],
    ["Log viewer, 2,000 lines scrolled 2 s: frames median / p95", "16.7 ms", "", (r) => `${median(r.page.log.frames_ms).toFixed(1)} / ${p95(r.page.log.frames_ms).toFixed(1)}`],
  ],
};

// The results of one bench, variant and round, by what they measured.
function round_results(entries) {
  const by_path = Object.fromEntries(entries.map((e) => [e.path, e.result]));
  const find = (prefix) => Object.entries(by_path).find(([path]) => path.includes(prefix))?.[1];
  const memory = (packs) => find(`packs=${packs}`)?.web_process ?? null;
  return { page: entries[0].result.page, timing: find("demo=bench-table")?.page, mem15: memory(15), mem500: memory(500), loads: entries.flatMap((e) => e.result.load) };
}

const variants = [...new Set(lines.map((l) => l.variant))];
const benches = [...new Set(lines.map((l) => l.bench))];
const format = (value, unit) => (typeof value === "number" ? `${value.toFixed(unit === "MB" || value < 100 ? 1 : 0)}${unit ? " " + unit : ""}` : String(value ?? "–"));
const cell = (values, unit) => {
  if (values.every((v) => typeof v === "number") && values.length > 1) return `${format(Math.min(...values), "")}–${format(Math.max(...values), unit)}`;
  return [...new Set(values.map((v) => format(v, unit)))].join(" | ");
};

const rows = [["figure", ...variants, "goal"]];
const loads = Object.fromEntries(variants.map((v) => [v, []]));
for (const bench of benches) {
  const rounds = {};
  for (const variant of variants) {
    const entries = lines.filter((l) => l.bench === bench && l.variant === variant);
    rounds[variant] = [...new Set(entries.map((e) => e.round))].map((round) => round_results(entries.filter((e) => e.round === round)));
    loads[variant].push(...rounds[variant].flatMap((r) => r.loads));
  }
  for (const [label, goal, unit, value] of FIGURES[bench]) {
    rows.push([label, ...variants.map((v) => cell(rounds[v].map((r) => { try { return value(r); } catch { return undefined; } }), unit)), goal]);
  }
}
const sizes = Object.fromEntries(variants.map((v) => [v, new Set(lines.filter((l) => l.variant === v).map((l) => String(l.result.page.window_size)))]));
rows.push(["page size (inner width x height, px)", ...variants.map((v) => [...sizes[v]].map((s) => s.replace(",", " x ")).join(" | ")), ""]);
rows.push(["load average (1 min) while measured", ...variants.map((v) => `${Math.min(...loads[v]).toFixed(1)}–${Math.max(...loads[v]).toFixed(1)}`), ""]);

const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => [...row[i]].length)));
const line = (row) => `| ${row.map((c, i) => c + " ".repeat(widths[i] - [...c].length)).join(" | ")} |`;
console.log(line(rows[0]));
console.log(`| ${widths.map((w) => "-".repeat(w)).join(" | ")} |`);
for (const row of rows.slice(1)) console.log(line(row));
