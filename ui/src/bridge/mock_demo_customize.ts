// The Customize page's states for the mock build ("customize?demo=<name>",
// scripts/screenshots.sh).
import type { MockBridge } from "./mock";
import { saved_theme } from "./mock_customize";
import type { PageDemo } from "./mock_demo_pages";

const click = (selector: string) => (document.querySelector(selector) as HTMLElement | null)?.click();
const tab = (label: string) => click(`input[name="customize-tab"][aria-label="${label}"]`);
/** Scrolls the page so that the element sits just below the title bar. */
const scroll_to = (selector: string) => {
  const element = document.querySelector(selector);
  const page = document.querySelector(".overflow-auto");
  if (element && page) page.scrollTop += element.getBoundingClientRect().top - 70;
};
const never = () => new Promise<never>(() => {});
const button = (text: string) => [...document.querySelectorAll<HTMLElement>("button, a")].find((b) => b.textContent?.trim() === text);

function with_saved_themes(b: MockBridge): void {
  const store = b.state.saved_themes.saved_themes;
  store.themes.push(
    saved_theme("saved-dusk", "Dusk at the harbour with a very long name that does not fit", "mine", { built_in: "Dim" }, "2026-01-03T10:00:00Z"),
    {
      ...saved_theme("saved-mint", "Mint", "mine", { custom: { css: "--color-base-100: oklch(96% 0.03 170);\n--color-primary: oklch(62% 0.14 170);\n--color-secondary: oklch(70% 0.1 120);\n--color-accent: oklch(80% 0.12 90);\n--color-neutral: oklch(40% 0.03 170);" } }, "2026-01-04T10:00:00Z"),
      background: { background_color: "oklch(90% 0.05 170)", background_image: null, use_image: false },
    },
    saved_theme("saved-night-owl", "Night Owl", "imported", { built_in: "Night" }, "2026-01-02T10:00:00Z"),
  );
  b.state.config.config.theme = { BuiltIn: "Dim" };
  b.state.config.config.active_theme_id = "saved-dusk";
}

function with_colour_sets(b: MockBridge): void {
  const list = b.state.themes_config.themes_config;
  const entry = (id: string, name: string, css: string, updated_at: string) =>
    (list.custom_themes[id] = { id, name, description: "", css, created_at: updated_at, updated_at, is_built_in: false });
  entry("0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e", "Ocean", "--color-base-100: oklch(95% 0.03 230);\n--color-primary: oklch(55% 0.15 230);\n--color-secondary: oklch(65% 0.12 200);\n--color-warning: oklch(80% 0.15 80);\n--color-success: oklch(65% 0.15 150);", "2026-01-05T10:00:00Z");
  entry("1c7a4d2f-8b62-4d8f-ae3f-5a2b3c4d5e6f", "Sunset", "--color-base-100: oklch(96% 0.03 60);\n--color-primary: oklch(65% 0.2 40);\n--color-secondary: oklch(60% 0.2 350);\n--color-warning: oklch(80% 0.15 80);\n--color-success: oklch(65% 0.15 150);", "2026-01-04T10:00:00Z");
}

export const CUSTOMIZE_DEMOS: Record<string, PageDemo> = {
  "customize-themes": { before: with_saved_themes, after: () => scroll_to(".tabs") },
  "customize-menu": {
    before: with_saved_themes,
    after: () => {
      scroll_to(".tabs");
      (document.querySelectorAll<HTMLElement>('[title="More"]')[5])?.focus();
    },
  },
  "customize-rename": {
    before: with_saved_themes,
    after: () => (document.querySelectorAll<HTMLElement>(".dropdown-content a")[5 * 2 + 1])?.click(),
  },
  "customize-delete": {
    before: with_saved_themes,
    after: () => [...document.querySelectorAll<HTMLElement>(".dropdown-content a")].filter((a) => a.textContent?.trim() === "Delete")[0]?.click(),
  },
  "customize-sharing": { before: (b) => b.override("themes.shareCurrent", never), after: () => button("Share")?.click() },
  "customize-colors": {
    before: (b) => {
      with_colour_sets(b);
      b.state.config.config.theme = { BuiltIn: "Dark" };
    },
    after: () => {
      tab("Colors");
      setTimeout(() => scroll_to(".tabs"), 20);
    },
  },
  "customize-colors-mine": {
    before: (b) => {
      with_colour_sets(b);
      b.state.config.config.theme = { Custom: "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e" };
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
    after: () => {
      tab("Colors");
      setTimeout(() => button("New colors")?.click(), 20);
      setTimeout(() => button("Save")?.click(), 40);
    },
  },
  "customize-logo": {
    after: () => {
      tab("Logo");
      setTimeout(() => scroll_to(".tabs"), 20);
    },
  },
  "customize-logo-on": {
    before: (b) => {
      const c = b.state.config.config;
      c.enable_logo_customization = true;
      c.logo_customization = { ...c.logo_customization, border_color: "#e11d48", text_color: "var(--color-primary)", shadow_color: "#e11d48", use_muted_background_image: true, dimmed_when_muted: true };
      c.enable_sound = true;
    },
    after: () => {
      tab("Logo");
      setTimeout(() => scroll_to(".tabs"), 20);
    },
  },
  "customize-background": {
    after: () => {
      tab("Background");
      setTimeout(() => scroll_to(".tabs"), 20);
    },
  },
  "customize-background-on": {
    before: (b) => {
      const c = b.state.config.config;
      c.enable_background_customization = true;
      c.background_customization = { background_color: "var(--color-base-300)", background_image: null, use_image: false };
    },
    after: () => {
      tab("Background");
      setTimeout(() => scroll_to(".tabs"), 20);
    },
  },
};
