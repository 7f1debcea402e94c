import { describe, expect, it } from "vitest";
import { default_config } from "../bridge/defaults";
import type { AppConfig, SavedTheme, ThemesConfig } from "../bridge/protocol";
import {
  DEFAULT_BACKGROUND,
  colors_belong_to_current_theme,
  count_css_declarations,
  current_theme_name,
  is_theme_on,
  logo_preset_primary,
  resolve_background_customization,
  shown_logo,
  sorted_custom_colors,
  strip_css_comments,
} from "./theme_looks";

function config(change: Partial<AppConfig> = {}): AppConfig {
  return { ...default_config(), ...change };
}

const saved = { id: "t1", name: "Night" } as SavedTheme;

describe("which theme is on", () => {
  it.each([
    ["default on the Default look", { kind: "default" } as const, {}, true],
    ["default with a stale id", { kind: "default" } as const, { active_theme_id: "gone" }, false],
    ["default with the logo on", { kind: "default" } as const, { enable_logo_customization: true }, false],
    ["saved by id", { kind: "saved", theme: saved } as const, { active_theme_id: "t1" }, true],
    ["saved without an id", { kind: "saved", theme: saved } as const, {}, false],
    [
      "starter by its prefixed id",
      { kind: "starter", id: "retro-beige" } as const,
      { active_theme_id: "starter:retro-beige" },
      true,
    ],
    [
      "starter id in other case",
      { kind: "starter", id: "retro-beige" } as const,
      { active_theme_id: "starter:Retro-Beige" },
      false,
    ],
  ])("%s", (_name, ref, change, on) => {
    expect(is_theme_on(ref, config(change))).toBe(on);
  });

  it("names the look on screen", () => {
    const themes = [{ id: "t1", name: "Night" }];
    expect(current_theme_name(config({ active_theme_id: "t1" }), themes)).toBe("Night");
    expect(current_theme_name(config({ active_theme_id: "gone" }), themes)).toBe("Default");
    expect(
      current_theme_name(config({ active_theme_id: "gone", enable_background_customization: true }), themes),
    ).toBeNull();
  });
});

describe("records the editors show", () => {
  it("starts an untouched logo from the preset", () => {
    expect(shown_logo(config())).toEqual(logo_preset_primary());
    const customised = config({ logo_customization: { ...config().logo_customization, text_color: "red" } });
    expect(shown_logo(customised).text_color).toBe("red");
    expect(shown_logo(customised).border_color).toBe("var(--color-base-content)");
  });

  it("counts a trailing blank as a customised background", () => {
    const starting = { ...DEFAULT_BACKGROUND, background_color: "red" };
    expect(resolve_background_customization(DEFAULT_BACKGROUND, starting)).toEqual(starting);
    const spaced = { ...DEFAULT_BACKGROUND, background_color: "var(--color-base-100) " };
    expect(resolve_background_customization(spaced, starting)).toEqual(spaced);
  });
});

describe("colours list", () => {
  const entry = (id: string, updated_at: string) => ({
    id,
    name: id,
    description: "",
    css: "",
    created_at: updated_at,
    updated_at,
    is_built_in: false,
  });
  const list: ThemesConfig = {
    version: "1.0.0",
    last_updated: "2024-01-01T00:00:00Z",
    custom_themes: {
      a: entry("a", "2024-01-01T00:00:00Z"),
      b: entry("b", "2025-01-01T00:00:00Z"),
      c: entry("c", "2024-01-01T00:00:00Z"),
    },
  };

  it("shows the newest change first, equal times in list order", () => {
    expect(sorted_custom_colors(list).map((e) => e.id)).toEqual(["b", "a", "c"]);
  });

  it("guards the colours of the theme that is on", () => {
    const themes = [{ id: "t1", name: "Night" }];
    expect(colors_belong_to_current_theme("a", config({ theme: { Custom: "a" }, active_theme_id: "t1" }), themes)).toBe(
      true,
    );
    expect(
      colors_belong_to_current_theme("a", config({ theme: { Custom: "a" }, active_theme_id: "gone" }), themes),
    ).toBe(false);
    expect(colors_belong_to_current_theme("a", config({ theme: { Custom: "b" }, active_theme_id: "t1" }), themes)).toBe(
      false,
    );
  });

  it("counts declarations as the user wrote them", () => {
    expect(count_css_declarations("a: 1;; b: 2;   ")).toBe(2);
    expect(count_css_declarations("/* only */")).toBe(0);
    expect(strip_css_comments("a/* x */b")).toBe("a b");
    expect(strip_css_comments("a/* never closed; b")).toBe("a ");
  });
});
