import Upload from "lucide-solid/icons/upload";
import { createEffect, createSignal, createUniqueId, on, Show } from "solid-js";
import { BridgeError } from "../../bridge/client";
import { use_interface } from "../../state/interface";
import { image_link_problem } from "../../utils/image_links";
import { push_log } from "../../utils/log";

/** Chooses a fill's image: a pasted web link, or a picture file stored among
 * the custom images (the picker reports the stored copy's address). A typed
 * link is reported, without the spaces around it, only once the look can
 * take it; until then the field says why it is not used. */
export function ImagePicker(props: { value: string | null; on_change: (value: string | null) => void }) {
  const state = use_interface();
  const problem_id = createUniqueId();
  const [problem, set_problem] = createSignal<string | null>(null);
  // A new image from anywhere replaces whatever was typed.
  createEffect(
    on(
      () => props.value,
      () => set_problem(null),
      { defer: true },
    ),
  );
  const on_input = (text: string) => {
    const found = image_link_problem(text);
    set_problem(found);
    if (found === null) props.on_change(text.trim() === "" ? null : text.trim());
  };
  const pick = async () => {
    let file;
    try {
      file = await state.bridge.call("files.choose", { purpose: "image" });
    } catch (error) {
      console.warn("files.choose failed", error);
      return;
    }
    if (file === null) return;
    try {
      const { url } = await state.bridge.call("images.store", { token: file.token });
      props.on_change(url);
    } catch (error) {
      const message = error instanceof BridgeError ? error.message : `Could not copy the image: ${String(error)}`;
      push_log(state.bridge, "error", `Failed to copy image: ${message}`);
      state.report_error("Could not use this image. Try another one.");
    }
  };
  return (
    <div class="space-y-2">
      <div class="flex gap-2">
        <input
          type="text"
          placeholder="Paste an image link"
          aria-label="Paste an image link"
          class="input w-full input-sm"
          value={props.value ?? ""}
          aria-invalid={problem() !== null}
          aria-describedby={problem() !== null ? problem_id : undefined}
          onInput={(event) => on_input(event.currentTarget.value)}
        />
        <button
          class="btn btn-neutral btn-sm"
          title="Pick an image"
          aria-label="Pick an image"
          onClick={() => void pick()}
        >
          <Upload class="w-4 h-4" />
        </button>
      </div>
      <Show when={problem()}>
        {(message) => (
          <div id={problem_id} class="text-xs text-error">
            {message()}
          </div>
        )}
      </Show>
      <div class="text-xs text-base-content/50">Pick an image, or paste a web link</div>
    </div>
  );
}
