import { OverlayDialog } from "./OverlayDialog";

/** A general confirmation, shown for as long as the parent renders it. */
export function ConfirmModal(props: {
  title: string;
  message: string;
  confirm_label: string;
  on_confirm: () => void;
  on_cancel: () => void;
}) {
  return (
    <OverlayDialog label={props.title} on_cancel={() => props.on_cancel()}>
      <h3 class="font-bold text-lg" style="overflow-wrap: anywhere;">
        {props.title}
      </h3>
      <div class="text-sm text-base-content/70 mt-3" style="overflow-wrap: anywhere;">
        {props.message}
      </div>
      <div class="modal-action">
        <button class="btn btn-sm btn-ghost" onClick={() => props.on_cancel()}>
          Cancel
        </button>
        <button class="btn btn-sm btn-error" onClick={() => props.on_confirm()}>
          {props.confirm_label}
        </button>
      </div>
    </OverlayDialog>
  );
}
