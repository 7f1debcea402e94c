import { createEffect, createMemo, createSignal, For, onCleanup, Show } from "solid-js";
import type { SavedThemes } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_starter_themes } from "../../state/starters";
import { call_reporting } from "../../utils/commands";
import { DeleteQuestion } from "./DeleteQuestion";
import { FindMoreCard } from "./FindMoreCard";
import { RenameModal } from "./RenameModal";
import { ThemeCard } from "./ThemeCard";
import { CardMenuItem, theme_sections, type CardModel } from "./theme_list";

const same_list = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((item, i) => item === b[i]);

// The cards that can be in view come with the tab's first frame (the grid's
// columns are at least 10rem wide and a card at least 150 px high; the page's
// header, the current theme and the tab strip take the window's first 300 px
// or more); the rest follow a dozen a frame after that, so a long list of
// themes never holds up the frame that shows the tab.
const first_cards = () =>
  Math.max(1, Math.floor((window.innerWidth - 52) / 172)) * Math.max(1, Math.ceil((window.innerHeight - 300) / 150));
const CARDS_PER_FRAME = 12;

interface Target {
  id: string;
  name: string;
}

/** Every theme the user can put on, in its section, with share, rename, duplicate and delete. */
export function ThemesTab() {
  const state = use_interface();
  const starters = use_starter_themes();
  const [rename_target, set_rename_target] = createSignal<Target | null>(null);
  const [delete_target, set_delete_target] = createSignal<Target | null>(null);
  const [sharing, set_sharing] = createSignal(false);
  // The store read here as one plain copy (every field, so any change of it
  // builds the sections again): the cards then draw plain values, and
  // hundreds of them set up no store reads of their own.
  const sections = createMemo(() =>
    theme_sections(state.config, JSON.parse(JSON.stringify(state.saved_themes)) as SavedThemes, starters()),
  );
  // Lists of keys, compared by value: a settings change re-renders only the
  // cards whose model changed.
  const titles = createMemo(() => sections().map((section) => section.title), undefined, { equals: same_list });
  const cards = createMemo(
    () => new Map(sections().flatMap((section) => section.cards.map((card) => [card.key, card] as const))),
  );
  const [built, set_built] = createSignal(first_cards());
  const total = () => sections().reduce((sum, section) => sum + section.cards.length, 0);
  // Each section's cards as far as the cards built reach, in section order,
  // and every card built once: cards that come in ahead of it (the starter
  // themes are read after the tab) never take its element away.
  const built_keys = new Set<string>();
  const keys_of = (title: string) => {
    let before = 0;
    for (const section of sections()) {
      if (section.title === title) {
        const reach = built() - before;
        const keys = section.cards.filter((card, i) => i < reach || built_keys.has(card.key)).map((card) => card.key);
        for (const key of keys) built_keys.add(key);
        return keys;
      }
      before += section.cards.length;
    }
    return [];
  };
  // A chunk a frame from the frame after the tab's first one on, also for
  // themes that come later (the starter themes are read after the tab).
  let frame = 0;
  let first_frame_done = false;
  const build_more = () => {
    frame = 0;
    first_frame_done = true;
    set_built(built() + CARDS_PER_FRAME);
  };
  createEffect(() => {
    if (built() >= total() || frame !== 0) return;
    frame = requestAnimationFrame(first_frame_done ? build_more : () => (frame = requestAnimationFrame(build_more)));
  });
  onCleanup(() => cancelAnimationFrame(frame));

  const put_on = async (card: CardModel) => {
    const outcome = await call_reporting(state, "themes.select", card.target);
    if (!outcome) return;
    state.apply_config(outcome.config);
    if (outcome.changed && card.target.kind === "default") state.report_undoable("Default look is on.");
  };

  const on_menu = async (card: CardModel, item: CardMenuItem) => {
    const saved = card.target.kind === "saved";
    switch (item) {
      case CardMenuItem.Share:
        if (sharing()) return;
        set_sharing(true);
        try {
          await call_reporting(state, "themes.share", card.target);
        } finally {
          set_sharing(false);
        }
        return;
      case CardMenuItem.Rename:
        if (saved) set_rename_target({ id: card.target.id, name: card.name });
        return;
      case CardMenuItem.Duplicate:
        await call_reporting(state, "themes.duplicate", card.target);
        return;
      case CardMenuItem.Delete:
        if (saved) set_delete_target({ id: card.target.id, name: card.name });
        return;
    }
  };

  const confirm_delete = async (target: Target) => {
    set_delete_target(null);
    const snapshot = await call_reporting(state, "themes.delete", { id: target.id });
    if (snapshot) state.apply_config(snapshot);
  };

  return (
    <div class="space-y-4">
      <div class="text-sm text-base-content/70">
        A theme is a whole look: colors, logo and background. Put one on, then change any part in the Colors, Logo and
        Background tabs.
      </div>
      <For each={titles()}>
        {(title, index) => (
          <div class="space-y-2">
            <div class="text-xs font-semibold text-base-content/60">{title}</div>
            <div class="grid gap-3" style="grid-template-columns: repeat(auto-fill, minmax(10rem, 1fr));">
              <For each={keys_of(title)}>
                {(key) => {
                  let last = cards().get(key) as CardModel;
                  // A card keeps its element while its key stays listed.
                  const card = () => (last = cards().get(key) ?? last);
                  return (
                    <ThemeCard
                      name={card().name}
                      preview={card().preview}
                      menu={card().menu}
                      active={card().active}
                      on_click={() => void put_on(card())}
                      on_menu={(item) => void on_menu(card(), item)}
                    />
                  );
                }}
              </For>
              <Show when={index() === titles().length - 1}>
                <FindMoreCard />
              </Show>
            </div>
          </div>
        )}
      </For>
      <div class="text-sm text-base-content/70">Got a theme file? Double-click it, or drop it on this window.</div>
      <Show when={rename_target()}>
        {(target) => (
          <RenameModal theme_id={target().id} name={target().name} on_close={() => set_rename_target(null)} />
        )}
      </Show>
      <Show when={delete_target()}>
        {(target) => (
          <DeleteQuestion
            name={target().name}
            on_confirm={() => void confirm_delete(target())}
            on_cancel={() => set_delete_target(null)}
          />
        )}
      </Show>
    </div>
  );
}
