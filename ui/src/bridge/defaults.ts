// Records as the back end makes them by default; the mock bridge's records
// start from these and tests build their fixtures on them.
import type {
  AppConfig,
  BackgroundCustomization,
  LogoCustomization,
  MoodSound,
  SoundpackMetadata,
  SavedThemes,
  ThemesConfig,
  UiSnapshot,
  UpdateState,
} from "./protocol";

export const APP_VERSION = "3.5.11";

export function default_logo_customization(): LogoCustomization {
  return {
    border_color: "var(--color-base-content)",
    text_color: "var(--color-base-content)",
    shadow_color: "var(--color-base-content)",
    background_color: "var(--color-base-200)",
    background_image: null,
    use_background_image: false,
    muted_background: "var(--color-base-300)",
    muted_background_image: null,
    use_muted_background_image: false,
    dimmed_when_muted: false,
  };
}

export function default_background_customization(): BackgroundCustomization {
  return { background_color: "var(--color-base-100)", background_image: null, use_image: false };
}

export function default_config(): AppConfig {
  return {
    version: APP_VERSION,
    last_updated: "2026-01-01T00:00:00Z",
    commit: null,
    keyboard_soundpack: "keyboard/eg-oreo",
    mouse_soundpack: "mouse/ping",
    volume: 1.0,
    mouse_volume: 1.0,
    enable_volume_boost: false,
    enable_sound: true,
    enable_keyboard_sound: true,
    enable_mouse_sound: true,
    soundpack_added_at: {},
    soundpacks_seen: [],
    pinned_soundpacks: [],
    selected_audio_device: null,
    enabled_keyboards: [],
    enabled_mice: [],
    theme: { BuiltIn: "System" },
    custom_css: "",
    logo_customization: default_logo_customization(),
    enable_logo_customization: false,
    background_customization: default_background_customization(),
    enable_background_customization: false,
    active_theme_id: null,
    music_player: { current_track_id: null, volume: 50.0, is_muted: false, auto_play: false, music_last_updated: 0 },
    ambiance_active_sounds: {},
    ambiance_global_volume: 0.5,
    ambiance_is_muted: false,
    ambiance_custom_sounds: [],
    auto_start: false,
    start_minimized: false,
    start_hidden: false,
    mute_while_mic_in_use: false,
    mute_mood_with_sounds: true,
    landscape_mode: false,
    floating_dock: false,
    play_on_screen_keyboard: false,
    auto_update: { last_check: null, available_version: null, available_download_url: null, staged_update: null },
    enable_telemetry: true,
  };
}

export function empty_saved_themes(): SavedThemes {
  return { state: "usable", themes: [], some_unreadable: false };
}

export function empty_themes_config(): ThemesConfig {
  return { version: "1.0.0", custom_themes: {}, last_updated: "2026-01-01T00:00:00Z" };
}

export function idle_update_state(): UpdateState {
  return { info: null, download: { state: "idle" } };
}

export function default_snapshot(): UiSnapshot {
  return {
    config: { revision: 1, config: default_config() },
    saved_themes: { revision: 0, saved_themes: empty_saved_themes() },
    themes_config: { revision: 0, themes_config: empty_themes_config() },
    key_state: { last_key: "", pressed: false },
    refresh: 0,
    update: idle_update_state(),
    log_generation: 0,
    app_version: APP_VERSION,
  };
}

/** One pack-cache entry with the given identifier; the rest defaulted. */
export function pack_entry(id: string, name: string, overrides: Partial<SoundpackMetadata> = {}): SoundpackMetadata {
  return {
    id,
    name,
    author: null,
    description: null,
    version: "1.0.0",
    tags: [],
    icon: null,
    soundpack_type: id.startsWith("mouse/") ? "Mouse" : "Keyboard",
    folder_path: id,
    last_modified: 0,
    last_accessed: 0,
    config_version: 2,
    is_valid_v2: true,
    validation_status: "valid",
    can_be_converted: false,
    last_error: null,
    ...overrides,
  };
}

/** The ten built-in mood sounds, in the mood player's order. */
export function builtin_mood_sounds(): MoodSound[] {
  const sound = (id: string, name: string, description: string, icon: string): MoodSound => ({
    id,
    name,
    description,
    icon,
    is_custom: false,
  });
  return [
    sound("rain", "Rain", "Gentle rainfall", "cloud-rain"),
    sound("forest", "Forest", "Birds chirping in the forest", "tree-pine"),
    sound("ocean", "Ocean Waves", "Calming ocean waves", "waves"),
    sound("thunderstorm", "Thunderstorm", "Thunder and heavy rain", "zap"),
    sound("fire", "Campfire", "Crackling campfire", "flame"),
    sound("wind", "Wind", "Gentle wind through trees", "wind"),
    sound("stream", "Stream", "Babbling brook", "waves"),
    sound("river", "River", "Flowing river water", "waves"),
    sound("cricket", "Night Crickets", "Crickets and night sounds", "moon"),
    sound("chatter", "Coffee Shop", "Ambient coffee shop chatter", "coffee"),
  ];
}
