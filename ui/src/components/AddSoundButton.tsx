import Plus from "lucide-solid/icons/plus";
import { createSignal, Show } from "solid-js";
import { BridgeError } from "../bridge/client";
import type { AmbianceState } from "../bridge/protocol";
import { use_interface } from "../state/interface";
import { component_signal } from "../utils/delay";
import { push_log } from "../utils/log";
import { keep_focus_while_busy } from "./ui/modal_focus";

/** Adds an audio file of the user's own to the mood sounds. */
export function AddSoundButton(props: { on_state: (state: AmbianceState) => void }) {
  const state = use_interface();
  const signal = component_signal();
  const [adding, set_adding] = createSignal(false);
  let button: HTMLButtonElement | undefined;
  keep_focus_while_busy(() => button, adding);

  const add_sound = async () => {
    let chosen;
    try {
      chosen = await state.bridge.call("files.choose", { purpose: "mood_sound" });
    } catch (error) {
      state.report_error(error instanceof BridgeError ? error.message : String(error));
      return;
    }
    if (!chosen || signal.aborted) return;
    set_adding(true);
    try {
      const result = await state.bridge.call("mood.importSound", { token: chosen.token });
      if (signal.aborted) return;
      set_adding(false);
      if (!result.added) state.report_success("This sound is already in your list.");
      props.on_state(result.state);
    } catch (error) {
      if (signal.aborted) return;
      set_adding(false);
      const message = error instanceof BridgeError ? error.message : `Could not add the sound: ${String(error)}`;
      push_log(state.bridge, "error", `Failed to add a Mood sound: ${message}`);
      state.report_error(message);
    }
  };

  return (
    <div class="space-y-1">
      <button class="btn btn-sm btn-soft w-full" ref={button} disabled={adding()} onClick={() => void add_sound()}>
        <Show
          when={adding()}
          fallback={
            <>
              <Plus class="w-4 h-4" />
              Add your own sound
            </>
          }
        >
          <span class="loading loading-spinner loading-xs" />
          Adding...
        </Show>
      </button>
      <p class="text-xs text-base-content/50 text-center">MP3, WAV, OGG, FLAC or M4A. It plays on repeat.</p>
    </div>
  );
}
