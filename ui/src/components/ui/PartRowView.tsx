import { Show } from "solid-js";
import type { PartRow } from "../../utils/theme_parts";

/** One part of an offer with the box that decides whether it is put on. */
export function PartRowView(props: { row: PartRow; checked: boolean; on_toggle: (checked: boolean) => void }) {
  return (
    <label class={props.row.available ? "flex items-start gap-3 cursor-pointer" : "flex items-start gap-3"}>
      <input
        type="checkbox"
        class="checkbox"
        disabled={!props.row.available}
        checked={props.row.available && props.checked}
        onChange={(event) => props.on_toggle(event.currentTarget.checked)}
      />
      <div class={props.row.available ? "min-w-0" : "min-w-0 opacity-50"}>
        <div class="text-sm text-base-content">{props.row.title}</div>
        <Show when={props.row.note !== null}>
          <div class="text-xs text-base-content/60">{props.row.note}</div>
        </Show>
      </div>
    </label>
  );
}
