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

let switch_pending = false;

/** A whole-window switch of colours (another theme, other colours for the
 * one in use) shows its new colours at once, as theme switchers do:
 * otherwise every control eases into them, and each frame of that repaints
 * the whole window. Called as the switch is written: once the page has
 * taken it (after the current updates), the styles are brought up to date
 * and the transitions running then are finished, so the next frame paints
 * the end colours and no transition runs after it. */
export function hold_transitions_for_switch(): void {
  if (switch_pending || typeof document.getAnimations !== "function") return;
  switch_pending = true;
  queueMicrotask(() => {
    switch_pending = false;
    // The style the next frame would compute, computed now: it starts the
    // transitions.
    void document.body.offsetWidth;
    for (const animation of document.getAnimations()) {
      if (typeof CSSTransition === "function" && animation instanceof CSSTransition) animation.finish();
    }
  });
}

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
