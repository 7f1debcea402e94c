import Volume2 from "lucide-solid/icons/volume-2";
import VolumeOff from "lucide-solid/icons/volume-off";
import { createMemo, Show } from "solid-js";
import { use_interface } from "../state/interface";
import { apply_config_update, use_config } from "../utils/config";

/** The integer percent of a volume (1.0 = 100), as an 8-bit count. */
export function volume_percent(volume: number): number {
  const percent = Math.trunc(Math.fround(Math.fround(volume) * 100));
  if (!Number.isFinite(percent) || percent < 0) return 0;
  return Math.min(percent, 255);
}

/** One volume row: the percent, the slider and that kind's mute button. The
 * parent owns the volume and hears every move through `on_change`. */
export function VolumeSliderBase(props: {
  id: string;
  volume: number;
  on_change?: (volume: number) => void;
  is_mouse: boolean;
}) {
  const state = use_interface();
  const { config } = use_config();
  const sound_enabled = createMemo(() => (props.is_mouse ? config.enable_mouse_sound : config.enable_keyboard_sound));
  const boost_enabled = createMemo(() => config.enable_volume_boost);
  const percent_class = () => {
    if (boost_enabled() && props.volume > 1.0) return "text-warning";
    return sound_enabled() ? "text-base-content" : "text-base-content/50";
  };
  const on_input = (text: string) => {
    const value = Number.parseFloat(text);
    if (Number.isNaN(value)) return;
    props.on_change?.(Math.fround(value));
  };
  const on_mute = () => {
    const value = !sound_enabled();
    void apply_config_update(state, "sound.setKindEnabled", { kind: props.is_mouse ? "mouse" : "keyboard", value });
  };
  return (
    <div class="grid grid-cols-12">
      <div class={`rounded ${boost_enabled() ? "col-span-2" : "col-span-4"} flex items-center`}>
        <Show when={!boost_enabled()}>
          <label for={props.id} class="label label-text text-base">
            {"Volume "}
          </label>
        </Show>
        <span class={`font-bold ml-1 ${percent_class()}`}>{`${volume_percent(props.volume)}%`}</span>
      </div>
      <div class={`${boost_enabled() ? "col-span-10" : "col-span-8"} flex items-center gap-2`}>
        <input
          type="range"
          class={`range range-xs grow ${props.volume > 1.0 ? "range-warning" : "range-primary"}`}
          min="0"
          max={boost_enabled() ? "2" : "1"}
          step="0.01"
          id={props.id}
          value={props.volume}
          disabled={!sound_enabled()}
          onInput={(event) => on_input(event.currentTarget.value)}
        />
        <div class="tooltip" data-tip={sound_enabled() ? "Mute" : "Unmute"}>
          <button
            class={`btn btn-square btn-sm btn-ghost rounded-box ${sound_enabled() ? "" : "btn-active"}`}
            aria-label={sound_enabled() ? "Mute" : "Unmute"}
            onClick={on_mute}
          >
            <Show when={sound_enabled()} fallback={<VolumeOff class="w-5 h-5" />}>
              <Volume2 class="w-5 h-5" />
            </Show>
          </button>
        </div>
      </div>
    </div>
  );
}

export function KeyboardVolumeSlider(props: { volume: number; on_change?: (volume: number) => void }) {
  return (
    <VolumeSliderBase id="keyboard-volume-slider" volume={props.volume} on_change={props.on_change} is_mouse={false} />
  );
}

export function MouseVolumeSlider(props: { volume: number; on_change?: (volume: number) => void }) {
  return (
    <VolumeSliderBase id="mouse-volume-slider" volume={props.volume} on_change={props.on_change} is_mouse={true} />
  );
}
