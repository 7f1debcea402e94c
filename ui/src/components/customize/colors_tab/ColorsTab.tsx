import Ellipsis from "lucide-solid/icons/ellipsis";
import Palette from "lucide-solid/icons/palette";
import Pencil from "lucide-solid/icons/pencil";
import Trash2 from "lucide-solid/icons/trash";
import { createMemo, createSignal, For, Show } from "solid-js";
import { BUILT_IN_THEMES, type BuiltInTheme, type CustomThemeData } from "../../../bridge/protocol";
import { data_theme_name } from "../../../libs/theme";
import { use_interface } from "../../../state/interface";
import { use_starter_themes } from "../../../state/starters";
import { call_reporting } from "../../../utils/commands";
import { colors_belong_to_current_theme, sorted_custom_colors } from "../../../utils/theme_looks";
import { blur_active, click_on_enter } from "../../ui/modal_focus";
import { ColorsEditorModal } from "../ColorsEditorModal";
import { DeleteQuestion } from "../DeleteQuestion";
import { listed_names } from "../theme_list";
import { ColorDots } from "./ColorDots";

type Editor = { kind: "closed" } | { kind: "new" } | { kind: "edit"; id: string };

const READY_ITEM = "btn btn-soft text-left pl-2 justify-start text-xs";
// "shrink": a button keeps its width by default, so a long name would push the
// row's menu out of the window.
const SET_BUTTON = "gap-3 flex btn btn-soft px-2 grow shrink text-left justify-start";

/** The built-in colours and the user's own colour sets: put on, made, edited and deleted. */
export function ColorsTab() {
  const state = use_interface();
  const starters = use_starter_themes();
  const [editor, set_editor] = createSignal<Editor>({ kind: "closed" });
  const [pending_delete, set_pending_delete] = createSignal<{ id: string; name: string } | null>(null);
  const sets = createMemo(() => sorted_custom_colors(state.themes_config));
  const built_in_on = (theme: BuiltInTheme) => "BuiltIn" in state.config.theme && state.config.theme.BuiltIn === theme;
  const set_on = (id: string) => "Custom" in state.config.theme && state.config.theme.Custom === id;

  const put_on = async (kind: "built_in" | "custom", id: string) => {
    const snapshot = await call_reporting(state, "look.setColors", { kind, id });
    if (snapshot) state.apply_config(snapshot);
  };
  const ask_delete = (entry: CustomThemeData) => {
    blur_active();
    if (colors_belong_to_current_theme(entry.id, state.config, listed_names(state.saved_themes, starters()))) {
      state.report_success(
        "These colors belong to the theme you are using. Pick other colors first, then delete them.",
      );
      return;
    }
    set_pending_delete({ id: entry.id, name: entry.name });
  };
  const confirm_delete = async (id: string) => {
    set_pending_delete(null);
    const snapshot = await call_reporting(state, "colors.delete", { id });
    if (snapshot) state.apply_config(snapshot);
  };

  return (
    <div class="space-y-6">
      <div class="text-sm text-base-content/70">Pick the app colors, or make your own</div>
      <div class="space-y-2">
        <div class="text-sm text-base-content">Ready-made colors</div>
        <div class="grid grid-cols-3 gap-2">
          <For each={BUILT_IN_THEMES}>
            {(theme) => (
              <button
                class={built_in_on(theme) ? READY_ITEM + " btn-disabled" : READY_ITEM}
                onClick={() => void put_on("built_in", theme)}
              >
                <ColorDots data_theme={data_theme_name(theme)} css="" faded={built_in_on(theme)} />
                <div class="line-clamp-1">{theme}</div>
              </button>
            )}
          </For>
        </div>
      </div>
      <div class="space-y-2">
        <div class="text-sm text-base-content">My colors</div>
        <Show when={sets().length === 0}>
          <div class="text-sm text-base-content/50">You have not made any colors yet</div>
        </Show>
        <For each={sets()}>
          {(entry) => (
            <div class="flex w-full max-w-full items-center gap-2">
              <button
                class={set_on(entry.id) ? SET_BUTTON + " btn-disabled" : SET_BUTTON}
                onClick={() => void put_on("custom", entry.id)}
              >
                <ColorDots data_theme={entry.id} css={entry.css} faded={set_on(entry.id)} />
                <div class="line-clamp-1">{entry.name}</div>
              </button>
              <div class="dropdown dropdown-left dropdown-center">
                <div
                  class="btn btn-ghost"
                  tabindex="0"
                  role="button"
                  title="More"
                  aria-label={`More for ${entry.name}`}
                >
                  <Ellipsis class="w-4 h-4" />
                </div>
                <ul class="dropdown-content menu bg-base-100 rounded-box z-1 p-2 shadow-sm" tabindex="0">
                  <li>
                    <a
                      tabindex="0"
                      onKeyDown={click_on_enter}
                      onClick={() => {
                        blur_active();
                        set_editor({ kind: "edit", id: entry.id });
                      }}
                    >
                      <Pencil class="w-4 h-4 mr-1" />
                      Edit
                    </a>
                  </li>
                  <li>
                    <a class="text-error" tabindex="0" onKeyDown={click_on_enter} onClick={() => ask_delete(entry)}>
                      <Trash2 class="w-4 h-4 mr-1" />
                      Delete
                    </a>
                  </li>
                </ul>
              </div>
            </div>
          )}
        </For>
        <button class="btn btn-neutral btn-sm mt-2" onClick={() => set_editor({ kind: "new" })}>
          <Palette class="w-4 h-4 mr-1" />
          New colors
        </button>
      </div>
      <Show when={editor().kind !== "closed"}>
        <ColorsEditorModal
          colors_id={(editor() as { id?: string }).id ?? null}
          on_close={() => set_editor({ kind: "closed" })}
        />
      </Show>
      <Show when={pending_delete()}>
        {(target) => (
          <DeleteQuestion
            name={target().name}
            on_confirm={() => void confirm_delete(target().id)}
            on_cancel={() => set_pending_delete(null)}
          />
        )}
      </Show>
    </div>
  );
}
