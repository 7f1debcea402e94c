import Pause from "lucide-solid/icons/pause";
import Play from "lucide-solid/icons/play";
import Volume2 from "lucide-solid/icons/volume-2";
import VolumeOff from "lucide-solid/icons/volume-off";
import { Index, Show } from "solid-js";
import type { AmbianceState, MethodName, ParamsOf } from "../bridge/protocol";
import { BridgeError } from "../bridge/client";
import { use_interface } from "../state/interface";
import { after_first_frame } from "../utils/delay";
import { AddSoundButton } from "./AddSoundButton";
import { mood_percent, schedule_mood_save } from "./mood_state";
import { MoodSoundTile } from "./MoodSoundTile";

type MoodMethod = {
  [M in MethodName]: M extends `mood.${string}` ? (M extends "mood.save" | "mood.importSound" ? never : M) : never;
}[MethodName];

// The tiles that can be in view come with the page's first frame (they start
// 300 px or more down the window and are at least 86 px high); the rest a
// frame later.
const first_tiles = () => Math.max(1, Math.ceil((window.innerHeight - 300) / 86));

/** The mood controls: play, mute, master volume, and one tile per sound. */
export function SoundSelectionPanel(props: { ambiance: AmbianceState; on_state: (state: AmbianceState) => void }) {
  const state = use_interface();
  // Each operation replies with the mood state after it, which the page shows.
  const run = <M extends MoodMethod>(method: M, params: ParamsOf<M>) => {
    (state.bridge.call(method, params) as Promise<AmbianceState>).then(props.on_state, (error: unknown) =>
      state.report_error(error instanceof BridgeError ? error.message : String(error)),
    );
  };
  const rest = after_first_frame();
  const sounds = () => (rest.ready() ? props.ambiance.sounds : props.ambiance.sounds.slice(0, first_tiles()));
  const count = () => Object.keys(props.ambiance.active).length;
  const status = () =>
    count() === 0 ? "Select at least one sound to play" : `${count()} active sound${count() === 1 ? "" : "s"}`;
  const master = () => mood_percent(props.ambiance.global_volume);
  const on_master = (text: string) => {
    const percent = Number.parseFloat(text);
    if (Number.isNaN(percent)) return;
    run("mood.setGlobalVolume", { percent });
    schedule_mood_save(state);
  };
  const on_sound_volume = (id: string, volume: number) => {
    run("mood.setSoundVolume", { id, volume });
    schedule_mood_save(state);
  };

  return (
    <div class="bg-base-200 border border-base-300 rounded-box p-6 space-y-4">
      <div class="space-y-1">
        <h3 class="text-lg font-semibold">Ambiance sounds</h3>
        <p class="text-sm text-base-content/70">{status()}</p>
      </div>
      <div class="flex items-center gap-4 w-full justify-between">
        <button
          class="btn btn-primary btn-square"
          aria-label={props.ambiance.is_playing ? "Pause" : "Play"}
          onClick={() => run("mood.togglePlaying", {})}
        >
          <Show when={props.ambiance.is_playing} fallback={<Play class="w-4 h-4" />}>
            <Pause class="w-4 h-4" />
          </Show>
        </button>
        <button
          class="btn btn-ghost btn-sm btn-square"
          aria-label={props.ambiance.is_muted ? "Unmute Mood" : "Mute Mood"}
          onClick={() => run("mood.toggleMute", {})}
        >
          <Show when={props.ambiance.is_muted} fallback={<Volume2 class="w-4 h-4" />}>
            <VolumeOff class="w-4 h-4" />
          </Show>
        </button>
        <input
          type="range"
          class="range range-xs"
          min="0"
          max="100"
          aria-label="Mood volume"
          value={String(master())}
          disabled={props.ambiance.is_muted || !props.ambiance.is_playing}
          onInput={(event) => on_master(event.currentTarget.value)}
        />
        <div class="text-xs text-base-content/70 whitespace-nowrap">{`${master()}%`}</div>
      </div>
      <Show when={props.ambiance.muted_by_sound && props.ambiance.is_playing && !props.ambiance.is_muted}>
        <p class="text-xs text-base-content/70">Mood is quiet while Clackwave is muted or your microphone is in use.</p>
      </Show>
      <div class="space-y-4">
        {/* By position, so a reply during a drag updates the tiles in place
            instead of replacing the slider under the pointer. */}
        <Index each={sounds()}>
          {(sound) => (
            <MoodSoundTile
              sound={sound()}
              ambiance={props.ambiance}
              on_toggle={(id) => run("mood.toggleSound", { id })}
              on_remove={(id) => run("mood.removeSound", { id })}
              on_volume={on_sound_volume}
            />
          )}
        </Index>
      </div>
      <AddSoundButton on_state={props.on_state} />
    </div>
  );
}
