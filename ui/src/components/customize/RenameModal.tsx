import { createSignal, Show } from "solid-js";
import { BridgeError } from "../../bridge/client";
import { use_bridge } from "../../state/interface";
import { clean_name } from "../../utils/names";
import { OverlayDialog } from "../ui/OverlayDialog";
import { SaveActions } from "./SaveActions";

/** Gives one saved theme a new name. Only its parent removes it. */
export function RenameModal(props: { theme_id: string; name: string; on_close: () => void }) {
  const bridge = use_bridge();
  // The field starts from the name once; later names do not reach it.
  const [typed_name, set_typed_name] = createSignal(props.name);
  const [error, set_error] = createSignal("");

  const save = async () => {
    const name = clean_name(typed_name(), 64);
    if (name === null) {
      set_error("Give it a name first.");
      return;
    }
    try {
      await bridge.call("themes.rename", { id: props.theme_id, name });
      props.on_close();
    } catch (failure) {
      set_error(failure instanceof BridgeError ? failure.message : "Could not rename the theme.");
    }
  };

  return (
    <OverlayDialog label="Rename theme" on_cancel={() => props.on_close()} keep_on_escape>
      <h3 class="font-bold text-lg mb-4">Rename theme</h3>
      <div class="space-y-4">
        <fieldset class="fieldset">
          <legend class="fieldset-legend">Name</legend>
          <input
            class="input w-full"
            type="text"
            maxlength="64"
            aria-label="Name"
            value={typed_name()}
            onInput={(event) => {
              set_typed_name(event.currentTarget.value);
              set_error("");
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") void save();
            }}
          />
        </fieldset>
        <Show when={error() !== ""}>
          <div class="alert alert-error alert-soft text-sm" role="alert">
            {error()}
          </div>
        </Show>
      </div>
      <SaveActions on_cancel={() => props.on_close()} on_save={() => void save()} />
    </OverlayDialog>
  );
}
