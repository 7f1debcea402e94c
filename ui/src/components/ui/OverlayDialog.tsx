import type { JSX } from "solid-js";
import { use_modal_focus } from "./modal_focus";

/** The frame of a dialog that exists only while it is open: its box, and a
 * backdrop whose click cancels. Escape cancels too unless `keep_on_escape`.
 * Focus stays inside while open. */
export function OverlayDialog(props: {
  label: string;
  on_cancel: () => void;
  keep_on_escape?: boolean;
  children: JSX.Element;
}) {
  let box: HTMLDivElement | undefined;
  use_modal_focus(
    () => box,
    () => {
      if (!props.keep_on_escape) props.on_cancel();
    },
  );
  return (
    <div class="modal modal-open" role="dialog" aria-modal="true" aria-label={props.label}>
      <div class="modal-box" ref={box} tabindex="-1">
        {props.children}
      </div>
      <div class="modal-backdrop" onClick={() => props.on_cancel()} />
    </div>
  );
}
