// The bridge between the page and the back end: every method the page may
// call and every event the back end pushes, with their data.
//
// Transport
// - Request: window.webkit.messageHandlers.bridge.postMessage({id, method, params})
//   (a reply-capable script message handler named "bridge"). The promise it
//   returns resolves with a Reply: {id, ok: true, result} or
//   {id, ok: false, error}, where error is the whole sentence the user may see.
//   `params` is always an object ({} for methods without parameters); extra,
//   missing or wrongly typed fields are refused with an error reply.
// - Push: the back end calls window.__clackwave_push(event, data) with one of
//   PUSH_EVENTS. Pushes start after the page's `ui.snapshot` call (a page
//   loaded again calls it again) and carry only what changed since then.
// - A reply or push data may be handed over as a JavaScript value or as its
//   JSON text; the page parses text.
//
// Records are in the JSON form the back end writes them to its own files
// (config.json, saved_themes.json, themes.json): snake_case keys, every key
// present, absent optional values as null. Counters (revisions, generations)
// are non-negative integers below 2^53.
//
// The back end's command table is checked against METHODS and PUSH_EVENTS
// below; change both sides together.

// ---------------------------------------------------------------- records

export const BUILT_IN_THEMES = [
  "Light", "Dark", "System", "Cupcake", "Bumblebee", "Emerald", "Corporate",
  "Synthwave", "Retro", "Cyberpunk", "Valentine", "Halloween", "Garden",
  "Forest", "Aqua", "Lofi", "Pastel", "Fantasy", "Wireframe", "Black",
  "Luxury", "Dracula", "Cmyk", "Autumn", "Business", "Acid", "Lemonade",
  "Night", "Coffee", "Winter", "Dim", "Nord", "Sunset", "Abyss", "Silk",
  "Caramellatte",
] as const;
export type BuiltInTheme = (typeof BUILT_IN_THEMES)[number];

/** `theme` of the settings: a built-in theme or the id of a colours-list entry. */
export type Theme = { BuiltIn: BuiltInTheme } | { Custom: string };

export interface LogoCustomization {
  border_color: string;
  text_color: string;
  shadow_color: string;
  background_color: string;
  background_image: string | null;
  use_background_image: boolean;
  muted_background: string;
  muted_background_image: string | null;
  use_muted_background_image: boolean;
  dimmed_when_muted: boolean;
}

export interface BackgroundCustomization {
  background_color: string;
  /** A "/custom-images/..." reference or a web address. */
  background_image: string | null;
  use_image: boolean;
}

export interface MusicPlayerConfig {
  current_track_id: string | null;
  volume: number;
  is_muted: boolean;
  auto_play: boolean;
  music_last_updated: number;
}

export interface CustomMoodSound {
  id: string;
  name: string;
  file_name: string;
}

export interface StagedUpdate {
  version: string;
  installer_path: string;
  sha256: string;
}

export interface AutoUpdateConfig {
  last_check: number | null;
  available_version: string | null;
  available_download_url: string | null;
  staged_update: StagedUpdate | null;
}

/** The settings record, exactly as config.json holds it (39 keys). */
export interface AppConfig {
  version: string;
  last_updated: string;
  commit: string | null;
  keyboard_soundpack: string;
  mouse_soundpack: string;
  /** null when the stored value is not a finite number. */
  volume: number | null;
  mouse_volume: number | null;
  enable_volume_boost: boolean;
  enable_sound: boolean;
  enable_keyboard_sound: boolean;
  enable_mouse_sound: boolean;
  soundpack_added_at: Record<string, number>;
  soundpacks_seen: string[];
  pinned_soundpacks: string[];
  selected_audio_device: string | null;
  enabled_keyboards: string[];
  enabled_mice: string[];
  theme: Theme;
  custom_css: string;
  logo_customization: LogoCustomization;
  enable_logo_customization: boolean;
  background_customization: BackgroundCustomization;
  enable_background_customization: boolean;
  active_theme_id: string | null;
  music_player: MusicPlayerConfig;
  ambiance_active_sounds: Record<string, number | null>;
  ambiance_global_volume: number | null;
  ambiance_is_muted: boolean;
  ambiance_custom_sounds: CustomMoodSound[];
  auto_start: boolean;
  start_minimized: boolean;
  start_hidden: boolean;
  mute_while_mic_in_use: boolean;
  mute_mood_with_sounds: boolean;
  landscape_mode: boolean;
  floating_dock: boolean;
  play_on_screen_keyboard: boolean;
  auto_update: AutoUpdateConfig;
  enable_telemetry: boolean;
}

