// The Customize page's states for the mock build ("customize?demo=<name>",
// scripts/screenshots.sh).
import { BridgeError } from "../src/bridge/client";
import type { MockBridge } from "../src/bridge/mock";
import { saved_theme } from "../src/bridge/mock_records";
import type { BuiltInTheme } from "../src/bridge/protocol";
import { next_frame, pause, type PageDemo } from "./demo_pages";

const click = (selector: string) => (document.querySelector(selector) as HTMLElement | null)?.click();
const tab = (label: string) => click(`input[name="customize-tab"][aria-label="${label}"]`);
/** Scrolls the page so that the element sits just below the title bar. */
const scroll_to = (selector: string) => {
  const element = document.querySelector(selector);
  const page = document.querySelector(".overflow-auto");
  if (element && page) page.scrollTop += element.getBoundingClientRect().top - 70;
};
/** Chooses a tab and scrolls its strip into view. */
const show_tab = (label: string) => {
  tab(label);
  setTimeout(() => scroll_to(".tabs"), 20);
};
const never = () => new Promise<never>(() => {});
const button = (text: string) => [...document.querySelectorAll<HTMLElement>("button, a")].find((b) => b.textContent?.trim() === text);

function with_saved_themes(b: MockBridge): void {
  const store = b.records.snapshot.saved_themes.saved_themes;
  store.themes.push(
    saved_theme("saved-dusk", "Dusk at the harbour with a very long name that does not fit", "mine", { built_in: "Dim" }, "2026-01-03T10:00:00Z"),
    {
      ...saved_theme("saved-mint", "Mint", "mine", { custom: { css: "--color-base-100: oklch(96% 0.03 170);\n--color-primary: oklch(62% 0.14 170);\n--color-secondary: oklch(70% 0.1 120);\n--color-accent: oklch(80% 0.12 90);\n--color-neutral: oklch(40% 0.03 170);" } }, "2026-01-04T10:00:00Z"),
      background: { background_color: "oklch(90% 0.05 170)", background_image: null, use_image: false },
    },
    saved_theme("saved-night-owl", "Night Owl", "imported", { built_in: "Night" }, "2026-01-02T10:00:00Z"),
  );
  b.records.snapshot.config.config.theme = { BuiltIn: "Dim" };
  b.records.snapshot.config.config.active_theme_id = "saved-dusk";
}

function with_colour_sets(b: MockBridge): void {
  const list = b.records.snapshot.themes_config.themes_config;
  const entry = (id: string, name: string, css: string, updated_at: string) =>
    (list.custom_themes[id] = { id, name, description: "", css, created_at: updated_at, updated_at, is_built_in: false });
  entry("0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e", "Ocean", "--color-base-100: oklch(95% 0.03 230);\n--color-primary: oklch(55% 0.15 230);\n--color-secondary: oklch(65% 0.12 200);\n--color-warning: oklch(80% 0.15 80);\n--color-success: oklch(65% 0.15 150);", "2026-01-05T10:00:00Z");
  entry("1c7a4d2f-8b62-4d8f-ae3f-5a2b3c4d5e6f", "Sunset", "--color-base-100: oklch(96% 0.03 60);\n--color-primary: oklch(65% 0.2 40);\n--color-secondary: oklch(60% 0.2 350);\n--color-warning: oklch(80% 0.15 80);\n--color-success: oklch(65% 0.15 150);", "2026-01-04T10:00:00Z");
}

/** Opens the menu of the n-th card and chooses an entry. */
function menu_entry(card: number, entry: string): void {
  const trigger = document.querySelectorAll<HTMLElement>('.tab-content [title="More"]')[card];
  trigger?.focus();
  setTimeout(() => [...(trigger?.parentElement?.querySelectorAll<HTMLElement>(".dropdown-content a") ?? [])].find((a) => a.textContent?.trim() === entry)?.click(), 10);
}

