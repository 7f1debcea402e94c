import Music from "lucide-solid/icons/eighth-notes";
import KeyboardIcon from "lucide-solid/icons/keyboard";
import MouseIcon from "lucide-solid/icons/mouse";
import Settings2 from "lucide-solid/icons/settings-2";
import { createEffect, createMemo, createSignal, Show, type JSX } from "solid-js";
import type { PackKindHint } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_pack_cache_refresh, use_pack_list } from "../../state/packs";
import { after_first_frame } from "../../utils/delay";
import { push_log } from "../../utils/log";
import { show_dialog } from "../ui/modal_focus";
import { PageHeader } from "../ui/PageHeader";
import { SoundpackImportModal } from "../ui/SoundpackImportModal";
import { SoundpackManager } from "../ui/SoundpackManager";
import { SoundpackTable } from "../ui/SoundpackTable";

const TAB_CLASS = "tab [--tab-border-color:var(--color-base-300)] [--tab-bg:var(--color-base-200)]";
const TABLE_CONTENT = "tab-content overflow-hidden bg-base-200 border-base-300 py-4 px-0";

/** The page of "/soundpacks": keyboard and mouse pack tables, the manager, and the import dialog. */
export function Soundpacks() {
  const state = use_interface();
  const list = use_pack_list();
  const refresh = use_pack_cache_refresh();
  const [selected_tab, set_selected_tab] = createSignal<PackKindHint>(0);
  // The Keyboard tab shows first; the other tabs and the import dialog come
  // a frame later.
  const rest = after_first_frame();
  const later = (content: () => JSX.Element) => <Show when={rest.ready()}>{content()}</Show>;

  const packs = createMemo(() => list.latest?.soundpacks ?? []);
  const keyboard = createMemo(() => packs().filter((pack) => pack.soundpack_type === "Keyboard"));
  const mouse = createMemo(() => packs().filter((pack) => pack.soundpack_type === "Mouse"));
  const default_pins = () => list.latest?.default_pins ?? [];
  createEffect(() => {
    push_log(state.bridge, "info", `🔄 Soundpacks component rendering with ${packs().length} soundpacks`);
    push_log(state.bridge, "info", `🔄 Filtered: ${keyboard().length} keyboard, ${mouse().length} mouse soundpacks`);
  });

  const open_import = (tab: PackKindHint) => {
    set_selected_tab(tab);
    // An Add clicked before the dialog came builds it first.
    rest.now();
    show_dialog("soundpack_import_modal");
  };
  const tab = (index: PackKindHint, icon: JSX.Element, text: string, content_class: string, content: JSX.Element) => (
    <>
      <label class={TAB_CLASS}>
        <input
          type="radio"
          name="soundpack-tab"
          checked={selected_tab() === index}
          onChange={() => set_selected_tab(index)}
        />
        {icon}
        {text}
      </label>
      <div class={content_class}>{content}</div>
    </>
  );

  return (
    <div class="">
      <PageHeader icon={<Music class="w-8 h-8 mx-auto" />} title="Sound packs" subtitle="Manage your sound packs" />
      <div class="tabs tabs-lift">
        {tab(
          0,
          <KeyboardIcon class="w-5 h-5 mr-2" />,
          "Keyboard",
          TABLE_CONTENT,
          <SoundpackTable
            soundpacks={keyboard()}
            kind_label="Keyboard"
            default_pins={default_pins()}
            on_add={() => open_import(0)}
          />,
        )}
        {tab(
          1,
          <MouseIcon class="w-5 h-5 mr-2" />,
          "Mouse",
          TABLE_CONTENT,
          later(() => (
            <SoundpackTable
              soundpacks={mouse()}
              kind_label="Mouse"
              default_pins={default_pins()}
              on_add={() => open_import(1)}
            />
          )),
        )}
        {tab(
          2,
          <Settings2 class="w-5 h-5 mr-2" />,
          "Manage",
          "tab-content overflow-hidden bg-base-200 border-base-300 p-4",
          later(() => <SoundpackManager />),
        )}
      </div>
      {later(() => (
        <SoundpackImportModal
          id="soundpack_import_modal"
          on_imported={() => void refresh()}
          kind_hint={selected_tab()}
        />
      ))}
    </div>
  );
}
