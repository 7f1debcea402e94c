// The Sound packs page's bench states for the mock build
// ("?demo=bench-table", "soundpacks?demo=bench-table-memory&packs=N"), read
// by bench/ui_pack_table.sh.
import { pack_entry } from "../src/bridge/defaults";
import type { MockBridge } from "../src/bridge/mock";
import { dock_button, frames_while, next_frame, pause, type PageDemo } from "./demo_pages";

/** `count` keyboard packs, each with a cover image of its own address. */
function many_packs(b: MockBridge, count: number): void {
  b.records.packs.soundpacks.splice(
    0,
    b.records.packs.soundpacks.length,
    ...Array.from({ length: count }, (_, i) =>
      pack_entry(`keyboard/generated-${i}`, `Generated pack ${i}`, {
        author: `Author ${i % 37}`,
        tags: ["generated", `set-${i % 10}`],
        icon: `/soundpack-images/keyboard/generated-${i}/icon.png`,
      }),
    ),
  );
  b.records.packs.count = { keyboard: count, mouse: 0 };
}

/** The pack rows in the page (a windowed table's spacers are not rows). */
const rows_in_page = () => document.querySelectorAll("tbody tr:not([aria-hidden='true'])").length;

/** Resolves at the first frame after a pack row is in the page, with the
 * time the rows came and that frame's. */
function rows_shown(): Promise<{ rows_at: number; frame: number }> {
  const at_frame = (rows_at: number) => next_frame().then((frame) => ({ rows_at, frame }));
  if (rows_in_page() > 0) return at_frame(performance.now());
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (rows_in_page() === 0) return;
      observer.disconnect();
      void at_frame(performance.now()).then(resolve);
    });
    observer.observe(document.body, { childList: true, subtree: true });
  });
}

/** The cover images the page fetched so far. */
function covers(): { count: number } {
  return { count: performance.getEntriesByType("resource").filter((entry) => entry.name.includes("/soundpack-images/")).length };
}

/** 500 packs: three times from Home to the Sound packs page by the dock, to
 * the frame that shows the rows; then the search typed and cleared, each
 * keystroke to the end of its layout; then the table scrolled for 2 s. */
async function bench_table(): Promise<void> {
  const open_ms: number[] = [];
  const click_ms: number[] = [];
  const rows_ms: number[] = [];
  let shown = 0;
  let fetched = { count: 0 };
  for (let run = 0; run < 3; run++) {
    await next_frame();
    const start = performance.now();
    const shown_at = rows_shown();
    dock_button("Sound packs")?.click();
    click_ms.push(performance.now() - start);
    const { rows_at, frame } = await shown_at;
    rows_ms.push(rows_at - start);
    open_ms.push(frame - start);
    shown = rows_in_page();
    // The covers load and the page settles before the next visit.
    await pause(1500);
    if (run === 0) fetched = covers();
    if (run < 2) {
      dock_button("Home")?.click();
      await pause(500);
    }
  }
  const search = document.querySelector<HTMLInputElement>("input[placeholder^='Search keyboard']")!;
  const keystrokes: number[] = [];
  for (const text of ["g", "ge", "gen", "gene", "gener", "generated", "generated pack", "generated pack 4", "generated pack 42", "generated pack 4", "generated pack", ""]) {
    await next_frame();
    const t = performance.now();
    search.value = text;
    search.dispatchEvent(new Event("input", { bubbles: true }));
    void document.body.offsetHeight;
    keystrokes.push(performance.now() - t);
  }
  await pause(300);
  const box = document.querySelector("table")!.parentElement!;
  // A quick spin of the wheel: 2,000 px a second.
  const scroll_frames = await frames_while(2000, (elapsed) => {
    box.scrollTop = elapsed;
  });
  (window as unknown as { __bench: unknown }).__bench = { packs: 500, rows_in_page: shown, open_ms, click_ms, rows_ms, covers: fetched, keystrokes_ms: keystrokes, scroll_frames_ms: scroll_frames };
}

const packs_of_address = () => Number(new URLSearchParams(window.location.search).get("packs") ?? 500);

/** The page left showing `packs` packs until its covers are in, for the
 * bench to read the web process's memory. */
async function bench_table_memory(): Promise<void> {
  await rows_shown();
  await pause(3000);
  (window as unknown as { __bench: unknown }).__bench = { packs: packs_of_address(), rows_in_page: rows_in_page(), covers: covers() };
}

export const PACK_DEMOS: Record<string, PageDemo> = {
  "bench-table": { before: (b) => many_packs(b, 500), after: () => void bench_table() },
  "bench-table-memory": { before: (b) => many_packs(b, packs_of_address()), after: () => void bench_table_memory() },
};
