import ArrowDownAZ from "lucide-solid/icons/arrow-down-a-z";
import Clock from "lucide-solid/icons/clock";
import Plus from "lucide-solid/icons/plus";
import RefreshCw from "lucide-solid/icons/refresh-cw";
import {
  createComputed,
  createEffect,
  createMemo,
  createSignal,
  For,
  type Accessor,
  Match,
  on,
  onCleanup,
  Show,
  Switch,
  type JSX,
} from "solid-js";
import { createStore } from "solid-js/store";
import type { SoundpackMetadata } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_pack_cache_refresh } from "../../state/packs";
import { push_log } from "../../utils/log";
import { display_packs, is_pack_pinned, pack_matches, SORT_LABEL, type PackSortOrder } from "../../utils/packs";
import { gaps, rows_to_build } from "./row_window";
import { SoundpackTableRow, type PackRowState } from "./SoundpackTableRow";

const BODY_TEXT = "p-4 text-center text-sm text-base-content/70";
// A row with a cover and two lines of text; the rows built are measured.
const ROW_HEIGHT_GUESS = 53;
// Rows built beyond each end of the view.
const OVERSCAN = 4;
// A row of the table: its component stays while the pack it shows changes.
type RowSlot = Record<never, never>;
const IDLE_ROW: PackRowState = { status_text: "", is_loading: false, confirming: false };

/** The table of the packs that pass the search. Only the rows in view (and a
 * few around them) are in the page, between spacers as tall as the rows
 * left out; the table tells assistive technology how many rows there are
 * and where each one stands, and the row that holds the focus stays built
 * with its neighbours, so Tab walks every row and the focus never drops
 * while the view moves. A pack that stays among the rows built keeps its
 * row; the rows of the packs that left show the packs that came, so a
 * keystroke or a scroll updates rows instead of building them. */
