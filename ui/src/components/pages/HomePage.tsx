import ExternalLink from "lucide-solid/icons/external-link";
import Pencil from "lucide-solid/icons/pencil";
import Volume2 from "lucide-solid/icons/volume-2";
import { createEffect, createResource, createSignal, untrack } from "solid-js";
import type { PackKind } from "../../bridge/protocol";
import { use_interface, type InterfaceState } from "../../state/interface";
import { apply_config_update, use_config } from "../../utils/config";
import { create_delayed_save, SAVE_PAUSE_MS } from "../../utils/delayed_save";
import { Logo } from "../Logo";
import { KeyboardSoundpackSelector, MouseSoundpackSelector } from "../SoundpackSelector";
import { KeyboardVolumeSlider, MouseVolumeSlider } from "../VolumeSlider";

const EDITOR_QUERY = "?utm_source=clackwave&utm_medium=app&utm_campaign=home";

// One pending save per kind for the whole window: a value moved just before
// the page is left is still saved.
const SAVE_LATER: Record<PackKind, (save: () => void) => void> = {
  keyboard: create_delayed_save(SAVE_PAUSE_MS),
  mouse: create_delayed_save(SAVE_PAUSE_MS),
};

/** A volume the user moved: the engine hears it at once, the settings
 * keep it once the moves pause. */
function follow_volume(state: InterfaceState, kind: PackKind, volume: () => number): void {
  createEffect(() => {
    const value = volume();
    state.bridge
      .call("sound.previewVolume", { kind, volume: value })
      .catch((error: unknown) => console.warn("sound.previewVolume failed", error));
    SAVE_LATER[kind](() => void apply_config_update(state, "sound.saveVolume", { kind, volume: value }));
  });
}

/** The page of "/": the logo, both pack choosers with their volumes, the
 * master sound switch and the link to the online pack editor. */
export function HomePage() {
  const state = use_interface();
  const { config } = use_config();
  // A stored volume that is not a number counts as the default.
  const [keyboard_volume, set_keyboard_volume] = createSignal(untrack(() => config.volume ?? 1.0));
  const [mouse_volume, set_mouse_volume] = createSignal(untrack(() => config.mouse_volume ?? 1.0));
  const [addresses] = createResource(() => state.bridge.call("app.webAddresses", {}).catch(() => null));
  follow_volume(state, "keyboard", keyboard_volume);
  follow_volume(state, "mouse", mouse_volume);

  const on_sound_switch = (input: HTMLInputElement) => {
    const value = input.checked;
    // The switch shows the stored setting, which the reply brings.
    input.checked = config.enable_sound;
    void apply_config_update(state, "sound.setEnabled", { value });
  };
  const editor_link = () => {
    const base = addresses()?.pack_editor;
    return base ? `${base}${EDITOR_QUERY}` : undefined;
  };

  return (
    <div class="flex flex-col gap-10 px-3 pb-0">
      <div class="mb-2 mt-4">
        <Logo />
      </div>
      <div class="flex flex-col gap-2">
        <div class="space-y-4">
          <KeyboardSoundpackSelector />
          <KeyboardVolumeSlider volume={keyboard_volume()} on_change={set_keyboard_volume} />
        </div>
        <div class="divider m-0" />
        <div class="space-y-4">
          <MouseSoundpackSelector />
          <MouseVolumeSlider volume={mouse_volume()} on_change={set_mouse_volume} />
        </div>
        <div class="divider m-0" />
        <div class="space-y-4">
          <label class="flex items-center justify-between w-full cursor-pointer">
            <div class="flex items-center gap-2 text-sm font-bold text-base-content/80">
              <span class="text-primary">
                <Volume2 class="w-4 h-4" />
              </span>
              Enable all sounds
              <span class="text-xs font-normal text-base-content/50">Ctrl+Alt+M</span>
            </div>
            <input
              type="checkbox"
              class="toggle toggle-sm toggle-primary"
              checked={config.enable_sound}
              onChange={(event) => on_sound_switch(event.currentTarget)}
            />
          </label>
        </div>
        <div class="divider m-0" />
        <div class="space-y-4">
          <div class="flex items-center justify-between w-full">
            <div class="flex items-center gap-2 text-sm font-bold text-base-content/80">
              <span class="text-primary">
                <Pencil class="w-4 h-4" />
              </span>
              Sound pack editor
            </div>
            <a
              role="link"
              aria-disabled={editor_link() ? undefined : "true"}
              class={editor_link() ? "btn btn-soft btn-xs rounded-box" : "btn btn-soft btn-xs rounded-box btn-disabled"}
              target="_blank"
              href={editor_link()}
            >
              Open
              <ExternalLink class="w-3 h-3 ml-1" />
            </a>
          </div>
        </div>
      </div>
    </div>
  );
}
