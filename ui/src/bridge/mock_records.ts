// The records the mock bridge holds, the ones it starts with, and builders
// of records for tests and the mock build's demos.
import { builtin_mood_sounds, default_logo_customization, default_snapshot, pack_entry } from "./defaults";
import type {
  AmbianceState,
  AppInfo,
  AudioDeviceInfo,
  LibraryPack,
  PackList,
  ResultOf,
  SavedTheme,
  SharedColors,
  StarterTheme,
  ThemeOffer,
  UiSnapshot,
  UpdateInfo,
} from "./protocol";

/** What the back end holds, as far as the page reads it. */
export interface MockRecords {
  /** What ui.snapshot reads: the settings, saved themes, colours list, key
   * state, counters and update state. */
  snapshot: UiSnapshot;
  app_info: AppInfo;
  web_addresses: ResultOf<"app.webAddresses">;
  code_site: ResultOf<"app.codeSite">;
  /** The pack cache. */
  packs: PackList;
  starters: StarterTheme[];
  /** The output devices of the device cache. */
  devices: AudioDeviceInfo[];
  mood: AmbianceState;
  /** The log ring's lines, oldest first. */
  log_ring: string[];
  /** Whether verbose logging is on in this run. */
  verbose: boolean;
  /** The offer an earlier update check recorded. */
  saved_offer: UpdateInfo | null;
}

export function sample_records(): MockRecords {
  return {
    snapshot: default_snapshot(),
    app_info: {
      executable_path: "/opt/clackwave/clackwave",
      working_dir: "/home/user",
      data_dir: "/home/user/.local/share/Clackwave/data",
      data_dir_exists: true,
      config_file: "/home/user/.local/share/Clackwave/data/config.json",
      config_file_exists: true,
      os: "linux",
      arch: "x86_64",
    },
    // As a build without an editor address has them.
    web_addresses: { website: "https://clackwave.app", pack_editor: null },
    code_site: { base: "https://github.com" },
    packs: sample_packs(),
    starters: sample_starters(),
    devices: [
      { id: "output_name:1a2b3c4d5e6f7081", name: "Built-in Audio Analog Stereo", is_default: true },
      { id: "output_name:9f8e7d6c5b4a3921", name: "USB Headset", is_default: false },
    ],
    mood: {
      sounds: builtin_mood_sounds(),
      active: { rain: 0.5, fire: 0.8 },
      global_volume: 0.5,
      is_muted: false,
      is_playing: true,
      muted_by_sound: false,
    },
    log_ring: [
      "[23:01:02] ✅ Listening for keyboard and mouse input",
      "[23:01:02] ✅ Loaded keyboard pack: keyboard/eg-oreo",
      "[23:01:02] ✅ Loaded mouse pack: mouse/ping",
    ],
    verbose: false,
    saved_offer: null,
  };
}

/** Two packs that ship with the program (the default pins) and a custom one. */
export function sample_packs(): PackList {
  const soundpacks = [
    pack_entry("keyboard/eg-oreo", "EG Oreo", { author: "Clackwave", tags: ["linear"] }),
    pack_entry("keyboard/cherry-blue", "Cherry MX Blue", { author: "Kim", tags: ["clicky"] }),
    pack_entry("mouse/ping", "Ping", { author: "Clackwave" }),
  ];
  return {
    soundpacks,
    count: { keyboard: 2, mouse: 1 },
    last_scan: 0,
    default_pins: ["keyboard/eg-oreo", "mouse/ping"],
  };
}

function sample_starter(id: string, name: string, primary: string, base: string): StarterTheme {
  return {
    id,
    name,
    colors: {
      custom: {
        css: [
          `--color-base-100: oklch(${base});`,
          `--color-base-200: oklch(from oklch(${base}) calc(l - 0.04) c h);`,
          `--color-primary: oklch(${primary});`,
          `--color-secondary: oklch(60% 0.1 190);`,
          `--color-accent: oklch(74% 0.13 85);`,
          `--color-neutral: oklch(42% 0.04 60);`,
        ].join("\n"),
      },
    },
    logo: {
      ...default_logo_customization(),
      border_color: "var(--color-primary)",
      text_color: "var(--color-primary)",
      shadow_color: "var(--color-primary)",
    },
    background: null,
  };
}

export function sample_starters(): StarterTheme[] {
  return [
    sample_starter("retro-beige", "Retro Beige", "60% 0.15 45", "94% 0.03 85"),
    sample_starter("midnight-blue", "Midnight Blue", "65% 0.18 250", "25% 0.05 260"),
    sample_starter("rgb-night", "RGB Night", "70% 0.25 330", "20% 0.02 280"),
    sample_starter("rainy-cafe", "Rainy Cafe", "55% 0.08 60", "88% 0.02 70"),
  ];
}

/** A saved theme with the given colours, updated at `updated_at`. */
export function saved_theme(
  id: string,
  name: string,
  kind: SavedTheme["kind"],
  colors: SharedColors,
  updated_at = "2026-01-01T10:00:00Z",
): SavedTheme {
  return {
    id,
    name,
    kind,
    library_id: kind === "library" ? "th-0123456789abcdef0123456789abcdef" : null,
    library_checksum: null,
    fingerprint: null,
    colors,
    logo: null,
    background: null,
    created_at: updated_at,
    updated_at,
  };
}

/** An offered theme: of a theme file, or of the library when `library_id` is given. */
export function sample_offer(offer_id: number, library_id: string | null = null): ThemeOffer {
  return {
    offer_id,
    name: "Night Owl",
    author: "Mira",
    description: "Deep blue colours with a soft logo.",
    colors: { built_in: "Night" },
    logo: null,
    background: { background_color: "var(--color-base-200)", background_image: null, use_image: false },
    size: library_id === null ? null : 700_000,
    source: library_id === null ? { kind: "file" } : { kind: "library", library_id },
  };
}

/** A pack record of the online library. */
export function library_pack(id: string, overrides: Partial<LibraryPack> = {}): LibraryPack {
  return {
    id,
    name: "Cream Switches",
    author: "Ana",
    type: "keyboard",
    category: "keyboard",
    revision: 3,
    checksum: "0".repeat(64),
    zipSize: 2_500_000,
    ...overrides,
  };
}

/** A release the update check found, newer than the running 3.5.11 unless told otherwise. */
export function update_offer(latest_version: string, update_available = true): UpdateInfo {
  return {
    current_version: "3.5.11",
    latest_version,
    download_url: update_available
      ? `https://github.com/quillbright/clackwave/releases/download/v${latest_version}/clackwave.AppImage`
      : null,
    release_url: `https://github.com/quillbright/clackwave/releases/tag/v${latest_version}`,
    published_at: null,
    update_available,
    is_prerelease: false,
  };
}