/** The settings with the change counter they were read at. */
export interface ConfigSnapshot {
  /** The settings change counter; only a larger value is newer. */
  revision: number;
  config: AppConfig;
}

/** The nine on/off settings rows; each is set with `settings.setSwitch`,
 * whose back end also runs the row's follow-up (flush and auto-start for
 * auto_start/start_minimized, the mood mute flag, the input filter, clamping
 * the volumes when the boost goes off). */
export const SWITCH_KEYS = [
  "enable_volume_boost",
  "mute_while_mic_in_use",
  "mute_mood_with_sounds",
  "auto_start",
  "start_minimized",
  "start_hidden",
  "floating_dock",
  "play_on_screen_keyboard",
  "enable_telemetry",
] as const;
export type SwitchKey = (typeof SWITCH_KEYS)[number];

/** A saved theme's colours: a built-in theme or custom CSS declarations. */
export type SharedColors = { built_in: BuiltInTheme } | { custom: { css: string } };

export type ThemeKind = "mine" | "imported" | "library";

/** One usable saved theme, as saved_themes.json holds it (unknown keys left out). */
export interface SavedTheme {
  id: string;
  name: string;
  kind: ThemeKind;
  library_id: string | null;
  library_checksum: string | null;
  fingerprint: string | null;
  colors: SharedColors;
  logo: LogoCustomization | null;
  background: BackgroundCustomization | null;
  created_at: string;
  updated_at: string;
}

export type SavedThemesState = "usable" | "could_not_open" | "newer";

export interface SavedThemes {
  state: SavedThemesState;
  /** Usable entries only, in file order; unreadable ones stay on disk. */
  themes: SavedTheme[];
  some_unreadable: boolean;
}

export interface SavedThemesSnapshot {
  /** The saved-themes change counter. */
  revision: number;
  saved_themes: SavedThemes;
}

export interface CustomThemeData {
  id: string;
  name: string;
  description: string;
  css: string;
  created_at: string;
  updated_at: string;
  is_built_in: boolean;
}

/** The colours list (themes.json). */
export interface ThemesConfig {
  version: string;
  custom_themes: Record<string, CustomThemeData>;
  last_updated: string;
}

export interface ThemesConfigSnapshot {
  /** The colours-list change counter. */
  revision: number;
  themes_config: ThemesConfig;
}

/** The last key event the sound engine handled. A release keeps `last_key`. */
export interface KeyboardState {
  last_key: string;
  pressed: boolean;
}

export type NoticeKind = "success" | "error";
/** The one button a notice may offer; "show_file" is carried out by notice id. */
export type NoticeAction = "show_file" | "undo";

export interface Notice {
  id: number;
  message: string;
  kind: NoticeKind;
  action: NoticeAction | null;
}

export interface UpdateInfo {
  current_version: string;
  latest_version: string;
  download_url: string | null;
  release_url: string | null;
  published_at: string | null;
  update_available: boolean;
  is_prerelease: boolean;
}

export type UpdateDownloadState =
  | { state: "idle" }
  | { state: "downloading"; version: string }
  | { state: "ready"; version: string }
  | { state: "failed"; version: string; message: string };

export interface UpdateState {
  /** The current offer, or null when there is nothing to offer. */
  info: UpdateInfo | null;
  download: UpdateDownloadState;
}

/** What the app information panel shows; read fresh on every call. */
export interface AppInfo {
  /** "Unknown" when it cannot be read. */
  executable_path: string;
  /** "Unknown" when it cannot be read. */
  working_dir: string;
  data_dir: string;
  data_dir_exists: boolean;
  config_file: string;
  config_file_exists: boolean;
  /** "linux". */
  os: string;
  /** The machine architecture, e.g. "x86_64". */
  arch: string;
}

/** Everything the page mirrors, read at once when the page starts. */
export interface UiSnapshot {
  config: ConfigSnapshot;
  saved_themes: SavedThemesSnapshot;
  themes_config: ThemesConfigSnapshot;
  key_state: KeyboardState;
  refresh: number;
  update: UpdateState;
  log_generation: number;
  /** The program's version, "3.5.11". */
  app_version: string;
}

export type LogLevel = "info" | "debug" | "error";

// ---------------------------------------------------------------- methods

