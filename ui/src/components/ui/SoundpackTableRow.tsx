import Check from "lucide-solid/icons/check";
import FolderOpen from "lucide-solid/icons/folder-open";
import Star from "lucide-solid/icons/star";
import Trash from "lucide-solid/icons/trash";
import { Show } from "solid-js";
import { BridgeError } from "../../bridge/client";
import type { SoundpackMetadata } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_pack_cache_refresh } from "../../state/packs";
import { apply_config_update } from "../../utils/config";
import { push_log } from "../../utils/log";
import { cover_at } from "../../utils/packs";
import { select_soundpack } from "../soundpack_selector";
import { ConfirmDeleteModal, open_confirm_delete_dialog } from "./ConfirmDeleteModal";
import { icon_copy } from "./icon_copy";
import { PackCover } from "./PackCover";

const error_text = (error: unknown) => (error instanceof BridgeError ? error.message : String(error));

/** What a pack's row shows of its own: the table keeps it for each pack. */
export interface PackRowState {
  /** A failed selection's message. */
  status_text: string;
  is_loading: boolean;
  /** The delete confirmation exists while it is open: hundreds of closed
   * dialogs in a long list cost more than all the rows together. */
  confirming: boolean;
}

/** One pack of the sound-pack table with its delete confirmation. */
export function SoundpackTableRow(props: {
  soundpack: SoundpackMetadata;
  is_new: boolean;
  is_pinned: boolean;
  is_selected: boolean;
  /** Packs that ship with the program cannot be deleted. */
  is_built_in: boolean;
  /** The row's place in the table, from 1 (the table builds only some rows). */
  row_index: number;
  /** The pack's row state and its change, by pack id. */
  state: PackRowState;
  update_state: (pack_id: string, change: Partial<PackRowState>) => void;
}) {
  const state = use_interface();
  const refresh = use_pack_cache_refresh();
  const pack = () => props.soundpack;
  const status_text = () => props.state.status_text;
  const is_loading = () => props.state.is_loading;
  const open_confirm = () => {
    const { id } = pack();
    props.update_state(id, { confirming: true });
    open_confirm_delete_dialog(id);
  };

  const select = () => {
    if (props.is_selected || is_loading()) return;
    const { id, soundpack_type, folder_path } = pack();
    void select_soundpack(
      state,
      soundpack_type,
      folder_path,
      (status_text) => props.update_state(id, { status_text }),
      (is_loading) => props.update_state(id, { is_loading }),
    );
  };
  const toggle_pin = () => void apply_config_update(state, "packs.togglePin", { id: pack().folder_path });
  const open_folder = async () => {
    const { name, id, folder_path } = pack();
    push_log(state.bridge, "info", "🔍 Soundpack info:");
    push_log(state.bridge, "info", `   Name: ${name}`);
    push_log(state.bridge, "info", `   ID: ${id}`);
    push_log(state.bridge, "info", `   Folder path: ${folder_path}`);
    try {
      await state.bridge.call("packs.openFolder", { id: folder_path !== "" ? folder_path : id });
      push_log(state.bridge, "info", `✅ Successfully opened folder for soundpack: ${name}`);
    } catch (error) {
      push_log(state.bridge, "error", `❌ Failed to open folder for soundpack ${name}: ${error_text(error)}`);
    }
  };
  const delete_pack = async (id: string) => {
    try {
      await state.bridge.call("packs.delete", { id });
      push_log(state.bridge, "info", `✅ Successfully deleted soundpack: ${id}`);
      await refresh();
    } catch (error) {
      push_log(state.bridge, "error", `❌ Failed to delete soundpack ${id}: ${error_text(error)}`);
    }
  };

  return (
    <>
      <tr class={props.is_selected ? "bg-base-100" : "hover:bg-base-100"} aria-rowindex={props.row_index}>
        <td
          class={props.is_selected ? "flex items-center gap-4" : "flex items-center gap-4 cursor-pointer"}
          title={props.is_selected ? "In use" : "Use this sound pack"}
          tabindex={props.is_selected ? undefined : 0}
          onClick={select}
          onKeyDown={(event) => {
            if (event.key === "Enter" || event.key === " ") {
              event.preventDefault();
              select();
            }
          }}
        >
          <div class="flex items-center justify-center">
            <Show
              when={!is_loading()}
              fallback={
                <div class="w-8 h-8 flex items-center justify-center">
                  <span class="loading loading-spinner loading-sm" />
                </div>
              }
            >
              <Show when={pack().icon} fallback={<PackCover name={pack().name} size={32} />}>
                {(icon) => (
                  <div class="w-8 h-8 rounded-lg overflow-hidden">
                    <img
                      class="w-full h-full object-cover"
                      src={cover_at(icon(), 32)}
                      srcset={`${cover_at(icon(), 64)} 2x`}
                      alt={pack().name}
                    />
                  </div>
                )}
              </Show>
            </Show>
          </div>
          <div>
            <div class="flex items-center gap-2">
              <div class="font-medium text-sm text-base-content line-clamp-1">{pack().name}</div>
              <Show when={props.is_selected}>
                <span class="badge badge-primary badge-soft badge-xs shrink-0 ml-0.5 gap-0.5">
                  {icon_copy(Check, "w-3 h-3")}
                  In use
                </span>
              </Show>
              <Show when={!props.is_selected && props.is_new}>
                <span class="badge badge-primary badge-xs shrink-0 ml-0.5">New</span>
              </Show>
            </div>
            <Show
              when={status_text() !== ""}
              fallback={
                <Show when={pack().author != null}>
                  <div class="text-xs text-base-content/50">{"by " + pack().author}</div>
                </Show>
              }
            >
              <div class="text-xs text-error line-clamp-2">{status_text()}</div>
            </Show>
          </div>
        </td>
        <td>
          <div class="flex items-center justify-end gap-1">
            <button
              class={
                props.is_pinned ? "btn btn-ghost btn-xs text-primary" : "btn btn-ghost btn-xs text-base-content/40"
              }
              title={props.is_pinned ? "Remove from the Home list" : "Show on the Home list"}
              aria-label={props.is_pinned ? "Remove from the Home list" : "Show on the Home list"}
              aria-pressed={props.is_pinned}
              onClick={toggle_pin}
            >
              {icon_copy(Star, props.is_pinned ? "w-4 h-4 fill-primary" : "w-4 h-4")}
            </button>
            <button
              class="btn btn-soft btn-xs"
              title="Open soundpack folder"
              aria-label="Open soundpack folder"
              onClick={() => void open_folder()}
            >
              {icon_copy(FolderOpen, "w-4 h-4")}
            </button>
            <button
              class="btn btn-soft btn-error btn-xs"
              title="Delete this soundpack"
              aria-label="Delete this soundpack"
              disabled={props.is_built_in}
              onClick={open_confirm}
            >
              {icon_copy(Trash, "w-4 h-4")}
            </button>
          </div>
        </td>
      </tr>
      <Show when={props.state.confirming}>
        <ConfirmDeleteModal
          id={`confirm_delete_modal_${pack().id}`}
          soundpack_name={pack().name}
          on_confirm={() => void delete_pack(pack().id)}
          on_close={() => props.update_state(pack().id, { confirming: false })}
        />
      </Show>
    </>
  );
}
