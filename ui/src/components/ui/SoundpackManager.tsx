import ExternalLink from "lucide-solid/icons/external-link";
import FolderOpen from "lucide-solid/icons/folder-open";
import RefreshCcw from "lucide-solid/icons/refresh-ccw";
import { createResource, createSignal, For, Show } from "solid-js";
import type { PackKind } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_pack_cache_refresh, use_pack_list } from "../../state/packs";
import { component_signal, delay, spawn } from "../../utils/delay";
import { push_log } from "../../utils/log";
import { format_time_ago } from "../../utils/time_ago";
import { keep_focus_while_busy } from "./modal_focus";

const UTM = "utm_source=clackwave&utm_medium=app&utm_campaign=soundpack_manager";
const KINDS: [PackKind, string][] = [
  ["keyboard", "Keyboard"],
  ["mouse", "Mouse"],
];

/** The Manage tab: pack counts, the refresh, the pack folders and links to more packs. */
export function SoundpackManager() {
  const state = use_interface();
  const list = use_pack_list();
  const refresh = use_pack_cache_refresh();
  const signal = component_signal();
  const [is_refreshing, set_is_refreshing] = createSignal(false);
  let refresh_button: HTMLButtonElement | undefined;
  keep_focus_while_busy(() => refresh_button, is_refreshing);
  const [addresses] = createResource(() => state.bridge.call("app.webAddresses", {}));
  const log = (text: string) => push_log(state.bridge, "info", text);

  const total = () => (list()?.count.keyboard ?? 0) + (list()?.count.mouse ?? 0);
  const last_scan = () => list()?.last_scan ?? 0;

  const run_refresh = () => {
    if (is_refreshing()) {
      log("🔄 Refresh already in progress, skipping...");
      return;
    }
    log("🔄 Refresh button clicked!");
    set_is_refreshing(true);
    spawn(async () => {
      await delay(100, signal);
      log("🔄 Starting soundpack refresh operation...");
      log("🔄 Calling state trigger...");
      await refresh();
      log("🔄 State trigger called successfully");
      log("🔄 Reloading current soundpacks...");
      await state.bridge
        .call("packs.reloadCurrent", {})
        .catch((error: unknown) => console.warn("packs.reloadCurrent failed", error));
      await delay(100, signal);
      set_is_refreshing(false);
      log("✅ Soundpack refresh complete");
    });
  };
  const open_folder = (place: "built_in" | "custom", kind: PackKind) => {
    state.bridge
      .call("packs.openKindFolder", { place, kind })
      .catch((error: unknown) => console.warn("packs.openKindFolder failed", error));
  };
  const link = (base: string | null | undefined, path: string) => (base ? `${base}${path}?${UTM}` : undefined);

  const folder_block = (title: string, text: string, place: "built_in" | "custom") => (
    <div class="space-y-2">
      <div class="text-base-content font-medium text-sm">{title}</div>
      <div class="text-sm text-base-content/70">{text}</div>
      <div class="flex gap-2">
        <For each={KINDS}>
          {([kind, label]) => (
            <button class="btn btn-soft btn-sm" onClick={() => open_folder(place, kind)}>
              <FolderOpen class="w-4 h-4 mr-1" />
              {label}
            </button>
          )}
        </For>
      </div>
    </div>
  );

  return (
    <div class="space-y-4">
      <div class="text-base-content">
        <div>
          <div class="font-medium text-sm pb-1">
            {total() === 0 ? "Click refresh to scan for sound packs" : `Found ${total()} sound pack(s)`}
          </div>
          <Show when={total() !== 0}>
            <ul class="list-disc pl-6">
              <li class="text-sm text-base-content/70">{`Keyboard: ${list()?.count.keyboard ?? 0}`}</li>
              <li class="text-sm text-base-content/70">{`Mouse: ${list()?.count.mouse ?? 0}`}</li>
            </ul>
          </Show>
        </div>
      </div>
      <div class="space-y-2">
        <div class="text-base-content/70 text-sm">
          Refresh sound pack list to detect newly added or removed sound packs.
        </div>
        <div class="flex items-center gap-4">
          <button class="btn  btn-soft btn-sm" ref={refresh_button} disabled={is_refreshing()} onClick={run_refresh}>
            <Show
              when={is_refreshing()}
              fallback={
                <>
                  <RefreshCcw class="w-4 h-4 mr-1" />
                  Refresh
                </>
              }
            >
              <span class="loading loading-spinner loading-xs mr-2" />
              Refreshing...
            </Show>
          </button>
          <Show when={last_scan() !== 0}>
            <div class="text-xs text-base-content/60">{`Last scan: ${format_time_ago(last_scan())}`}</div>
          </Show>
        </div>
      </div>
      <div class="divider" />
      {folder_block("Built-in sound packs folder", "Default sound packs that ship with the app.", "built_in")}
      <div class="divider" />
      {folder_block("Custom sound packs folder", "Add your own custom sound packs here.", "custom")}
      <div class="divider" />
      <div class="space-y-3">
        <div class="text-base-content font-medium text-sm">Need more sound packs?</div>
        <div class="text-sm text-base-content/70">
          Check out the Clackwave website to find more sound packs. You can also create your own sound packs using the
          Sound Pack Editor.
        </div>
        <div class="flex items-center gap-2">
          <a
            role="link"
            aria-disabled={addresses()?.website ? undefined : "true"}
            class={addresses()?.website ? "btn btn-soft btn-sm" : "btn btn-soft btn-sm btn-disabled"}
            target="_blank"
            href={link(addresses()?.website, "/sound-packs")}
          >
            Browse sound packs
            <ExternalLink class="w-4 h-4 ml-1" />
          </a>
          <a
            role="link"
            aria-disabled={addresses()?.pack_editor ? undefined : "true"}
            class={addresses()?.pack_editor ? "btn btn-soft btn-sm" : "btn btn-soft btn-sm btn-disabled"}
            target="_blank"
            href={link(addresses()?.pack_editor, "/")}
          >
            Open Editor
            <ExternalLink class="w-4 h-4 ml-1" />
          </a>
        </div>
      </div>
    </div>
  );
}