type Empty = Record<string, never>;

/** Every method: its params and its result. */
export interface Methods {
  /** Reads every mirrored state and starts the pushes. Notices queued before
   * the first call are pushed right after its reply. */
  "ui.snapshot": { params: Empty; result: UiSnapshot };
  /** The first render is on screen: load the configured sound packs and run
   * the start-up update check (once per process; later calls do nothing). */
  "ui.mounted": { params: Empty; result: null };
  /** The settings as they are now. */
  "config.get": { params: Empty; result: ConfigSnapshot };
  /** Sets one on/off setting with its follow-up; replies with the settings
   * after the change. */
  "settings.setSwitch": { params: { key: SwitchKey; value: boolean }; result: ConfigSnapshot };
  /** Appends one line to the log (standard output or error and the log ring).
   * "debug" lines are dropped while debug logging is off. At most 4096
   * characters; line breaks are kept, other control characters removed. */
  "log.write": { params: { level: LogLevel; text: string }; result: null };
  /** Starts moving the window with the mouse; sent from a primary-button
   * mousedown in the title bar's drag area. The back end uses the button
   * press it saw on the web view. */
  "window.startDrag": { params: Empty; result: null };
  "window.minimize": { params: Empty; result: null };
  /** Hides the window to the tray (through the window request channel) and
   * logs "🔽 Window minimized to system tray". */
  "window.hide": { params: Empty; result: null };
  /** Closes the window, which ends the program. */
  "window.close": { params: Empty; result: null };
  "app.info": { params: Empty; result: AppInfo };
  /** Opens the working directory in the file manager; failures are logged
   * by the back end and returned as the error. */
  "app.openAppDirectory": { params: Empty; result: null };
  /** Downloads, verifies and installs the offered update (or starts one made
   * ready before) off the interface thread; progress arrives as `update`
   * pushes, and the program ends once the new copy is in place. */
  "updates.install": { params: Empty; result: null };
}

export type MethodName = keyof Methods;
export type ParamsOf<M extends MethodName> = Methods[M]["params"];
export type ResultOf<M extends MethodName> = Methods[M]["result"];

export const METHODS = [
  "ui.snapshot",
  "ui.mounted",
  "config.get",
  "settings.setSwitch",
  "log.write",
  "window.startDrag",
  "window.minimize",
  "window.hide",
  "window.close",
  "app.info",
  "app.openAppDirectory",
  "updates.install",
] as const satisfies readonly MethodName[];

// ---------------------------------------------------------------- pushes

/** Every push event and its data. Within one change the back end pushes in
 * this order: config, savedThemes, themesConfig, notices, keyState; refresh,
 * update and logGeneration when they move. */
export interface PushEvents {
  /** The settings changed (any thread); only sent when they differ from the
   * last settings sent or replied. */
  config: ConfigSnapshot;
  /** The saved-themes store changed; always sent, even when equal. */
  savedThemes: SavedThemesSnapshot;
  /** The colours list changed. */
  themesConfig: ThemesConfigSnapshot;
  /** New notices, oldest first. */
  notices: Notice[];
  /** The key state after the last key event of one pump pass; only sent
   * when it changed. */
  keyState: KeyboardState;
  /** The refresh counter moved (pack cache refreshed, update offer stored). */
  refresh: { counter: number };
  /** The update offer or the download state changed. */
  update: UpdateState;
  /** The log ring got new lines. */
  logGeneration: { generation: number };
}

export type PushEventName = keyof PushEvents;

export const PUSH_EVENTS = [
  "config",
  "savedThemes",
  "themesConfig",
  "notices",
  "keyState",
  "refresh",
  "update",
  "logGeneration",
] as const satisfies readonly PushEventName[];

// ---------------------------------------------------------------- wire

export interface Request<M extends MethodName = MethodName> {
  id: number;
  method: M;
  params: ParamsOf<M>;
}

export type Reply<M extends MethodName = MethodName> =
  | { id: number; ok: true; result: ResultOf<M> }
  | { id: number; ok: false; error: string };

/** Compile-time check that the const lists name every key exactly once. */
type Exhaustive<List extends readonly string[], Keys extends string> =
  Exclude<Keys, List[number]> extends never ? true : false;
export const METHODS_COMPLETE: Exhaustive<typeof METHODS, MethodName> = true;
export const PUSH_EVENTS_COMPLETE: Exhaustive<typeof PUSH_EVENTS, PushEventName> = true;
