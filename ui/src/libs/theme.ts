// The theme the interface shows and how it becomes the page's data-theme.
import { createRoot, createSignal } from "solid-js";
import type { BuiltInTheme, Theme, ThemesConfig } from "../bridge/protocol";

export function theme_equals(a: Theme, b: Theme): boolean {
  if ("BuiltIn" in a) return "BuiltIn" in b && a.BuiltIn === b.BuiltIn;
  return "Custom" in b && a.Custom === b.Custom;
}

/** Copies a theme out of a store, so the signal never holds a live proxy. */
export function copy_theme(theme: Theme): Theme {
  return "BuiltIn" in theme ? { BuiltIn: theme.BuiltIn } : { Custom: theme.Custom };
}

/** The theme's debug text: BuiltIn(Dark) or Custom("id"). */
export function theme_debug_text(theme: Theme): string {
  return "BuiltIn" in theme ? `BuiltIn(${theme.BuiltIn})` : `Custom(${JSON.stringify(theme.Custom)})`;
}

/** The data-theme value of a built-in theme: "light" for System. */
export function data_theme_name(theme: BuiltInTheme): string {
  return theme === "System" ? "light" : theme.toLowerCase();
}

/** The data-theme value: custom colours only while the colours list holds them. */
export function data_theme_of(theme: Theme, themes: ThemesConfig): string {
  if ("BuiltIn" in theme) return data_theme_name(theme.BuiltIn);
  return has_custom_theme(themes, theme.Custom) ? `custom-${theme.Custom}` : "light";
}

/** Whether the colours list holds `id`; reading the key list subscribes a
 * store reader to entries being added and removed. */
export function has_custom_theme(themes: ThemesConfig, id: string): boolean {
  return Object.keys(themes.custom_themes).includes(id);
}

const ACTIVE = createRoot(() => createSignal<Theme>({ BuiltIn: "System" }, { equals: theme_equals }));

/** The process-wide theme the interface shows; the layout keeps it equal to
 * the theme setting. Writing an equal theme wakes nobody. */
export const ACTIVE_THEME = { get: ACTIVE[0], set: (theme: Theme) => ACTIVE[1](copy_theme(theme)) };

let last_applied_theme: string | null = null;

/** Records the data-theme value the layout computed; true when it changed. */
export function record_applied_theme(data_theme: string): boolean {
  if (last_applied_theme === data_theme) return false;
  last_applied_theme = data_theme;
  return true;
}

/** For tests: back to the state at process start. */
export function reset_theme_state(): void {
  last_applied_theme = null;
  ACTIVE[1]({ BuiltIn: "System" });
}
