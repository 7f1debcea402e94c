import Headphones from "lucide-solid/icons/headphones";
import RefreshCw from "lucide-solid/icons/refresh-cw";
import { createMemo, createSignal, For, onCleanup, Show } from "solid-js";
import { BridgeError } from "../bridge/client";
import type { AudioDeviceInfo } from "../bridge/protocol";
import { use_interface } from "../state/interface";
import { apply_config_update, use_config } from "../utils/config";
import { component_signal } from "../utils/delay";
import { push_log } from "../utils/log";

/** The row that stands for the system's own choice; never stored or sent. */
export const DEFAULT_DEVICE_ID = "default";

interface DeviceOption {
  id: string;
  name: string;
  description: string;
}

const message_of = (error: unknown) => (error instanceof BridgeError ? error.message : String(error));

/** The output devices of the sound engine under a "System Default" row; a
 * choice is saved and applied to the engine and the mood player at once. */
export function DeviceSelector(props: { title: string; description?: string }) {
  const state = use_interface();
  const { config } = use_config();
  const signal = component_signal();
  const [output_devices, set_output_devices] = createSignal<AudioDeviceInfo[]>([]);
  const [loading, set_loading] = createSignal(false);
  const [loaded, set_loaded] = createSignal(false);
  const [error, set_error] = createSignal("");
  const [test_results, set_test_results] = createSignal<ReadonlyMap<string, boolean>>(new Map());
  const log = (level: "info" | "error", text: string) => push_log(state.bridge, level, text);

  const selection = createMemo(() => config.selected_audio_device);
  const selected_present = createMemo(() => {
    const id = selection();
    return id === null || output_devices().some((device) => device.id === id);
  });
  const selected_failed_test = createMemo(() => {
    const id = selection();
    return id !== null && test_results().get(id) === false;
  });
  const options = createMemo<DeviceOption[]>(() => [
    { id: DEFAULT_DEVICE_ID, name: "System Default", description: "Use system default audio device" },
    ...output_devices().map((device) => ({ id: device.id, name: device.name, description: "" })),
  ]);

  // The cached list, read once; a failure leaves "Loading devices..." until a refresh.
  state.bridge.call("devices.outputs", {}).then(
    (devices) => {
      if (signal.aborted) return;
      set_output_devices(devices);
      set_loaded(true);
    },
    () => {},
  );
  // Devices that appear or vanish reach the list without a refresh.
  onCleanup(
    state.bridge.listen("outputDevices", (devices) => {
      set_output_devices(devices);
      set_loaded(true);
    }),
  );

  const load_devices = async () => {
    log("info", "📋 [DeviceSelector] Loading devices...");
    set_loading(true);
    set_error("");
    try {
      const devices = await state.bridge.call("devices.outputs", {});
      if (signal.aborted) return;
      log("info", `✅ [DeviceSelector] Loaded ${devices.length} cached audio devices`);
      set_output_devices(devices);
    } catch (failure) {
      if (signal.aborted) return;
      log("error", `❌ [DeviceSelector] Failed to load cached devices: ${message_of(failure)}`);
      set_error(`Failed to load audio devices: ${message_of(failure)}`);
    }
    set_loaded(true);
    set_loading(false);
  };
  const refresh_devices = async () => {
    log("info", "🔄 [DeviceSelector] User clicked refresh - re-enumerating devices...");
    try {
      await state.bridge.call("devices.refresh", {});
    } catch (failure) {
      log("error", `❌ [DeviceSelector] Failed to refresh audio cache: ${message_of(failure)}`);
      return;
    }
    if (signal.aborted) return;
    log("info", "✅ [DeviceSelector] Audio cache refreshed successfully");
    await load_devices();
  };
  const check_device = async (id: string) => {
    const available = await state.bridge.call("devices.test", { id }).catch(() => false);
    if (signal.aborted) return;
    set_test_results((results) => new Map(results).set(id, available));
  };
  const on_device_change = (id: string) => {
    void check_device(id);
    void apply_config_update(state, "devices.select", { id: id === DEFAULT_DEVICE_ID ? null : id });
  };
  const is_checked = (id: string) => {
    const selected = selection();
    if (id === DEFAULT_DEVICE_ID) return selected === null || !selected_present();
    return id === selected;
  };

  return (
    <div class="space-y-2">
      <div class="flex items-center gap-2 text-sm font-bold text-base-content/80">
        <Headphones class="w-4 h-4" />
        <span>{props.title}</span>
        <button
          class="btn btn-ghost btn-xs"
          title="Refresh device list"
          disabled={loading()}
          onClick={() => void refresh_devices()}
        >
          <RefreshCw class={loading() ? "w-3 h-3 animate-spin" : "w-3 h-3"} />
        </button>
      </div>
      <Show when={props.description !== undefined}>
        <p class="text-xs text-base-content/60">{props.description}</p>
      </Show>
      <div class="bg-base-100 px-4 py-3 rounded-box space-y-2">
        <Show
          when={output_devices().length > 0 || loading()}
          fallback={
            <div class="text-center text-base-content/50 py-8">
              <Headphones class="w-4 h-4" />
              <div class="mt-2 text-sm">{loaded() ? "No audio devices found" : "Loading devices..."}</div>
            </div>
          }
        >
          <div class="space-y-2">
            <For each={options()}>
              {(option) => (
                <label class="flex items-center gap-3 rounded-lg hover:bg-base-100 cursor-pointer transition-colors">
                  <input
                    type="radio"
                    name="audio-device"
                    class="radio radio-xs radio-primary"
                    checked={is_checked(option.id)}
                    onChange={() => on_device_change(option.id)}
                  />
                  <div class="flex items-center gap-2 flex-1">
                    <div class="flex-1 min-w-0">
                      <div class="text-xs font-medium flex items-center gap-2">
                        <span class="line-clamp-1">{option.name}</span>
                        <Show when={option.id === DEFAULT_DEVICE_ID}>
                          <span class="badge badge-xs badge-outline">Default</span>
                        </Show>
                      </div>
                      <div class="text-xs text-base-content/60">
                        {option.id === DEFAULT_DEVICE_ID ? option.description : `Device ID: ${option.id}`}
                      </div>
                    </div>
                  </div>
                </label>
              )}
            </For>
          </div>
        </Show>
      </div>
      <Show when={error() !== ""}>
        <div class="text-xs text-error mt-2">{error()}</div>
      </Show>
      <Show when={selected_failed_test()}>
        <div class="alert alert-warning mt-2">
          <div class="text-sm">⚠️ Selected device may not be available. Audio may not work properly.</div>
        </div>
      </Show>
    </div>
  );
}

/** The Settings page's output device section. */
export function AudioOutputSelector() {
  return <DeviceSelector title="Audio Output Device" description="Select the audio device for soundpack playback" />;
}
