import Download from "lucide-solid/icons/download";
import ExternalLink from "lucide-solid/icons/external-link";
import Share2 from "lucide-solid/icons/share-2";
import { createMemo, createResource, createSignal, Show } from "solid-js";
import type { AppConfig, ThemesConfig } from "../../bridge/protocol";
import { data_theme_name, has_custom_theme } from "../../libs/theme";
import { use_interface } from "../../state/interface";
import { use_starter_themes } from "../../state/starters";
import { call_reporting, theme_gallery_link } from "../../utils/commands";
import { current_theme_name } from "../../utils/theme_looks";
import { ColorDots } from "./colors_tab/ColorDots";
import { listed_names } from "./theme_list";

/** The name and swatch the theme setting alone gives; missing custom colours count as System. */
export function theme_fallback(
  config: AppConfig,
  themes: ThemesConfig,
): { name: string; data_theme: string; css: string } {
  const theme = config.theme;
  if ("BuiltIn" in theme) return { name: theme.BuiltIn, data_theme: data_theme_name(theme.BuiltIn), css: "" };
  if (has_custom_theme(themes, theme.Custom)) {
    const entry = themes.custom_themes[theme.Custom];
    return { name: entry.name, data_theme: theme.Custom, css: entry.css };
  }
  return { name: "System", data_theme: "light", css: "" };
}

/** Which theme is on, with Share, Import and the website's gallery. */
export function CurrentThemeRow() {
  const state = use_interface();
  const starters = use_starter_themes();
  const [sharing, set_sharing] = createSignal(false);
  const [addresses] = createResource(() => state.bridge.call("app.webAddresses", {}).catch(() => null));
  const fallback = createMemo(() => theme_fallback(state.config, state.themes_config));
  const name = () => current_theme_name(state.config, listed_names(state.saved_themes, starters())) ?? fallback().name;
  const gallery = () => theme_gallery_link(addresses()?.website);

  const share = async () => {
    if (sharing()) return;
    set_sharing(true);
    try {
      await call_reporting(state, "themes.shareCurrent", {});
    } finally {
      set_sharing(false);
    }
  };

  return (
    <div class="card bg-base-200 border border-base-300 p-3 space-y-3">
      <div class="flex items-center gap-3">
        <ColorDots data_theme={fallback().data_theme} css={fallback().css} faded={false} />
        <div class="min-w-0 truncate font-medium text-base-content">{name()}</div>
      </div>
      <div class="grid grid-cols-3 gap-2">
        <button class="btn btn-sm btn-soft" disabled={sharing()} onClick={() => void share()}>
          <Show when={sharing()} fallback={<Share2 class="w-4 h-4" />}>
            <span class="loading loading-spinner loading-sm" />
          </Show>
          Share
        </button>
        <button class="btn btn-sm btn-soft" onClick={() => void call_reporting(state, "themes.pickFile", {})}>
          <Download class="w-4 h-4" />
          Import
        </button>
        <a
          role="link"
          aria-disabled={gallery() ? undefined : "true"}
          class={gallery() ? "btn btn-sm btn-soft" : "btn btn-sm btn-soft btn-disabled"}
          target="_blank"
          rel="noopener noreferrer"
          href={gallery()}
        >
          <ExternalLink class="w-4 h-4" />
          Find more
        </a>
      </div>
    </div>
  );
}
