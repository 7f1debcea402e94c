import { Show } from "solid-js";
import { ColorPicker, type ColorOption } from "./ColorPicker";
import { ImagePicker } from "./ImagePicker";

export const FILL_COLOR_PRESETS: readonly ColorOption[] = [
  ["Main color", "var(--color-primary)"],
  ["Text on main color", "var(--color-primary-content)"],
  ["Second color", "var(--color-secondary)"],
  ["Text on second color", "var(--color-secondary-content)"],
  ["Text", "var(--color-base-content)"],
  ["Background", "var(--color-base-100)"],
  ["Panel", "var(--color-base-200)"],
  ["Panel edge", "var(--color-base-300)"],
  ["Success", "var(--color-success)"],
  ["Text on success", "var(--color-success-content)"],
  ["Warning", "var(--color-warning)"],
  ["Text on warning", "var(--color-warning-content)"],
  ["Error", "var(--color-error)"],
  ["Text on error", "var(--color-error-content)"],
];

/** One fill of the look: a colour or an image, with a switch between them. */
export function FillField(props: {
  label: string;
  color: string;
  field: string;
  hint?: string;
  image: string | null;
  use_image: boolean;
  on_use_image: (value: boolean) => void;
  on_color: (value: string) => void;
  on_image: (value: string | null) => void;
}) {
  return (
    <div class="space-y-2">
      <div class="flex items-center justify-between gap-2">
        <div class="text-sm text-base-content">{props.label}</div>
        <div class="join">
          <button
            class={props.use_image ? "btn btn-sm join-item" : "btn btn-sm join-item btn-active"}
            aria-pressed={!props.use_image}
            onClick={() => props.on_use_image(false)}
          >
            Color
          </button>
          <button
            class={props.use_image ? "btn btn-sm join-item btn-active" : "btn btn-sm join-item"}
            aria-pressed={props.use_image}
            onClick={() => props.on_use_image(true)}
          >
            Image
          </button>
        </div>
      </div>
      <Show
        when={props.use_image}
        fallback={
          <ColorPicker
            label=""
            value={props.color}
            options={FILL_COLOR_PRESETS}
            custom_label="Pick a color"
            field={props.field}
            on_change={(v) => props.on_color(v)}
          />
        }
      >
        <ImagePicker value={props.image} on_change={(v) => props.on_image(v)} />
      </Show>
      <Show when={props.hint !== undefined}>
        <div class="text-xs text-base-content/50">{props.hint}</div>
      </Show>
    </div>
  );
}
