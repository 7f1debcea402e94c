import ChevronDown from "lucide-solid/icons/chevron-down";
import { createSignal, For, Show } from "solid-js";
import { check_css_color, is_css_color, resolve_typed_color } from "../../utils/css";
import { blur_active, click_on_enter } from "./modal_focus";

export type ColorOption = readonly [label: string, value: string];

const OPENS_UPWARD = ["shadow_color", "background_color", "muted_background"];
const SWATCH = "w-4 h-4 rounded-full border border-base-300 flex-shrink-0";

/** A swatch's style: only a value that is safe as CSS becomes style text. */
function swatch_style(value: string): string {
  const safe = check_css_color(value);
  return safe === null ? "" : `background-color: ${safe}`;
}

/** Edits one colour: a named choice from the list, or any CSS colour typed in. */
export function ColorPicker(props: {
  label: string;
  value: string;
  options: readonly ColorOption[];
  custom_label: string;
  field: string;
  hint?: string;
  on_change: (value: string) => void;
}) {
  const [typed_text, set_typed_text] = createSignal<string | null>(null);
  const [value_before_edit, set_value_before_edit] = createSignal<string | null>(null);
  const chosen = () => props.options.find(([, value]) => value === props.value);
  const box_text = () => typed_text() ?? (chosen() ? "" : props.value);

  const on_input = (text: string) => {
    const trimmed = text.trim();
    const short_hex = trimmed.startsWith("#") && trimmed.length <= 6;
    if (is_css_color(text) && !short_hex) {
      if (value_before_edit() === null) set_value_before_edit(props.value);
      props.on_change(trimmed);
    }
    set_typed_text(text);
  };
  const commit = () => {
    // A cleared box is an edit too: it is no colour, so it puts back what
    // was there before the first applied keystroke.
    const text = typed_text();
    if (text === null) return;
    const value = resolve_typed_color(text, value_before_edit());
    if (value !== null) props.on_change(value);
  };

  return (
    <div class="space-y-2">
      <Show when={props.label !== ""}>
        <div class="text-sm text-base-content">{props.label}</div>
      </Show>
      <div class="grid grid-cols-2 gap-2">
        <div class={"dropdown w-full " + (OPENS_UPWARD.includes(props.field) ? "dropdown-top" : "dropdown-bottom")}>
          <button class="btn btn-soft w-full justify-between" tabindex="0" role="button">
            <div class="flex items-center gap-2">
              <div class={SWATCH} style={swatch_style(props.value)} />
              <span class="text-left truncate w-26">{chosen()?.[0] ?? props.custom_label}</span>
            </div>
            <ChevronDown class="w-4 h-4" />
          </button>
          <ul
            class="dropdown-content bg-base-100 rounded-box z-1 flex-col p-2 h-52 overflow-y-auto w-full shadow-sm"
            tabindex="0"
          >
            <For each={props.options}>
              {([label, value]) => (
                <li class="w-full">
                  <a
                    class={
                      "flex w-full cursor-pointer items-center gap-2 p-2 rounded hover:bg-base-200 text-left " +
                      (value === props.value ? "bg-primary/10" : "")
                    }
                    tabindex="0"
                    onClick={() => {
                      props.on_change(value);
                      blur_active();
                    }}
                    onKeyDown={click_on_enter}
                  >
                    <div class={SWATCH} style={swatch_style(value)} />
                    <span class="truncate text-sm">{label}</span>
                  </a>
                </li>
              )}
            </For>
          </ul>
        </div>
        <input
          type="text"
          class="input"
          placeholder="Or type a color, like #ff0000"
          aria-label={props.label !== "" ? props.label : props.custom_label}
          value={box_text()}
          onInput={(event) => on_input(event.currentTarget.value)}
          onBlur={commit}
          onKeyDown={(event) => {
            if (event.key === "Enter") commit();
          }}
        />
      </div>
      <Show when={props.hint !== undefined}>
        <div class="text-xs text-base-content/50">{props.hint}</div>
      </Show>
    </div>
  );
}