/** Resolves once `element`'s attribute `name` holds `value`. */
const attribute_set = (element: Element, name: string, value: string) =>
  new Promise<void>((resolve) => {
    const observer = new MutationObserver(() => {
      if (element.getAttribute(name) !== value) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(element, { attributes: true, attributeFilter: [name] });
  });
const until = async (ready: () => boolean) => {
  while (!ready()) await next_frame();
};

/** 200 saved themes of both kinds, custom colours on every other one. */
function many_saved_themes(b: MockBridge, count: number): void {
  const themes = b.records.snapshot.saved_themes.saved_themes.themes;
  for (let i = 0; i < count; i++) {
    const hue = (i * 37) % 360;
    const colors =
      i % 2 === 0
        ? { custom: { css: `--color-base-100: oklch(95% 0.03 ${hue});\n--color-primary: oklch(60% 0.15 ${hue});\n--color-secondary: oklch(70% 0.1 ${(hue + 60) % 360});\n--color-accent: oklch(75% 0.12 ${(hue + 120) % 360});\n--color-neutral: oklch(40% 0.03 ${hue});` } }
        : { built_in: (["Dark", "Cupcake", "Nord", "Dim", "Sunset"] as const)[i % 5]! };
    const stamp = new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString();
    themes.push(saved_theme(`saved-${i}`, `Theme number ${i}`, i % 3 === 0 ? "imported" : "mine", colors, stamp));
  }
}

/** The Themes tab's figures for bench/ui_themes_tab.sh: the tab built with
 * 200 saved themes (from the click on its radio to its cards laid out and
 * to the next frame), and a colour put on from the Colors tab until the
 * window's data-theme holds it and the next frame came. */
async function bench_themes_tab(b: MockBridge): Promise<void> {
  const cards = () => document.querySelectorAll(".tab-content button.card").length;
  const runs: { script_ms: number; layout_ms: number; frame_ms: number; cards_at_frame: number; all_ms: number; worst_frame_ms: number }[] = [];
  // Every theme's card and the five ready-made ones.
  const all_cards = b.records.snapshot.saved_themes.saved_themes.themes.length + 5;
  for (let run = 0; run < 5; run++) {
    tab("Colors");
    await until(() => cards() === 0);
    await next_frame();
    const start = performance.now();
    tab("Themes");
    const script_ms = performance.now() - start;
    void document.body.offsetHeight;
    const layout_ms = performance.now() - start;
    const frame = await next_frame();
    const cards_at_frame = cards();
    // Then every frame until all the cards are in the page.
    let last = frame;
    let worst_frame_ms = frame - start;
    while (cards() < all_cards) {
      const now = await next_frame();
      worst_frame_ms = Math.max(worst_frame_ms, now - last);
      last = now;
    }
    const all = cards() === cards_at_frame ? frame : await next_frame();
    runs.push({ script_ms, layout_ms, frame_ms: frame - start, cards_at_frame, all_ms: all - start, worst_frame_ms: Math.max(worst_frame_ms, all - last) });
    await pause(300);
  }
  const shown = cards();
  // A yardstick of this machine and engine: as many plain cards of the same
  // shape (a grid of boxes with a 4:3 picture and a name bar), built with the
  // DOM interface, to the next frame.
  const grid = document.createElement("div");
  grid.className = "grid gap-3";
  grid.style.cssText = "grid-template-columns: repeat(auto-fill, minmax(10rem, 1fr));";
  const plain: number[] = [];
  for (let run = 0; run < 3; run++) {
    tab("Colors");
    await next_frame();
    const start = performance.now();
    for (let i = 0; i < shown; i++) {
      const card = document.createElement("div");
      card.className = "card w-full overflow-hidden border border-base-300";
      const picture = document.createElement("div");
      picture.className = "relative flex items-center justify-center bg-base-100";
      picture.style.cssText = "aspect-ratio: 4 / 3;";
      const logo = document.createElement("div");
      logo.className = "border-3 font-black py-2 px-4 text-2xl rounded-box";
      logo.style.cssText = "zoom: 0.5;";
      logo.textContent = "Clackwave";
      picture.append(logo);
      const bar = document.createElement("div");
      bar.className = "bg-base-200 flex items-center gap-2 px-2 py-2 text-sm";
      bar.textContent = `Theme number ${i}`;
      card.append(picture, bar);
      grid.append(card);
    }
    document.querySelector(".tab-content")?.append(grid);
    plain.push((await next_frame()) - start);
    grid.replaceChildren();
    grid.remove();
  }
  tab("Colors");
  await until(() => document.querySelector(".grid.grid-cols-3 button") !== null);
  // The yardstick: the same theme switches written straight onto the window.
  const flips: number[] = [];
  const window_root = document.querySelector<HTMLElement>("[data-theme].h-screen")!;
  for (const name of ["dark", "cupcake", "nord", "light", "dracula", "light"]) {
    await next_frame();
    const start = performance.now();
    window_root.setAttribute("data-theme", name);
    flips.push((await next_frame()) - start);
  }
  const edits: number[] = [];
  const after_switch: number[][] = [];
  for (const name of ["Dark", "Cupcake", "Nord", "Light", "Dracula"]) {
    await next_frame();
    const start = performance.now();
    // Seen the moment the window takes it, not at the next frame's check:
    // a check per frame would count one frame more than the switch above.
    const taken = attribute_set(window_root, "data-theme", name.toLowerCase());
    button(name)?.click();
    await taken;
    const shown = await next_frame();
    edits.push(shown - start);
    // Every frame after it, while the colours' transitions would run.
    const intervals: number[] = [];
    for (let last = shown; last - shown < 600; ) {
      const now = await next_frame();
      intervals.push(now - last);
      last = now;
    }
    after_switch.push(intervals);
  }
  (window as unknown as { __bench: unknown }).__bench = { saved: 200, cards: shown, runs, color_edit_ms: edits, after_switch_frames_ms: after_switch, theme_flip_ms: flips, plain_cards_ms: plain };
}

export const CUSTOMIZE_DEMOS: Record<string, PageDemo> = {
  "bench-themes": {
    before: (b) => {
      many_saved_themes(b, 200);
      // The bench puts built-in colours on: the settings the back end answers with.
      b.override("look.setColors", ({ id }) => b.change_config((c) => (c.theme = { BuiltIn: id as BuiltInTheme })));
    },
    after: (b) => void bench_themes_tab(b),
  },
  "customize-themes": { before: with_saved_themes, after: () => scroll_to(".tabs") },
  "customize-menu": {
    before: with_saved_themes,
    after: () => {
      scroll_to(".tabs");
      (document.querySelectorAll<HTMLElement>('[title="More"]')[5])?.focus();
    },
  },
  "customize-rename": { before: with_saved_themes, after: () => menu_entry(5, "Rename") },
  "customize-delete": { before: with_saved_themes, after: () => menu_entry(5, "Delete") },
  "customize-sharing": { before: (b) => b.override("themes.shareCurrent", never), after: () => button("Share")?.click() },
  "customize-colors": {
    before: (b) => {
      with_colour_sets(b);
      b.records.snapshot.config.config.theme = { BuiltIn: "Dark" };
    },
    after: () => show_tab("Colors"),
  },
  "customize-colors-mine": {
    before: (b) => {
      with_colour_sets(b);
      b.records.snapshot.config.config.theme = { Custom: "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e" };
    },
    after: () => {
      tab("Colors");
      setTimeout(() => button("New colors")?.scrollIntoView({ block: "end" }), 20);
    },
  },
  "customize-colors-editor": {
    after: () => {
      tab("Colors");
      setTimeout(() => button("New colors")?.click(), 20);
    },
  },
  "customize-colors-error": {
    before: (b) => b.override("colors.save", new BridgeError("Give it a name first.")),
    after: () => {
      tab("Colors");
      setTimeout(() => button("New colors")?.click(), 20);
      setTimeout(() => button("Save")?.click(), 40);
    },
  },
  "customize-logo": {
    after: () => show_tab("Logo"),
  },
  "customize-logo-on": {
    before: (b) => {
      const c = b.records.snapshot.config.config;
      c.enable_logo_customization = true;
      c.logo_customization = { ...c.logo_customization, border_color: "#e11d48", text_color: "var(--color-primary)", shadow_color: "#e11d48", use_muted_background_image: true, dimmed_when_muted: true };
      c.enable_sound = true;
    },
    after: () => show_tab("Logo"),
  },
  "customize-background": {
    after: () => show_tab("Background"),
  },
  "customize-background-on": {
    before: (b) => {
      const c = b.records.snapshot.config.config;
      c.enable_background_customization = true;
      c.background_customization = { background_color: "var(--color-base-300)", background_image: null, use_image: false };
    },
    after: () => show_tab("Background"),
  },
};
