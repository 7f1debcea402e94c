import { Show } from "solid-js";

/** One labelled on/off switch row; the parent owns the state. */
export function Toggler(props: {
  label: string;
  description?: string;
  checked: boolean;
  disabled?: boolean;
  on_change: (value: boolean) => void;
  color?: string;
  class?: string;
}) {
  const color_class = () => (props.color ? `toggle-${props.color}` : "toggle-primary");
  return (
    <label class={"label w-full justify-between cursor-pointer " + (props.class ?? "")}>
      <div class="space-y-0 ">
        <div class="text-sm font-medium text-base-content">{props.label}</div>
        <Show when={props.description !== undefined}>
          <div class="text-xs whitespace-break-spaces text-base-content/70">{props.description}</div>
        </Show>
      </div>
      <div>
        <input
          type="checkbox"
          class={"toggle toggle-sm " + color_class()}
          checked={props.checked}
          disabled={props.disabled ?? false}
          onChange={(event) => {
            const value = event.currentTarget.checked;
            // The box shows what the parent passes, not its own click.
            event.currentTarget.checked = props.checked;
            props.on_change(value);
          }}
        />
      </div>
    </label>
  );
}
