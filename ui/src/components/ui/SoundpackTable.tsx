import ArrowDownAZ from "lucide-solid/icons/arrow-down-a-z";
import Clock from "lucide-solid/icons/clock";
import Plus from "lucide-solid/icons/plus";
import RefreshCw from "lucide-solid/icons/refresh-cw";
import { createMemo, createSignal, For, Match, Show, Switch } from "solid-js";
import type { SoundpackMetadata } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_pack_cache_refresh } from "../../state/packs";
import { push_log } from "../../utils/log";
import { display_packs, is_pack_pinned, pack_matches, SORT_LABEL, type PackSortOrder } from "../../utils/packs";
import { SoundpackTableRow } from "./SoundpackTableRow";

const BODY_TEXT = "p-4 text-center text-sm text-base-content/70";

/** The sound packs of one kind with search, sort, refresh and an optional Add button. */
export function SoundpackTable(props: {
  soundpacks: readonly SoundpackMetadata[];
  kind_label: string;
  /** The identifiers of the packs that ship with the program (default pins). */
  default_pins: readonly string[];
  on_add?: (event: MouseEvent) => void;
}) {
  const state = use_interface();
  const config = state.config;
  const refresh = use_pack_cache_refresh();
  const [search_text, set_search_text] = createSignal("");
  const [sort_order, set_sort_order] = createSignal<PackSortOrder>("RecentlyAdded");
  const [is_refreshing, set_is_refreshing] = createSignal(false);

  const matching = createMemo(() => new Set(props.soundpacks.filter((pack) => pack_matches(pack, search_text()))));
  const sort_title = () => `Sorted by ${SORT_LABEL[sort_order()].toLowerCase()} - click to change`;

  const run_refresh = async () => {
    if (is_refreshing()) {
      push_log(state.bridge, "info", "🔄 Refresh already in progress, skipping...");
      return;
    }
    set_is_refreshing(true);
    push_log(state.bridge, "info", "🔄 Refreshing soundpack cache...");
    try {
      await state.bridge.call("packs.reloadCurrent", {});
    } catch (error) {
      console.warn("packs.reloadCurrent failed", error);
    }
    await refresh();
    push_log(state.bridge, "info", "✅ Soundpack cache refreshed");
    set_is_refreshing(false);
  };

  return (
    <div class="space-y-4">
      <div class="flex items-center px-3 gap-2">
        <input
          class="input input-sm w-full"
          value={search_text()}
          placeholder={`Search ${props.kind_label.toLowerCase()} sound packs...`}
          aria-label={`Search ${props.kind_label.toLowerCase()} sound packs...`}
          onInput={(event) => set_search_text(event.currentTarget.value)}
        />
        <button class="btn btn-sm btn-ghost" title={sort_title()} aria-label={sort_title()} onClick={() => set_sort_order(sort_order() === "RecentlyAdded" ? "Name" : "RecentlyAdded")}>
          <Show when={sort_order() === "RecentlyAdded"} fallback={<ArrowDownAZ class="w-4 h-4" />}>
            <Clock class="w-4 h-4" />
          </Show>
        </button>
        <button class="btn btn-sm btn-ghost" title="Refresh sound pack list" aria-label="Refresh sound pack list" disabled={is_refreshing()} onClick={() => void run_refresh()}>
          <Show when={is_refreshing()} fallback={<RefreshCw class="w-4 h-4" />}>
            <span class="loading loading-spinner loading-xs" />
          </Show>
        </button>
        <Show when={props.on_add}>
          {(on_add) => (
            <button class="btn btn-sm btn-neutral" onClick={(event) => on_add()(event)}>
              <Plus class="w-4 h-4 mr-2" />
              Add
            </button>
          )}
        </Show>
      </div>
      <Switch>
        <Match when={props.soundpacks.length === 0}>
          <div class={BODY_TEXT}>{`No ${props.kind_label} sound pack found. You can add new sound packs by clicking the 'Add' button above.`}</div>
        </Match>
        <Match when={matching().size === 0}>
          <div class={BODY_TEXT}>No result match your search!</div>
        </Match>
        <Match when={true}>
          <div class="overflow-x-auto overflow-y-auto max-h-[calc(100vh-400px)] -mb-1">
            <table class="table table-sm w-full">
              <Show when={props.soundpacks} keyed>
                {(packs) => {
                  // A new list builds a new body out of the page and puts it in
                  // whole: rows added one at a time inside the page each cost
                  // the engine a style check of the whole row. Every pack keeps
                  // its row in display order; the search only hides rows, so a
                  // keystroke never builds or drops rows.
                  const ordered = createMemo(() => display_packs(packs, "", sort_order(), config.soundpack_added_at));
                  return (
                    <tbody>
                      <For each={ordered()}>
                        {(pack) => (
                          <SoundpackTableRow
                            soundpack={pack}
                            hidden={!matching().has(pack)}
                            is_new={!config.soundpacks_seen.includes(pack.folder_path)}
                            is_pinned={is_pack_pinned(config.pinned_soundpacks, props.default_pins, pack.folder_path)}
                            is_selected={pack.folder_path === config.keyboard_soundpack || pack.folder_path === config.mouse_soundpack}
                            is_built_in={props.default_pins.includes(pack.id)}
                          />
                        )}
                      </For>
                    </tbody>
                  );
                }}
              </Show>
            </table>
          </div>
        </Match>
      </Switch>
    </div>
  );
}
