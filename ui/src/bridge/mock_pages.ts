// The mock's sound, device, update, log and mood commands: what the Home,
// Settings and Mood pages call, over records in memory.
import { BridgeError, type PushListeners } from "./client";
import { builtin_mood_sounds } from "./defaults";
import type {
  AmbianceState,
  AppConfig,
  AudioDeviceInfo,
  ConfigSnapshot,
  MethodName,
  ParamsOf,
  ResultOf,
  UiSnapshot,
  UpdateInfo,
} from "./protocol";

/** What the page commands did to the pretend engine, mood player and log. */
export interface PagesMock {
  /** Output devices the mock's cache holds. */
  devices: AudioDeviceInfo[];
  /** Device ids whose test answers false. */
  failing_devices: Set<string>;
  /** Volumes the engine received, in order. */
  engine_volumes: { kind: "keyboard" | "mouse"; volume: number }[];
  /** Device switches sent to the engine and the mood player, in order. */
  switches: (string | null)[];
  mood: AmbianceState;
  /** Number of mood.save calls. */
  mood_saves: number;
  /** The log ring's lines. */
  ring: string[];
  verbose: boolean;
  /** The answer of the next update check. */
  next_check: UpdateInfo;
  /** The offer recorded in the settings, as updates.savedOffer gives it. */
  saved_offer: UpdateInfo | null;
  tray_updates: number;
}

export function update_offer(latest_version: string, update_available = true): UpdateInfo {
  return {
    current_version: "3.5.11",
    latest_version,
    download_url: update_available ? `https://github.com/quillbright/clackwave/releases/download/v${latest_version}/clackwave.AppImage` : null,
    release_url: `https://github.com/quillbright/clackwave/releases/tag/v${latest_version}`,
    published_at: null,
    update_available,
    is_prerelease: false,
  };
}

