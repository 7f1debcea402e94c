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

export type SoundpackType = "Keyboard" | "Mouse";

/** One pack's entry of the pack cache (soundpack_cache.json). `id` and
 * `folder_path` both hold the pack identifier, "keyboard/…" or "mouse/…". */
export interface SoundpackMetadata {
  id: string;
  name: string;
  author: string | null;
  description: string | null;
  version: string;
  tags: string[];
  /** The web-view address of the cover image ("/soundpack-images/…"); empty or null when none. */
  icon: string | null;
  soundpack_type: SoundpackType;
  folder_path: string;
  last_modified: number;
  last_accessed: number;
  config_version: number | null;
  is_valid_v2: boolean;
  validation_status: string;
  can_be_converted: boolean;
  last_error: string | null;
}

/** The pack cache as the pages read it. */
export interface PackList {
  /** Every entry, in the cache's order. */
  soundpacks: SoundpackMetadata[];
  count: { keyboard: number; mouse: number };
  /** UNIX seconds of the last folder scan, 0 when never scanned. */
  last_scan: number;
  /** The identifiers of the packs that ship with the program (the default pins). */
  default_pins: string[];
}

export type PackKind = "keyboard" | "mouse";
/** The kind folder a ZIP import uses: 0 keyboard, 1 mouse, 2 from the pack's config.json. */
export type PackKindHint = 0 | 1 | 2;

/** What a native open-file dialog is for; the back end owns the title and the filters. */
export type FilePurpose = "pack_zip" | "image" | "mood_sound";

/** A file the user chose: an opaque token (never a path) and its last path component. */
export interface ChosenFile {
  token: string;
  /** Empty when the name is not valid text. */
  file_name: string;
}

/** A pack of the online library, as its record gives it (keys as the library writes them). */
export interface LibraryPack {
  id: string;
  name: string;
  author: string | null;
  type: string | null;
  category: string;
  revision: number;
  checksum: string;
  zipSize: number;
}

export type PackInstallState =
  | { state: "not_installed" }
  | { state: "installed"; version: number | null }
  | { state: "up_to_date"; version: number };

/** An offered theme, held by the back end under `offer_id` until it is put on
 * or replaced. Its logo and background are the display copy: every image is an
 * inline data: URL of the image scaled to fit 320 by 320. */
export interface ThemeOffer {
  offer_id: number;
  name: string;
  author: string | null;
  description: string | null;
  colors: SharedColors;
  logo: LogoCustomization | null;
  background: BackgroundCustomization | null;
  /** Bytes announced by the theme library; null for a theme file. */
  size: number | null;
  source: { kind: "file" } | { kind: "library"; library_id: string };
}

/** Which theme a theme command acts on: the Default look (id ""), a saved
 * theme by its id, or a starter theme by its own id ("retro-beige"). */
export type ThemeRefKind = "default" | "saved" | "starter";

/** A starter theme as the Themes tab lists it; its images are addresses
 * among the starter-theme resources ("/starter-themes/<id>/<file>"). */
export interface StarterTheme {
  id: string;
  name: string;
  colors: SharedColors;
  logo: LogoCustomization | null;
  background: BackgroundCustomization | null;
}

/** The two parts of the look that have an editor of their own. */
export type LookPart = "logo" | "background";

/** One output device of the sound engine. `id` is opaque and compared exactly. */
export interface AudioDeviceInfo {
  id: string;
  name: string;
  is_default: boolean;
}

/** One ambient sound of the mood player (its file stays with the back end). */
export interface MoodSound {
  id: string;
  name: string;
  description: string;
  /** "cloud-rain", "tree-pine", "waves", "zap", "flame", "wind", "moon", "coffee", "music"… */
  icon: string;
  is_custom: boolean;
}

/** The mood player's state as the Mood page shows it. */
export interface AmbianceState {
  sounds: MoodSound[];
  /** Sound id to that sound's own volume, 0.0 to 1.0; a sound is on exactly when listed. */
  active: Record<string, number>;
  global_volume: number;
  is_muted: boolean;
  is_playing: boolean;
  muted_by_sound: boolean;
}

