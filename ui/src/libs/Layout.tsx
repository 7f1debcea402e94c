import { createComputed, createMemo, createRenderEffect, on, type JSX } from "solid-js";
import type { BackgroundCustomization } from "../bridge/protocol";
import { Dock } from "../components/Dock";
import { TitleBar } from "../components/TitleBar";
import { use_bridge, use_themes_config } from "../state/interface";
import { use_config } from "../utils/config";
import { css_string_text } from "../utils/css";
import { push_log } from "../utils/log";
import {
  ACTIVE_THEME,
  data_theme_of,
  hold_transitions_for_switch,
  record_applied_theme,
  theme_debug_text,
} from "./theme";

/** The window background's declarations. */
export function background_css(enabled: boolean, background: BackgroundCustomization): string {
  if (!enabled) return "background: revert-layer;";
  if (background.background_image != null && background.use_image) {
    return `background: url("${css_string_text(background.background_image)}") center center / cover no-repeat;`;
  }
  if (background.background_color.trim() !== "") {
    return `background: revert-layer; background-color: ${background.background_color};`;
  }
  return "background: revert-layer;";
}

/** The colour theme the window wears, for what lies outside `Layout`: the
 * application-wide dialogs and toasts. It takes no box of its own. */
export function ThemeFrame(props: { children: JSX.Element }) {
  const themes = use_themes_config();
  return (
    <div class="contents" data-theme={data_theme_of(ACTIVE_THEME.get(), themes)}>
      {props.children}
    </div>
  );
}

/** The frame of every route: title bar, the page in a scrolling area, dock;
 * it also chooses the colour theme and the window background. */
export function Layout(props: { children: JSX.Element }) {
  const bridge = use_bridge();
  const { config } = use_config();
  const themes = use_themes_config();

  // sync_active_theme: an equal theme writes nothing, so its readers sleep.
  createComputed(() => ACTIVE_THEME.set(config.theme));

  const data_theme = createMemo(() => {
    const theme = ACTIVE_THEME.get();
    const value = data_theme_of(theme, themes);
    if (record_applied_theme(value)) {
      push_log(bridge, "debug", `🎨 Theme applied: ${theme_debug_text(theme)} -> DaisyUI: ${value}`);
    }
    return value;
  });
  createRenderEffect(on(data_theme, hold_transitions_for_switch, { defer: true }));
  const layout_background = createMemo(() =>
    background_css(config.enable_background_customization, config.background_customization),
  );

  return (
    <div class="h-screen flex flex-col" data-theme={data_theme()} style={layout_background()}>
      <TitleBar />
      {/* The scroll padding keeps a control that takes the focus clear of the
          title bar and the dock, which lie over the scrolling area. */}
      <div class={`flex-1 overflow-auto ${"pb-28 px-8 pt-20"}`} style="scroll-padding: 5rem 0 7rem;">
        {props.children}
      </div>
      <Dock />
    </div>
  );
}