function PackRows(props: {
  packs: readonly SoundpackMetadata[];
  row: (pack: Accessor<SoundpackMetadata>, row_index: () => number) => JSX.Element;
}) {
  let box: HTMLDivElement | undefined;
  let body: HTMLTableSectionElement | undefined;
  const [scroll_top, set_scroll_top] = createSignal(0);
  // Until the box is laid out, the height its class gives it.
  const [view_height, set_view_height] = createSignal(Math.max(window.innerHeight - 400, 4 * ROW_HEIGHT_GUESS));
  const [row_height, set_row_height] = createSignal(ROW_HEIGHT_GUESS);
  const [focused, set_focused] = createSignal<SoundpackMetadata | null>(null);
  // The rows beyond the view come a frame after the list changes (the table's
  // first frame too), so a page opening or a keystroke builds only the rows
  // seen in its frame.
  const [overscan_on, set_overscan_on] = createSignal(false);
  let overscan_frame = 0;
  createComputed(
    on(
      () => props.packs,
      () => {
        set_overscan_on(false);
        cancelAnimationFrame(overscan_frame);
        overscan_frame = requestAnimationFrame(
          () => (overscan_frame = requestAnimationFrame(() => ((overscan_frame = 0), set_overscan_on(true)))),
        );
      },
    ),
  );
  onCleanup(() => cancelAnimationFrame(overscan_frame));

  const index_of = createMemo(() => new Map(props.packs.map((pack, index) => [pack, index])));
  const built = createMemo(() => {
    const pack = focused();
    return rows_to_build({
      count: props.packs.length,
      scroll_top: scroll_top(),
      view_height: view_height(),
      row_height: row_height(),
      overscan: overscan_on() ? OVERSCAN : 0,
      focused: pack === null ? null : (index_of().get(pack) ?? null),
    });
  });
  const built_packs = createMemo(() => built().map((index) => props.packs[index]!));
  // Which row shows which pack. The row of the focused pack is not handed
  // to another pack when its pack leaves: it goes, as the focus would with it.
  const placed = createMemo(
    (previous: { rows: RowSlot[]; pack: Map<RowSlot, SoundpackMetadata> }) => {
      const packs = built_packs();
      const held = new Map<SoundpackMetadata, RowSlot>();
      for (const [row, pack] of previous.pack) held.set(pack, row);
      const kept = packs.map((pack) => {
        const row = held.get(pack);
        held.delete(pack);
        return row;
      });
      const was_focused = focused();
      const free = [...held].filter(([pack]) => pack !== was_focused).map(([, row]) => row);
      let next_free = 0;
      const pack = new Map<RowSlot, SoundpackMetadata>();
      const rows = kept.map((row, at) => {
        const slot = row ?? free[next_free++] ?? {};
        pack.set(slot, packs[at]!);
        return slot;
      });
      return { rows, pack };
    },
    { rows: [], pack: new Map() },
  );
  const spacing = createMemo(() => {
    const { before, after } = gaps(built(), props.packs.length);
    return { before: new Map(built_packs().map((pack, at) => [pack, before[at]!])), after };
  });

  const measure = () => {
    if (!box || !body) return;
    if (box.clientHeight > 0) set_view_height(box.clientHeight);
    const rows = body.querySelectorAll<HTMLElement>("tr[aria-rowindex]");
    let total = 0;
    for (const row of rows) total += row.offsetHeight;
    const average = rows.length > 0 ? total / rows.length : 0;
    if (average > 0 && Math.abs(average - row_height()) > 1) set_row_height(average);
  };
  // Measured at the next frame, with the layout that frame makes anyway.
  let measure_frame = 0;
  const measure_soon = () => {
    if (measure_frame === 0) measure_frame = requestAnimationFrame(() => ((measure_frame = 0), measure()));
  };
  onCleanup(() => cancelAnimationFrame(measure_frame));
  // The element in a row that holds the focus.
  let focus_target: HTMLElement | null = null;
  createEffect(() => {
    placed();
    measure_soon();
    // A row that the update had to move loses the focus on the way: it
    // gets it back.
    const active = document.activeElement;
    if (focus_target?.isConnected && active !== focus_target && (active === null || active === document.body))
      focus_target.focus({ preventScroll: true });
  });
  window.addEventListener("resize", measure_soon);
  onCleanup(() => window.removeEventListener("resize", measure_soon));

  const row_of = (target: EventTarget | null) =>
    target instanceof Element ? target.closest("tr[aria-rowindex]") : null;
  const on_focus_in = (event: FocusEvent) => {
    // A row's delete question takes the focus outside the row: its row stays.
    const row = row_of(event.target);
    const pack = row ? props.packs[Number(row.getAttribute("aria-rowindex")) - 1] : undefined;
    if (!pack) return;
    focus_target = event.target as HTMLElement;
    set_focused(pack);
  };
  const on_focus_out = (event: FocusEvent) => {
    const next = event.relatedTarget;
    if (next instanceof Node && !body?.contains(next)) {
      focus_target = null;
      set_focused(null);
    }
  };
  const spacer = (rows: () => number) => (
    <tr aria-hidden="true" style={rows() > 0 ? "border: 0" : "display: none"}>
      <td colspan="2" style={`height: ${rows() * row_height()}px; padding: 0; border: 0`} />
    </tr>
  );

  return (
    <div
      class="overflow-x-auto overflow-y-auto max-h-[calc(100vh-400px)] -mb-1"
      ref={box}
      onScroll={() => {
        set_scroll_top(box!.scrollTop);
        if (box!.clientHeight > 0) set_view_height(box!.clientHeight);
      }}
    >
      <table class="table table-sm w-full" aria-rowcount={props.packs.length}>
        <tbody ref={body} onFocusIn={on_focus_in} onFocusOut={on_focus_out}>
          <For each={placed().rows}>
            {(slot) => {
              // Built once; its pack and position follow the list (a row
              // going away keeps its last pack). Every row has its spacer,
              // shown only after a gap, so rows coming and going leave the
              // others where they are.
              const pack = createMemo(
                (last: SoundpackMetadata) => placed().pack.get(slot) ?? last,
                placed().pack.get(slot)!,
              );
              const row = props.row(pack, () => (index_of().get(pack()) ?? 0) + 1);
              return (
                <>
                  {spacer(() => spacing().before.get(pack()) ?? 0)}
                  {row}
                </>
              );
            }}
          </For>
          <Show when={spacing().after}>{(rows) => spacer(rows)}</Show>
        </tbody>
      </table>
    </div>
  );
}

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
  // Each pack's own row state (its message, loading, delete question), kept
  // here: a row shows whichever pack its place in the table holds.
  const [row_states, set_row_states] = createStore<Record<string, PackRowState>>({});
  const update_row_state = (pack_id: string, change: Partial<PackRowState>) =>
    set_row_states(pack_id, (current) => ({ ...IDLE_ROW, ...current, ...change }));

  // Sorted once per list and order; a keystroke only filters that (a stable
  // sort of the packs that pass keeps the order they have in it).
  const sorted = createMemo(() => display_packs(props.soundpacks, "", sort_order(), config.soundpack_added_at));
  // Read from the settings once for all rows, not by each row.
  const seen = createMemo(() => new Set(config.soundpacks_seen));
  const pins = createMemo(() => [...config.pinned_soundpacks]);
  const shown = createMemo(() => {
    const query = search_text();
    return query === "" ? sorted() : sorted().filter((pack) => pack_matches(pack, query));
  });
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
        <button
          class="btn btn-sm btn-ghost"
          title={sort_title()}
          aria-label={sort_title()}
          onClick={() => set_sort_order(sort_order() === "RecentlyAdded" ? "Name" : "RecentlyAdded")}
        >
          <Show when={sort_order() === "RecentlyAdded"} fallback={<ArrowDownAZ class="w-4 h-4" />}>
            <Clock class="w-4 h-4" />
          </Show>
        </button>
        <button
          class="btn btn-sm btn-ghost"
          title="Refresh sound pack list"
          aria-label="Refresh sound pack list"
          disabled={is_refreshing()}
          onClick={() => void run_refresh()}
        >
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
          <div
            class={BODY_TEXT}
          >{`No ${props.kind_label} sound pack found. You can add new sound packs by clicking the 'Add' button above.`}</div>
        </Match>
        <Match when={shown().length === 0}>
          <div class={BODY_TEXT}>No result match your search!</div>
        </Match>
        <Match when={true}>
          <PackRows
            packs={shown()}
            row={(pack, row_index) => (
              <SoundpackTableRow
                soundpack={pack()}
                row_index={row_index()}
                is_new={!seen().has(pack().folder_path)}
                is_pinned={is_pack_pinned(pins(), props.default_pins, pack().folder_path)}
                is_selected={
                  pack().folder_path === config.keyboard_soundpack || pack().folder_path === config.mouse_soundpack
                }
                is_built_in={props.default_pins.includes(pack().id)}
                state={row_states[pack().id] ?? IDLE_ROW}
                update_state={update_row_state}
              />
            )}
          />
        </Match>
      </Switch>
    </div>
  );
}
