import { ConfirmModal } from "../ui/ConfirmModal";

/** "Delete {name}?": the question before a theme or a colour set goes. */
export function DeleteQuestion(props: { name: string; on_confirm: () => void; on_cancel: () => void }) {
  return (
    <ConfirmModal
      title={`Delete ${props.name}?`}
      message="This cannot be undone."
      confirm_label="Delete"
      on_confirm={() => props.on_confirm()}
      on_cancel={() => props.on_cancel()}
    />
  );
}
