import X from "lucide-solid/icons/x";
import { For, Show } from "solid-js";
import type { Notice } from "../../bridge/protocol";
import { apply_config_update } from "../../utils/config";
import { use_interface } from "../../state/interface";
import { remove_notice } from "./toast";

/** The user's notices as a short stack of alerts near the bottom of the window. */
export function Toasts() {
  const state = use_interface();
  const on_dismiss = (id: number) => remove_notice(state.set_notices, id);
  const on_undo = (id: number) => {
    remove_notice(state.set_notices, id);
    void apply_config_update(state, "themes.undoLook", {});
  };
  const on_show_file = (id: number) => {
    state.bridge
      .call("notices.showFile", { id })
      .catch((error: unknown) => console.warn("notices.showFile failed", error));
  };
  const render_notice = (notice: Notice) => (
    <div
      class={
        notice.kind === "success" ? "alert alert-success alert-soft text-sm" : "alert alert-error alert-soft text-sm"
      }
      role={notice.kind === "error" ? "alert" : "status"}
    >
      <div class="flex items-center gap-1 min-w-0">
        <span class="grow min-w-0" style="overflow-wrap: anywhere;">
          {notice.message}
        </span>
        <Show when={notice.action === "show_file"}>
          <button class="btn btn-xs btn-ghost shrink-0" onClick={() => on_show_file(notice.id)}>
            Show file
          </button>
        </Show>
        <Show when={notice.action === "undo"}>
          <button class="btn btn-xs btn-ghost shrink-0" onClick={() => on_undo(notice.id)}>
            Undo
          </button>
        </Show>
        <button
          class="btn btn-xs btn-ghost shrink-0"
          title="Close"
          aria-label="Close"
          onClick={() => on_dismiss(notice.id)}
        >
          <X class="w-3 h-3" />
        </button>
      </div>
    </div>
  );
  return (
    <Show when={state.notices.length > 0}>
      <div class="toast toast-center toast-bottom" style="bottom: 6rem; z-index: 1000; max-width: calc(100vw - 4rem);">
        <For each={state.notices}>{render_notice}</For>
      </div>
    </Show>
  );
}
