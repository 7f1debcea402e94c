// Pure look logic the customizer's views need: which theme is on, the name of
// the look on screen, the record an editor shows while its part is off, the
// colours list in its shown order, and the delete guard of the Colours tab.
// Every change of a look is made by the back end; nothing here writes.
import type {
  AppConfig,
  BackgroundCustomization,
  CustomThemeData,
  LogoCustomization,
  SavedTheme,
  ThemesConfig,
} from "../bridge/protocol";
import { default_background_customization, default_logo_customization } from "../bridge/defaults";

const DEFAULT_LOGO = default_logo_customization();
export const DEFAULT_BACKGROUND: BackgroundCustomization = default_background_customization();

/** The logo as it looks while logo customisation is off. */
export function logo_preset_primary(): LogoCustomization {
  const tint = "oklch(from var(--color-primary) l c h / 0.05)";
  return {
    ...DEFAULT_LOGO,
    border_color: "var(--color-primary)",
    text_color: "var(--color-primary)",
    shadow_color: "var(--color-primary)",
    background_color: tint,
    muted_background: tint,
    dimmed_when_muted: true,
  };
}

function same_record<T extends object>(a: T, b: T): boolean {
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

/** The stored record, or `starting` while the stored one is still the default. */
export function resolve_background_customization(
  stored: BackgroundCustomization,
  starting: BackgroundCustomization,
): BackgroundCustomization {
  return same_record(stored, DEFAULT_BACKGROUND) ? { ...starting } : { ...stored };
}

/** What the logo editor shows: the stored record, or the preset while it is untouched. */
export function shown_logo(config: AppConfig): LogoCustomization {
  if (config.enable_logo_customization || !same_record(config.logo_customization, DEFAULT_LOGO))
    return { ...config.logo_customization };
  return logo_preset_primary();
}

export type ThemeRef = { kind: "default" } | { kind: "saved"; theme: SavedTheme } | { kind: "starter"; id: string };

/** The Default look: built-in System, both switches off, no active theme. */
export function is_default_look(config: AppConfig): boolean {
  return (
    config.active_theme_id === null &&
    "BuiltIn" in config.theme &&
    config.theme.BuiltIn === "System" &&
    !config.enable_logo_customization &&
    !config.enable_background_customization
  );
}

/** Whether the theme is the one on; saved and starter themes by id only. */
export function is_theme_on(ref: ThemeRef, config: AppConfig): boolean {
  if (ref.kind === "default") return is_default_look(config);
  if (config.active_theme_id === null) return false;
  return config.active_theme_id === (ref.kind === "saved" ? ref.theme.id : `starter:${ref.id}`);
}

/** One selectable theme as the name lookups need it. */
export interface ListedName {
  id: string;
  name: string;
}

/** The active theme's name, "Default" for the Default look, else null. */
export function current_theme_name(config: AppConfig, themes: readonly ListedName[]): string | null {
  if (config.active_theme_id !== null) {
    const found = themes.find((theme) => theme.id === config.active_theme_id);
    if (found) return found.name;
  }
  const system = "BuiltIn" in config.theme && config.theme.BuiltIn === "System";
  return system && !config.enable_logo_customization && !config.enable_background_customization ? "Default" : null;
}

/** The colours list, newest change first; equal times keep their order. */
export function sorted_custom_colors(list: ThemesConfig): CustomThemeData[] {
  return Object.values(list.custom_themes)
    .map((entry, index) => ({ entry, index, time: Date.parse(entry.updated_at) }))
    .sort((a, b) => (b.time !== a.time ? b.time - a.time : a.index - b.index))
    .map(({ entry }) => entry);
}

/** True while these colours are the ones of the theme that is on (they may not be deleted then). */
export function colors_belong_to_current_theme(id: string, config: AppConfig, themes: readonly ListedName[]): boolean {
  if (!("Custom" in config.theme) || config.theme.Custom !== id || config.active_theme_id === null) return false;
  return themes.some((theme) => theme.id === config.active_theme_id);
}

/** Each comment becomes one blank; an unterminated one drops the rest. */
export function strip_css_comments(css: string): string {
  let out = "";
  let rest = css;
  for (;;) {
    const open = rest.indexOf("/*");
    if (open < 0) return out + rest;
    out += rest.slice(0, open) + " ";
    const close = rest.indexOf("*/", open + 2);
    if (close < 0) return out;
    rest = rest.slice(close + 2);
  }
}

/** Declarations the user wrote (pieces between ";" that are not blank),
 * which the colours editor compares with the lines the back end kept. */
export function count_css_declarations(css: string): number {
  return strip_css_comments(css)
    .split(";")
    .filter((piece) => piece.trim() !== "").length;
}
