/** A dialog's Cancel and Save buttons. */
export function SaveActions(props: { on_cancel: () => void; on_save: () => void }) {
  return (
    <div class="modal-action">
      <button class="btn btn-sm btn-ghost" onClick={() => props.on_cancel()}>
        Cancel
      </button>
      <button class="btn btn-sm btn-primary" onClick={() => props.on_save()}>
        Save
      </button>
    </div>
  );
}
