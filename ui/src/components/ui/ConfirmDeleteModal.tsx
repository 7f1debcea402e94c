import Check from "lucide-solid/icons/check";
import TriangleAlert from "lucide-solid/icons/triangle-exclamation-point";
import { show_dialog } from "./modal_focus";

/** Opens the delete confirmation of a pack's row. */
export function open_confirm_delete_dialog(pack_id: string): void {
  show_dialog(`confirm_delete_modal_${pack_id}`);
}

/** The confirmation for deleting one sound pack; it stays in the page closed. */
export function ConfirmDeleteModal(props: {
  id: string;
  soundpack_name: string;
  on_confirm: () => void;
  on_close?: () => void;
}) {
  return (
    <dialog class="modal" id={props.id} aria-label="Delete soundpack" onClose={() => props.on_close?.()}>
      <div class="modal-box">
        <form method="dialog">
          <button class="btn btn-sm btn-circle btn-ghost absolute right-2 top-2" aria-label="Close">
            ✕
          </button>
        </form>
        <h3 class="text-lg font-bold">Delete soundpack</h3>
        <div class="space-y-4 mt-6">
          <div class="flex items-start gap-3">
            <div class="flex-shrink-0 w-10 h-10 rounded-full bg-error/10 flex items-center justify-center">
              <TriangleAlert class="w-5 h-5 text-error" />
            </div>
            <div class="flex-1">
              <div class="font-medium text-base-content mb-1">Are you sure you want to delete this soundpack?</div>
              <div class="text-sm text-base-content/70 mb-3" style="overflow-wrap: anywhere;">
                {`This action cannot be undone. The soundpack "${props.soundpack_name}" and all its files will be permanently removed.`}
              </div>
            </div>
          </div>
          <div class="flex justify-end gap-2 pt-2">
            <form method="dialog">
              <button class="btn btn-ghost">Cancel</button>
            </form>
            <form method="dialog">
              <button class="btn btn-error" type="submit" onClick={() => props.on_confirm()}>
                <Check class="w-4 h-4 mr-1" />
                Delete
              </button>
            </form>
          </div>
        </div>
      </div>
      {/* For a click beside the box only: out of the Tab order, where its
          focus would show nowhere (Escape closes). */}
      <form method="dialog" class="modal-backdrop">
        <button tabindex="-1">close</button>
      </form>
    </dialog>
  );
}
