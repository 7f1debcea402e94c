import { createEffect, onCleanup } from "solid-js";
import stylesheet from "../index.css?inline";
import type { Theme, ThemesConfig } from "../bridge/protocol";
import { ACTIVE_THEME, has_custom_theme, hold_transitions_for_switch } from "../libs/theme";
import { use_interface, use_themes_config } from "../state/interface";
import { use_config } from "../utils/config";
import { css_string_text } from "../utils/css";
import { push_log } from "../utils/log";

export const CUSTOM_STYLES_ID = "clackwave-custom-styles";

const LATO_FACES: [file: string, weight: number, style: string][] = [
  ["Lato-Regular.ttf", 400, "normal"],
  ["Lato-Bold.ttf", 700, "normal"],
  ["Lato-Italic.ttf", 400, "italic"],
  ["Lato-BoldItalic.ttf", 700, "italic"],
  ["Lato-Black.ttf", 900, "normal"],
];

// The fonts lie beside the page; a relative address resolves against it.
export const FONT_BLOCK = [
  ...LATO_FACES.map(
    ([file, weight, style]) =>
      `@font-face { font-family: "Lato"; src: url("fonts/${file}") format("truetype"); font-weight: ${weight}; font-style: ${style}; }`,
  ),
  `body { font-family: "Lato", sans-serif; }`,
].join("\n");

/** The rule of the active custom colours, or nothing for a built-in theme
 * or an id the colours list does not hold. */
export function custom_colors_block(theme: Theme, themes: ThemesConfig): string {
  if (!("Custom" in theme) || !has_custom_theme(themes, theme.Custom)) return "";
  const entry = themes.custom_themes[theme.Custom];
  return `[data-theme="custom-${css_string_text(theme.Custom)}"] {\n${entry.css}\n}`;
}

/** Fonts, custom colours and the user's own CSS, in that order. */
export function injected_css(theme: Theme, themes: ThemesConfig, custom_css: string): string {
  return `${FONT_BLOCK}\n${custom_colors_block(theme, themes)}\n${custom_css}\n`;
}

/** Puts the icon link and the compiled stylesheet into the document head and
 * keeps the injected style element in step with the theme and custom CSS. */
export function Header() {
  const state = use_interface();
  const { config } = use_config();
  const themes = use_themes_config();
  let last_injected_css = "";
  let last_colors: string | null = null;

  const icon = document.createElement("link");
  icon.rel = "icon";
  icon.type = "image/x-icon";
  icon.href = "icon.ico";
  const sheet = document.createElement("style");
  sheet.textContent = stylesheet;
  document.head.append(icon, sheet);
  onCleanup(() => {
    icon.remove();
    sheet.remove();
    document.getElementById(CUSTOM_STYLES_ID)?.remove();
  });

  createEffect(() => {
    const text = injected_css(ACTIVE_THEME.get(), themes, config.custom_css);
    if (text === last_injected_css) return;
    // New colours of the theme in use reach the whole window at once.
    const colors = custom_colors_block(ACTIVE_THEME.get(), themes);
    if (last_colors !== null && colors !== last_colors) hold_transitions_for_switch();
    last_colors = colors;
    last_injected_css = text;
    push_log(state.bridge, "debug", "🎨 Header: Injecting fonts and dynamic CSS");
    document.getElementById(CUSTOM_STYLES_ID)?.remove();
    const element = document.createElement("style");
    element.id = CUSTOM_STYLES_ID;
    element.textContent = text;
    document.head.append(element);
  });
  return null;
}
