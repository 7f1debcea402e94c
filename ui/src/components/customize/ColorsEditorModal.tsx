import { createSignal, Show } from "solid-js";
import { BridgeError } from "../../bridge/client";
import { use_interface } from "../../state/interface";
import { count_css_declarations } from "../../utils/theme_looks";
import { OverlayDialog } from "../ui/OverlayDialog";
import { SaveActions } from "./SaveActions";
import { DEFAULT_COLORS_TEXT } from "./default_colors";

/** Lines of a text: its line breaks, plus one when text follows the last. */
function line_count(text: string): number {
  if (text === "") return 0;
  const breaks = text.split("\n").length - 1;
  return text.endsWith("\n") ? breaks : breaks + 1;
}

/** Writes a colour set as CSS variable lines and saves it, as a new set
 * (which is then put on) or over the one being edited. */
export function ColorsEditorModal(props: { colors_id: string | null; on_close: () => void }) {
  const state = use_interface();
  // The fields start once, from the set being edited or the default text.
  const id = props.colors_id;
  const entry =
    id !== null && Object.keys(state.themes_config.custom_themes).includes(id)
      ? state.themes_config.custom_themes[id]
      : undefined;
  const [name, set_name] = createSignal(entry?.name ?? "");
  const [css, set_css] = createSignal(entry ? entry.css : id === null ? DEFAULT_COLORS_TEXT : "");
  const [error, set_error] = createSignal<string | null>(null);

  const save = async () => {
    const typed = css();
    try {
      const saved = await state.bridge.call("colors.save", { id, name: name(), css: typed });
      state.apply_config(saved.config);
      if (count_css_declarations(typed) > line_count(saved.css))
        state.report_success("Some lines were left out because they are not colors.");
      props.on_close();
    } catch (failure) {
      set_error(failure instanceof BridgeError ? failure.message : "Could not save the colors.");
    }
  };

  return (
    <OverlayDialog label={id === null ? "New colors" : "Edit colors"} on_cancel={() => props.on_close()} keep_on_escape>
      <h3 class="font-bold text-lg mb-4">{id === null ? "New colors" : "Edit colors"}</h3>
      <div class="space-y-4">
        <fieldset class="fieldset">
          <legend class="fieldset-legend">Name</legend>
          <input
            class="input w-full"
            type="text"
            placeholder="My colors"
            aria-label="Name"
            value={name()}
            onInput={(event) => set_name(event.currentTarget.value)}
          />
        </fieldset>
        <fieldset class="fieldset">
          <legend class="fieldset-legend">Color code (advanced)</legend>
          <textarea
            class="textarea w-full h-64 font-mono text-sm"
            aria-label="Color code (advanced)"
            value={css()}
            onInput={(event) => set_css(event.currentTarget.value)}
          />
          <div class="label whitespace-break-spaces">Change the values after each colon. Each line is one color.</div>
        </fieldset>
        <Show when={error()}>
          {(message) => (
            <div class="alert alert-error alert-soft text-sm" role="alert">
              {message()}
            </div>
          )}
        </Show>
      </div>
      <SaveActions on_cancel={() => props.on_close()} on_save={() => void save()} />
    </OverlayDialog>
  );
}
