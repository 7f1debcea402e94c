import { For, type JSX } from "solid-js";
import CloudSunRain from "lucide-solid/icons/cloud-sun-rain";
import House from "lucide-solid/icons/house";
import Music from "lucide-solid/icons/eighth-notes";
import Palette from "lucide-solid/icons/palette";
import SettingsIcon from "lucide-solid/icons/settings";
import type { Bridge } from "../bridge/client";
import { use_router, type Router } from "../libs/router";
import { Route } from "../libs/routes";
import { use_bridge } from "../state/interface";
import { use_config } from "../utils/config";
import { push_log } from "../utils/log";

export const FLOATING_DOCK_STYLE =
  "left: 0.75rem; right: 0.75rem; bottom: 0.75rem; width: auto; padding-inline: 0.75rem; border-radius: 9999px; border: 1px solid color-mix(in oklab, var(--color-base-content) 10%, transparent); box-shadow: 0 10px 15px -3px rgb(0 0 0 / 0.15);";

const TAB_NAMES: Record<string, string> = {
  "/": "Home",
  "/mood": "Mood",
  "/settings": "Settings",
  "/customize": "Customize",
  "/soundpacks": "Soundpacks",
};

/** The tab's name in the log; a path outside the table is its own name. */
export function tab_name(path: string): string {
  return Object.hasOwn(TAB_NAMES, path) ? TAB_NAMES[path] : path;
}

/** Logs the tab change and shows the path's page (always a new history entry). */
export function log_tab_change(bridge: Bridge, router: Router, path: string): void {
  push_log(bridge, "info", "─".repeat(20));
  push_log(bridge, "info", `📍 Tab: ${tab_name(path)}`);
  router.navigate(path);
}

const ICON = { class: "w-5 h-5" };

const BUTTONS: { icon: () => JSX.Element; label: string; route: Route; path: string }[] = [
  { icon: () => <House {...ICON} />, label: "Home", route: Route.Home, path: "/" },
  { icon: () => <Music {...ICON} />, label: "Sound packs", route: Route.Soundpacks, path: "/soundpacks" },
  { icon: () => <Palette {...ICON} />, label: "Customize", route: Route.Customize, path: "/customize" },
  { icon: () => <CloudSunRain {...ICON} />, label: "Mood", route: Route.Mood, path: "/mood" },
  { icon: () => <SettingsIcon {...ICON} />, label: "Settings", route: Route.Settings, path: "/settings" },
];

/** The bar of page buttons at the bottom of every page. */
export function Dock() {
  const router = use_router();
  const bridge = use_bridge();
  const { config } = use_config();
  return (
    <div
      class="dock dock-xl bg-base-300/30 backdrop-blur-lg "
      style={config.floating_dock ? FLOATING_DOCK_STYLE : undefined}
    >
      <For each={BUTTONS}>
        {(button) => (
          <button
            class={router.route() === button.route ? "dock-active" : ""}
            onClick={() => log_tab_change(bridge, router, button.path)}
          >
            {button.icon()}
            <span class="dock-label mt-1">{button.label}</span>
          </button>
        )}
      </For>
    </div>
  );
}