/** The newest lines of the log ring and how many it keeps. */
export interface LogLines {
  /** Oldest first, each stamped by the ring. */
  lines: string[];
  kept: number;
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
  /** The product's website and its online sound-pack editor (scheme and
   * host); null where this build has no address. */
  "app.webAddresses": { params: Empty; result: { website: string | null; pack_editor: string | null } };
  /** Reveals the file of a notice with a "show_file" action in the file
   * manager; a failure is only logged. */
  "notices.showFile": { params: { id: number }; result: null };
  /** The pack cache as it is now. */
  "packs.list": { params: Empty; result: PackList };
  /** Rescans the pack folders into the pack cache and raises the refresh
   * counter (also pushed); replies with the new counter. */
  "packs.refresh": { params: Empty; result: { counter: number } };
  /** Asks the engine to load the keyboard and mouse packs of the settings again. */
  "packs.reloadCurrent": { params: Empty; result: null };
  /** Puts a pack in use: adds it to soundpacks_seen, sets keyboard_soundpack
   * or mouse_soundpack, then asks the engine to load it with error recording. */
  "packs.select": { params: { kind: PackKind; id: string }; result: ConfigSnapshot };
  /** Stars or unstars a pack for the Home list (the default pins of its kind
   * are copied in first when the user has none of that kind). */
  "packs.togglePin": { params: { id: string }; result: ConfigSnapshot };
  /** Shows the pack's folder in the file manager; the error is the failure text. */
  "packs.openFolder": { params: { id: string }; result: null };
  /** Shows the built-in or the custom pack folder of a kind (the custom one is
   * created first); nothing is reported. */
  "packs.openKindFolder": { params: { place: "built_in" | "custom"; kind: PackKind }; result: null };
  /** Removes a custom pack's folder; built-in packs are refused. */
  "packs.delete": { params: { id: string }; result: null };
  /** Shows the native open-file dialog for a purpose; null when cancelled. */
  "files.choose": { params: { purpose: FilePurpose }; result: ChosenFile | null };
  /** The import's validation step for a chosen ZIP: basic file check, pack
   * check and the pack's identifier. */
  "packs.checkZip": { params: { token: string }; result: { pack_id: string } };
  /** The import's conflict step: whether the pack is a new install or an update. */
  "packs.zipInstallPlan": { params: { token: string; kind_hint: PackKindHint }; result: { mode: "install" | "update" } };
  /** The import's install step; replies with the installed pack's name. */
  "packs.installZip": { params: { token: string; kind_hint: PackKindHint; mode: "install" | "update" }; result: { name: string } };
  /** Looks a pack up in the online library and checks the record. */
  "library.lookupPack": { params: { pack_id: string }; result: { pack: LibraryPack; install_state: PackInstallState } };
  /** Downloads, verifies and installs the pack of the latest lookup of this
   * id, then reloads the packs in use and refreshes the pack cache. */
  "library.installPack": { params: { pack_id: string }; result: { name: string } };
  /** Reads a theme file the program was opened with. */
  "themes.openFile": { params: { token: string }; result: ThemeOffer };
  /** Looks a theme up in the online library and checks the record. */
  "themes.lookupLibrary": { params: { theme_id: string }; result: null };
  /** Downloads and reads the theme of the latest lookup of this id. */
  "themes.downloadLibrary": { params: { theme_id: string }; result: ThemeOffer };
  /** Puts the chosen parts of an offer on (saved theme, colours, images,
   * settings, undo record); replies with the settings after the change. */
  "themes.putOn": { params: { offer_id: number; colors: boolean; logo: boolean; background: boolean }; result: ConfigSnapshot };
  /** Puts back the look from before the last undoable change when the look
   * on screen is still the one it made; otherwise queues the notice "Nothing
   * to undo. The look changed since.". */
  "themes.undoLook": { params: Empty; result: ConfigSnapshot };
  /** Stores a chosen image among the custom images; replies with its
   * "/custom-images/…" address. The error is the store's message. */
  "images.store": { params: { token: string }; result: { url: string } };
  /** Sends a volume to the engine at once, without saving it (a slider
   * move); refuses values that are not finite or outside 0 to 2. */
  "sound.previewVolume": { params: { kind: PackKind; volume: number }; result: null };
  /** Stores `volume` or `mouse_volume` (saved when it changed) and sends it
   * to the engine; the slider's settled value. Same refusals. */
  "sound.saveVolume": { params: { kind: PackKind; volume: number }; result: ConfigSnapshot };
  /** The master switch: stores `enable_sound`, tells the engine and has the
   * tray redraw its "Mute sounds" mark. */
  "sound.setEnabled": { params: { value: boolean }; result: ConfigSnapshot };
  /** A volume row's mute button: stores `enable_keyboard_sound` or
   * `enable_mouse_sound` and tells the engine. */
  "sound.setKindEnabled": { params: { kind: PackKind; value: boolean }; result: ConfigSnapshot };
  /** The cached output devices; the error is the device cache's failure. */
  "devices.outputs": { params: Empty; result: AudioDeviceInfo[] };
  /** Re-enumerates the output and input devices into the cache (the new
   * output list is also pushed); the error is the first enumeration failure. */
  "devices.refresh": { params: Empty; result: null };
  /** Whether an output device is found and offers an output configuration. */
  "devices.test": { params: { id: string }; result: boolean };
  /** Stores `selected_audio_device` (null = the system default), then
   * switches the engine and the mood player to it. */
  "devices.select": { params: { id: string | null }; result: ConfigSnapshot };
  /** Asks the release host for the latest release, records the check in the
   * settings and publishes the offer (none when not newer, and none on
   * failure); the error is "Failed to check for updates: {}". */
  "updates.check": { params: Empty; result: UpdateInfo };
  /** The offer recorded by an earlier check when it is newer than the
   * running version, with its release page. */
  "updates.savedOffer": { params: Empty; result: UpdateInfo | null };
  /** Downloads, verifies and starts the installer of the offer of this
   * version that the back end holds (current or recorded), closing the
   * window once it started; progress comes as `update` pushes. */
  "updates.install": { params: { latest_version: string }; result: null };
  /** Resets a failed download state that belongs to another version than
   * the one given (an older offer's failure). */
  "updates.clearStaleFailure": { params: { latest_version: string }; result: null };
  /** Reset to Defaults: default look, sound on, keyboard volume 1.0, boost
   * off, auto-start off with its registration removed, tray redrawn. */
  "settings.resetDefaults": { params: Empty; result: ConfigSnapshot };
  /** The code-hosting site (scheme and host) of the release, repository and
   * contributors links. */
  "app.codeSite": { params: Empty; result: { base: string } };
  /** The newest `count` lines of the log ring (1 to 2000) and the ring's size. */
  "log.lines": { params: { count: number }; result: LogLines };
  /** Writes the whole ring to a new export file in the private folder (0600)
   * and shows it in the file manager; replies with its path for display. */
  "log.export": { params: Empty; result: { path: string } };
  /** Whether verbose logging is on in this run. */
  "log.verbose": { params: Empty; result: boolean };
  /** Turns verbose logging and the per-keystroke trace on or off. */
  "log.setVerbose": { params: { value: boolean }; result: null };
  /** Creates the mood state from the settings if needed and returns it. */
  "mood.state": { params: Empty; result: AmbianceState };
  "mood.togglePlaying": { params: Empty; result: AmbianceState };
  /** Flips the mood mute, saves it and has the tray redraw "Mute Mood". */
  "mood.toggleMute": { params: Empty; result: AmbianceState };
  /** The master volume in percent (clamped to 0..100); not saved. */
  "mood.setGlobalVolume": { params: { percent: number }; result: AmbianceState };
  /** Switches one sound on (at 0.5) or off; saved at once. */
  "mood.toggleSound": { params: { id: string }; result: AmbianceState };
  /** One active sound's own volume, 0.0 to 1.0; not saved. */
  "mood.setSoundVolume": { params: { id: string; volume: number }; result: AmbianceState };
  /** Removes one of the user's sounds (and its imported file); saved. */
  "mood.removeSound": { params: { id: string }; result: AmbianceState };
  /** Saves the mood volumes, mute and sounds into the settings. */
  "mood.save": { params: Empty; result: null };
  /** Imports a chosen audio file as the user's sound and switches it on;
   * `added` is false when that sound was already in the list. The error is
   * the import's sentence. */
  "mood.importSound": { params: { token: string }; result: { added: boolean; state: AmbianceState } };
  /** Puts colours on: a built-in theme by its name, or a colours-list entry
   * by its id. Recorded as a look edit. */
  "look.setColors": { params: { kind: "built_in" | "custom"; id: string }; result: ConfigSnapshot };
  /** Sets one text of the logo or background record (a colour, or an image
   * reference; null only for an image). The first edit while the part is
   * off turns it on, starting from the values its editor shows. */
  "look.setText": { params: { part: LookPart; field: string; value: string | null }; result: ConfigSnapshot };
  /** Sets one on/off field of the logo or background record, as look.setText. */
  "look.setFlag": { params: { part: LookPart; field: string; value: boolean }; result: ConfigSnapshot };
  /** The part's own switch; the record stays as it is. */
  "look.setEnabled": { params: { part: LookPart; value: boolean }; result: ConfigSnapshot };
  /** "Start over": the part's default record, and its switch off. */
  "look.reset": { params: { part: LookPart }; result: ConfigSnapshot };
  /** Saves the colours editor's set (a new one when id is null, which is
   * then put on); replies with its id and the declarations kept. The error
   * is shown inside the editor. */
  "colors.save": { params: { id: string | null; name: string; css: string }; result: { id: string; css: string; config: ConfigSnapshot } };
  /** Removes a colour set; settings that used it go back to System colours. */
  "colors.delete": { params: { id: string }; result: ConfigSnapshot };
  /** The starter themes, in their order. */
  "themes.starters": { params: Empty; result: StarterTheme[] };
  /** Puts a theme on; `changed` is false when it was on already (or the
   * operation failed and said so itself). */
  "themes.select": { params: { kind: ThemeRefKind; id: string }; result: { changed: boolean; config: ConfigSnapshot } };
  /** Saves a copy of a theme among the user's themes. */
  "themes.duplicate": { params: { kind: ThemeRefKind; id: string }; result: null };
  /** Deletes a saved theme (the Default look goes on when it was on). */
  "themes.delete": { params: { id: string }; result: ConfigSnapshot };
  /** Renames a saved theme; the error is shown inside the rename dialog. */
  "themes.rename": { params: { id: string; name: string }; result: null };
  /** Saves a theme as a theme file where the user picks (native save
   * dialog); the outcome comes as a notice. Replies when the flow ended. */
  "themes.share": { params: { kind: ThemeRefKind; id: string }; result: null };
  /** Shares the theme on screen, or the look on screen when it matches no theme. */
  "themes.shareCurrent": { params: Empty; result: null };
  /** Lets the user pick a theme file (native open dialog); a picked file
   * reaches the theme import dialog as a themeFile push. */
  "themes.pickFile": { params: Empty; result: null };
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
  "app.webAddresses",
  "notices.showFile",
  "packs.list",
  "packs.refresh",
  "packs.reloadCurrent",
  "packs.select",
  "packs.togglePin",
  "packs.openFolder",
  "packs.openKindFolder",
  "packs.delete",
  "files.choose",
  "packs.checkZip",
  "packs.zipInstallPlan",
  "packs.installZip",
  "library.lookupPack",
  "library.installPack",
  "themes.openFile",
  "themes.lookupLibrary",
  "themes.downloadLibrary",
  "themes.putOn",
  "themes.undoLook",
  "images.store",
  "sound.previewVolume",
  "sound.saveVolume",
  "sound.setEnabled",
  "sound.setKindEnabled",
  "devices.outputs",
  "devices.refresh",
  "devices.test",
  "devices.select",
  "updates.check",
  "updates.savedOffer",
  "updates.install",
  "updates.clearStaleFailure",
  "settings.resetDefaults",
  "app.codeSite",
  "log.lines",
  "log.export",
  "log.verbose",
  "log.setVerbose",
  "mood.state",
  "mood.togglePlaying",
  "mood.toggleMute",
  "mood.setGlobalVolume",
  "mood.toggleSound",
  "mood.setSoundVolume",
  "mood.removeSound",
  "mood.save",
  "mood.importSound",
  "look.setColors",
  "look.setText",
  "look.setFlag",
  "look.setEnabled",
  "look.reset",
  "colors.save",
  "colors.delete",
  "themes.starters",
  "themes.select",
  "themes.duplicate",
  "themes.delete",
  "themes.rename",
  "themes.share",
  "themes.shareCurrent",
  "themes.pickFile",
] as const satisfies readonly MethodName[];