type Handlers = { [M in MethodName]?: (params: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>> };

const finite_volume = (volume: unknown) => {
  if (typeof volume !== "number" || !Number.isFinite(volume) || volume < 0 || volume > 2) {
    throw new BridgeError("This volume cannot be used.");
  }
  return volume;
};

export function create_pages_mock(
  state: UiSnapshot,
  change_config: (change: (config: AppConfig) => void) => ConfigSnapshot,
  listeners: PushListeners,
): { pages: PagesMock; handlers: Handlers } {
  const pages: PagesMock = {
    devices: [
      { id: "output_name:1a2b3c4d5e6f7081", name: "Built-in Audio Analog Stereo", is_default: true },
      { id: "output_name:9f8e7d6c5b4a3921", name: "USB Headset", is_default: false },
    ],
    failing_devices: new Set(),
    engine_volumes: [],
    switches: [],
    mood: {
      sounds: builtin_mood_sounds(),
      active: { rain: 0.5, fire: 0.8 },
      global_volume: 0.5,
      is_muted: false,
      is_playing: true,
      muted_by_sound: false,
    },
    mood_saves: 0,
    ring: [
      "[23:01:02] ✅ Listening for keyboard and mouse input",
      "[23:01:02] ✅ Loaded keyboard pack: keyboard/eg-oreo",
      "[23:01:02] ✅ Loaded mouse pack: mouse/ping",
    ],
    verbose: false,
    next_check: update_offer("3.5.11", false),
    saved_offer: null,
    tray_updates: 0,
  };
  const mood = () => structuredClone(pages.mood);
  const set_download = (download: UiSnapshot["update"]["download"]) => {
    state.update.download = download;
    listeners.emit("update", structuredClone(state.update));
  };
  const set_offer = (info: UpdateInfo | null) => {
    state.update.info = info;
    state.refresh += 1;
    listeners.emit("update", structuredClone(state.update));
    listeners.emit("refresh", { counter: state.refresh });
  };
  const volume_key = (kind: "keyboard" | "mouse") => (kind === "mouse" ? "mouse_volume" : "volume");

  const handlers: Handlers = {
    "sound.previewVolume": ({ kind, volume }) => {
      pages.engine_volumes.push({ kind, volume: finite_volume(volume) });
      return null;
    },
    "sound.saveVolume": ({ kind, volume }) => {
      pages.engine_volumes.push({ kind, volume: finite_volume(volume) });
      return change_config((config) => {
        config[volume_key(kind)] = volume;
      });
    },
    "sound.setEnabled": ({ value }) => {
      pages.tray_updates += 1;
      return change_config((config) => {
        config.enable_sound = value;
      });
    },
    "sound.setKindEnabled": ({ kind, value }) =>
      change_config((config) => {
        if (kind === "mouse") config.enable_mouse_sound = value;
        else config.enable_keyboard_sound = value;
      }),
    "devices.outputs": () => structuredClone(pages.devices),
    "devices.refresh": () => {
      listeners.emit("outputDevices", structuredClone(pages.devices));
      return null;
    },
    "devices.test": ({ id }) => !pages.failing_devices.has(id) && (id === "default" || pages.devices.some((d) => d.id === id)),
    "devices.select": ({ id }) => {
      const snapshot = change_config((config) => {
        config.selected_audio_device = id;
      });
      pages.switches.push(id);
      return snapshot;
    },
    "updates.check": () => {
      const info = structuredClone(pages.next_check);
      // The recorded check reaches the page as a settings push.
      const recorded = change_config((config) => {
        config.auto_update.last_check = Math.floor(Date.now() / 1000);
        if (info.update_available) {
          config.auto_update.available_version = info.latest_version;
          config.auto_update.available_download_url = info.download_url;
        }
      });
      listeners.emit("config", recorded);
      set_offer(info.update_available ? info : null);
      return info;
    },
    "updates.savedOffer": () => structuredClone(pages.saved_offer),
    "updates.install": ({ latest_version }) => {
      set_download({ state: "downloading", version: latest_version });
      setTimeout(() => set_download({ state: "failed", version: latest_version, message: "This release has no published checksums; use the download page." }), 1500);
      return null;
    },
    "updates.clearStaleFailure": ({ latest_version }) => {
      const download = state.update.download;
      if (download.state === "failed" && download.version !== latest_version) set_download({ state: "idle" });
      return null;
    },
    "settings.resetDefaults": () => {
      pages.tray_updates += 1;
      return change_config((config) => {
        config.theme = { BuiltIn: "System" };
        config.enable_logo_customization = false;
        config.enable_background_customization = false;
        config.active_theme_id = null;
        config.volume = 1.0;
        config.enable_volume_boost = false;
        config.enable_sound = true;
        config.auto_start = false;
      });
    },
    "app.codeSite": () => ({ base: "https://github.com" }),
    "log.lines": ({ count }) => ({ lines: pages.ring.slice(-count), kept: pages.ring.length }),
    "log.export": () => ({ path: "/run/user/1000/clackwave/clackwave-logs/clackwave-log-20261226-231500.txt" }),
    "log.verbose": () => pages.verbose,
    "log.setVerbose": ({ value }) => {
      pages.verbose = value;
      pages.ring.push(value ? "🔊 Verbose logging ON - per-keystroke timings will be captured with key identities masked" : "🔇 Verbose logging OFF");
      state.log_generation += 1;
      listeners.emit("logGeneration", { generation: state.log_generation });
      return null;
    },
    "mood.state": mood,
    "mood.togglePlaying": () => {
      pages.mood.is_playing = !pages.mood.is_playing;
      return mood();
    },
    "mood.toggleMute": () => {
      pages.mood.is_muted = !pages.mood.is_muted;
      pages.tray_updates += 1;
      pages.mood_saves += 1;
      return mood();
    },
    "mood.setGlobalVolume": ({ percent }) => {
      pages.mood.global_volume = Math.min(Math.max(finite_volume(percent / 100), 0), 1);
      return mood();
    },
    "mood.toggleSound": ({ id }) => {
      if (id in pages.mood.active) delete pages.mood.active[id];
      else if (pages.mood.sounds.some((s) => s.id === id)) pages.mood.active[id] = 0.5;
      else throw new BridgeError(`There is no mood sound "${id}".`);
      pages.mood_saves += 1;
      return mood();
    },
    "mood.setSoundVolume": ({ id, volume }) => {
      if (id in pages.mood.active) pages.mood.active[id] = Math.min(Math.max(finite_volume(volume), 0), 1);
      return mood();
    },
    "mood.removeSound": ({ id }) => {
      const sound = pages.mood.sounds.find((s) => s.id === id);
      if (sound?.is_custom) {
        pages.mood.sounds = pages.mood.sounds.filter((s) => s.id !== id);
        delete pages.mood.active[id];
        pages.mood_saves += 1;
      }
      return mood();
    },
    "mood.save": () => {
      pages.mood_saves += 1;
      return null;
    },
    "mood.importSound": ({ token }) => {
      const id = `custom-${token}`;
      if (pages.mood.sounds.some((s) => s.id === id)) return { added: false, state: mood() };
      pages.mood.sounds.push({ id, name: "My sound", description: "Your sound", icon: "music", is_custom: true });
      pages.mood.active[id] = 0.5;
      pages.mood_saves += 1;
      return { added: true, state: mood() };
    },
  };
  return { pages, handlers };
}
