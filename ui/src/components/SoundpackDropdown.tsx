import ChevronDown from "lucide-solid/icons/chevron-down";
import Search from "lucide-solid/icons/search";
import Shuffle from "lucide-solid/icons/shuffle";
import { createMemo, createSignal, For, Show, type JSX } from "solid-js";
import type { SoundpackType } from "../bridge/protocol";
import { use_interface } from "../state/interface";
import { use_pack_list } from "../state/packs";
import { use_config } from "../utils/config";
import { listed_packs, random_candidates, type PackChoiceInput } from "../utils/pack_choice";
import { PackOption } from "./PackOption";
import { select_soundpack } from "./soundpack_selector";
import { PackCover } from "./ui/PackCover";

/** A Home page pack chooser: the pack in use, a searchable list of the
 * starred packs of its kind, and a random pick among them. */
export function SoundpackDropdown(props: { icon: JSX.Element; label: string; soundpack_type: SoundpackType }) {
  const state = use_interface();
  const list = use_pack_list();
  const { config } = use_config();
  const [message, set_message] = createSignal("");
  const [is_open, set_is_open] = createSignal(false);
  const [search, set_search] = createSignal("");
  const [loading, set_loading] = createSignal(false);

  const kind_text = () => props.soundpack_type;
  const kind_lower = () => (props.soundpack_type === "Mouse" ? "mouse" : "keyboard");
  // A pack list that could not be read counts as no packs; the page stays up.
  const pack_list = () => (list.error ? undefined : list.latest);
  const all_packs = createMemo(() => pack_list()?.soundpacks ?? []);
  const selected_id = createMemo(() =>
    props.soundpack_type === "Mouse" ? config.mouse_soundpack : config.keyboard_soundpack,
  );
  const seen = createMemo(() => [...config.soundpacks_seen]);
  const choice_input = (): PackChoiceInput => ({
    packs: all_packs(),
    type: props.soundpack_type,
    pins: config.pinned_soundpacks,
    default_pins: pack_list()?.default_pins ?? [],
    added_at: config.soundpack_added_at,
  });
  const visible = createMemo(() => listed_packs(choice_input(), search()));
  const current = createMemo(() => all_packs().find((pack) => pack.folder_path === selected_id()));
  const has_packs = createMemo(() => all_packs().some((pack) => pack.soundpack_type === props.soundpack_type));
  const candidates = createMemo(() => random_candidates(choice_input(), selected_id()));

  const select = (id: string) => void select_soundpack(state, props.soundpack_type, id, set_message, set_loading);
  const on_trigger = () => {
    if (has_packs()) set_is_open(!is_open());
  };
  const on_backdrop = () => {
    set_is_open(false);
    set_search("");
  };
  const on_row = (id: string) => {
    set_is_open(false);
    set_search("");
    select(id);
  };
  const on_random = () => {
    const ids = candidates();
    if (ids.length === 0) return;
    select(ids[Math.floor(Math.random() * ids.length)]!);
  };
  const panel_open = () => is_open() && has_packs();
  let trigger: HTMLButtonElement | undefined;
  // Keyboard use: Escape closes the list as the backdrop does, and focus
  // goes back to the trigger.
  const on_panel_key = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    on_backdrop();
    trigger?.focus();
  };
  // Tab out of the list closes it as the backdrop does: left open it covers
  // the controls below it, which would then take the focus out of sight.
  let chooser: HTMLDivElement | undefined;
  const on_focus_out = (event: FocusEvent) => {
    const next = event.relatedTarget;
    if (panel_open() && next instanceof Node && !chooser?.contains(next)) on_backdrop();
  };

  const selection_view = () => (
    <Show when={has_packs()} fallback={<div class="text-base-content/50 text-sm">No sound packs available</div>}>
      <Show
        when={current()}
        fallback={<div class="text-base-content/50 text-sm">{`Select a ${kind_lower()} sound pack...`}</div>}
      >
        {(pack) => (
          <>
            <div class="flex-shrink-0 overflow-hidden  w-11 h-11 bg-base-200 rounded-lg flex items-center justify-center">
              <Show when={!loading()} fallback={<span class="loading loading-spinner loading-sm" />}>
                <Show when={pack().icon} fallback={<PackCover name={pack().name} size={44} />}>
                  {(icon) => <img class="w-full h-full bg-blend-multiply object-cover" src={icon()} alt="" />}
                </Show>
              </Show>
            </div>
            <div class="flex-1 min-w-0 text-left">
              <div class="font-medium line-clamp-1 text-base-content  text-sm">{pack().name}</div>
              <div class="text-xs font-normal truncate text-base-content/50">{`by ${pack().author ?? "N/A"}`}</div>
            </div>
          </>
        )}
      </Show>
    </Show>
  );

  return (
    <div class="space-y-2">
      <div class="flex items-center justify-between text-sm font-bold text-base-content/80">
        <div class="flex items-center gap-2">
          <span class="text-primary">{props.icon}</span>
          {props.label}
        </div>
        <button
          class="btn btn-ghost btn-xs btn-circle"
          title="Pick a random sound pack"
          disabled={loading() || candidates().length === 0}
          onClick={on_random}
        >
          <Shuffle class="w-3.5 h-3.5" />
        </button>
      </div>
      <div class="relative w-full" ref={chooser} onFocusOut={on_focus_out}>
        <button
          ref={trigger}
          id={`soundpack-btn-${kind_text()}`}
          class={`w-full btn btn-soft justify-start gap-3 h-17 rounded-box ${is_open() ? "btn-active" : ""}`}
          style={`anchor-name: --soundpack-anchor-${kind_text()};`}
          disabled={loading() || !has_packs()}
          aria-expanded={panel_open()}
          onClick={on_trigger}
        >
          <div class="flex items-center gap-3 flex-1 ">{selection_view()}</div>
          <ChevronDown class={`w-4 h-4 transition-transform ${is_open() ? "rotate-180" : ""}`} />
        </button>
        <Show when={panel_open()}>
          {/* "unsafe start": the panel is taller than its containing block
              (the trigger's box), and the default alignment would shift it
              back up over the trigger instead of letting it hang below. */}
          <div
            class="bg-base-200 border border-base-300 rounded-box shadow-lg z-50 "
            onKeyDown={on_panel_key}
            style={`position: absolute; position-anchor: --soundpack-anchor-${kind_text()}; position-area: block-end; width: anchor-size(width); margin-top: 4px; background-color: var(--color-base-200) !important; align-self: unsafe start;`}
          >
            <div class="p-3 border-b border-base-200" style="background-color: var(--color-base-200) !important;">
              <div class="relative">
                <Search class="absolute left-3 top-1/2 -translate-y-1/2 w-4 h-4 text-primary/50" />
                <input
                  class="input input-sm w-full px-4 py-2 text-base-content placeholder:text-base-content/40"
                  placeholder={`Search ${kind_lower()} sound packs...`}
                  value={search()}
                  autofocus
                  ref={(input) => queueMicrotask(() => input.focus())}
                  onInput={(event) => set_search(event.currentTarget.value)}
                />
              </div>
            </div>
            <div class="overflow-y-auto max-h-50" style="background-color: var(--color-base-200) !important;">
              <Show
                when={visible().length > 0 || search() === ""}
                fallback={
                  <div class="p-4 text-center text-base-content/50">{`No ${kind_lower()} sound packs found`}</div>
                }
              >
                <For each={visible()}>
                  {(pack) => (
                    <PackOption
                      pack={pack}
                      selected={pack.folder_path === selected_id()}
                      is_new={!seen().includes(pack.folder_path)}
                      on_select={() => on_row(pack.folder_path)}
                    />
                  )}
                </For>
              </Show>
            </div>
            <div class="px-4 py-2 border-t border-base-300 text-xs text-base-content/50">
              Star more packs on the Sound packs page to list them here.
            </div>
          </div>
        </Show>
      </div>
      <Show when={panel_open()}>
        <div class="fixed inset-0 z-40" onClick={on_backdrop} />
      </Show>
      <Show when={message() !== ""}>
        <div class="text-xs text-error mt-1">{message()}</div>
      </Show>
    </div>
  );
}