// ---------------------------------------------------------------- pushes

/** Every push event and its data. Within one change the back end pushes in
 * this order: config, savedThemes, themesConfig, notices, noticesWithdrawn,
 * keyState; refresh, update and logGeneration when they move; themeDrag as a
 * drag goes. */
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
  /** Notices that no longer hold (what they reported was put right, as
   * settings that could not be saved and now are): their toasts go. */
  noticesWithdrawn: { ids: number[] };
  /** The key state after the last key event of one pump pass; only sent
   * when it changed. */
  keyState: KeyboardState;
  /** The refresh counter moved (pack cache refreshed, update offer stored). */
  refresh: { counter: number };
  /** The update offer or the download state changed. */
  update: UpdateState;
  /** The log ring got new lines. */
  logGeneration: { generation: number };
  /** A pack-install link arrived (a checked "kx-" identifier). Link pushes
   * start after ui.mounted; links that came earlier wait for it. */
  packLink: { pack_id: string };
  /** A theme file arrived (the program was opened with it). */
  themeFile: { token: string };
  /** A theme link arrived (a checked "th-" identifier). */
  themeLink: { theme_id: string };
  /** The output devices changed (a device appeared or vanished, or a refresh). */
  outputDevices: AudioDeviceInfo[];
  /** The mood state changed outside the Mood page (the tray's "Mute Mood",
   * the key sounds muting or unmuting the mood). */
  mood: AmbianceState;
  /** Files dragged onto the window from another program (the window's own,
   * not the pump's: sent as it happens). "over" when the drag came over the
   * window carrying a theme file; "leave" when a drag left it (also right
   * before its drop); "drop" when it was dropped. The files stay with the
   * back end, which hands a dropped theme file to the theme import dialog. */
  themeDrag: { phase: ThemeDragPhase };
}

export type ThemeDragPhase = "over" | "leave" | "drop";

export type PushEventName = keyof PushEvents;

export const PUSH_EVENTS = [
  "config",
  "savedThemes",
  "themesConfig",
  "notices",
  "noticesWithdrawn",
  "keyState",
  "refresh",
  "update",
  "logGeneration",
  "packLink",
  "themeFile",
  "themeLink",
  "outputDevices",
  "mood",
  "themeDrag",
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
