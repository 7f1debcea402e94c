// The mock's look, colours-list and saved-theme commands: what the Customize
// page calls, over the records of the mock's snapshot.
import { check_css_color } from "../utils/css";
import { is_theme_on, logo_preset_primary, type ThemeRef } from "../utils/theme_looks";
import { BridgeError, type PushListeners } from "./client";
import { default_background_customization, default_logo_customization } from "./defaults";
import {
  BUILT_IN_THEMES,
  type AppConfig,
  type BackgroundCustomization,
  type BuiltInTheme,
  type ChosenFile,
  type ConfigSnapshot,
  type LogoCustomization,
  type LookPart,
  type MethodName,
  type ParamsOf,
  type ResultOf,
  type SavedTheme,
  type SharedColors,
  type StarterTheme,
  type Theme,
  type ThemeRefKind,
  type UiSnapshot,
} from "./protocol";

/** The back end's own rule for an image of the look: blank (none), a link
 * with something after "https://", or a custom image's address. */
function back_end_takes_image(value: string | null): boolean {
  const reference = (value ?? "").trim();
  if (reference === "") return true;
  if (reference.startsWith("https://")) return reference.length > "https://".length;
  return /^\/custom-images\/[^/\\]+$/.test(reference);
}

/** What the customizer's commands did, for tests to look at. */
export interface CustomizeMock {
  starters: StarterTheme[];
  /** Every theme shared, as "kind:id" ("current" for the row's share). */
  shared: string[];
}

const LOGO_TEXTS = ["border_color", "text_color", "shadow_color", "background_color", "muted_background"];
const LOGO_IMAGES = ["background_image", "muted_background_image"];
const LOGO_FLAGS = ["use_background_image", "use_muted_background_image", "dimmed_when_muted"];
/** The refusal of a delete or a rename whose id names no saved theme. */
const UNKNOWN_SAVED_THEME = "This theme is not among your saved themes.";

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
    logo: { ...default_logo_customization(), border_color: "var(--color-primary)", text_color: "var(--color-primary)", shadow_color: "var(--color-primary)" },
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

/** The mock's stand-in for the back end's tidying: every "--name: value"
 * whose value is safe CSS, and color-scheme light or dark, one per line. */
export function mock_tidy_css(css: string): string {
  const lines: string[] = [];
  for (const piece of css.replace(/\/\*[\s\S]*?(\*\/|$)/g, " ").split(";")) {
    const colon = piece.indexOf(":");
    if (colon < 0) continue;
    const name = piece.slice(0, colon).trim();
    const value = check_css_color(piece.slice(colon + 1));
    if (value === null) continue;
    if (/^--[a-z0-9-]+$/.test(name) || (name === "color-scheme" && (value === "light" || value === "dark"))) lines.push(`${name}: ${value};`);
  }
  return lines.join("\n");
}

type Handlers = { [M in MethodName]?: (params: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>> };

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

export function create_customize_mock(
  state: UiSnapshot,
  change_config: (change: (config: AppConfig) => void) => ConfigSnapshot,
  listeners: PushListeners,
  file_choices: (ChosenFile | null)[],
): { customize: CustomizeMock; handlers: Handlers } {
  const customize: CustomizeMock = { starters: sample_starters(), shared: [] };
  let next_colors = 1;
  let next_theme = 1;
  const now = () => new Date().toISOString();
  const colors_changed = () => {
    state.themes_config.revision += 1;
    listeners.emit("themesConfig", structuredClone(state.themes_config));
  };
  const themes_changed = () => {
    state.saved_themes.revision += 1;
    listeners.emit("savedThemes", structuredClone(state.saved_themes));
  };
  const list = () => state.themes_config.themes_config;
  const store = () => state.saved_themes.saved_themes;
  const refuse_unusable = () => {
    if (store().state === "could_not_open")
      throw new BridgeError("Could not open your saved themes, so theme changes will not be saved for now. Restart Clackwave to try again.");
    if (store().state === "newer") throw new BridgeError("Your saved themes come from a newer Clackwave. Update Clackwave to change them.");
  };
  const unknown_field = (field: string): never => {
    throw new BridgeError(`There is no look setting "${field}".`);
  };

  const edit_logo = (config: AppConfig, change: (logo: LogoCustomization) => void) => {
    if (!config.enable_logo_customization) {
      if (same(config.logo_customization, default_logo_customization())) config.logo_customization = logo_preset_primary();
      config.enable_logo_customization = true;
    }
    change(config.logo_customization);
  };
  const edit_background = (config: AppConfig, change: (background: BackgroundCustomization) => void) => {
    config.enable_background_customization = true;
    change(config.background_customization);
  };

  const add_colors = (name: string, css: string): string => {
    const id = `00000000-0000-4000-8000-${String(next_colors++).padStart(12, "0")}`;
    list().custom_themes[id] = { id, name, description: "", css, created_at: now(), updated_at: now(), is_built_in: false };
    list().last_updated = now();
    return id;
  };
  const theme_of_colors = (colors: SharedColors, name: string): Theme => {
    if ("built_in" in colors) return { BuiltIn: colors.built_in };
    const found = Object.values(list().custom_themes).find((entry) => entry.css === colors.custom.css);
    if (found) return { Custom: found.id };
    const id = add_colors(name, colors.custom.css);
    colors_changed();
    return { Custom: id };
  };

  const find_ref = (kind: ThemeRefKind, id: string): { ref: ThemeRef; name: string; look: { colors: SharedColors; logo: LogoCustomization | null; background: BackgroundCustomization | null } } => {
    if (kind === "default") return { ref: { kind: "default" }, name: "Default", look: { colors: { built_in: "System" }, logo: null, background: null } };
    if (kind === "starter") {
      const starter = customize.starters.find((s) => s.id === id);
      if (starter) return { ref: { kind: "starter", id }, name: starter.name, look: starter };
    } else {
      const theme = store().themes.find((t) => t.id === id);
      if (theme) return { ref: { kind: "saved", theme }, name: theme.name, look: theme };
    }
    throw new BridgeError("This theme is gone. Pick another one.");
  };

  // The save dialog always answers; the file is "written" and the notice sent.
  const shared = (what: string) => {
    customize.shared.push(what);
    listeners.emit("notices", [{ id: 1000 + customize.shared.length, message: "Saved. Your friend can double-click the file to use it.", kind: "success", action: "show_file" }]);
    return null;
  };

  const handlers: Handlers = {
    "look.setColors": ({ kind, id }) => {
      if (kind === "built_in" && !(BUILT_IN_THEMES as readonly string[]).includes(id)) throw new BridgeError(`There is no built-in theme "${id}".`);
      return change_config((config) => {
        config.theme = kind === "built_in" ? { BuiltIn: id as BuiltInTheme } : { Custom: id };
      });
    },
    "look.setText": ({ part, field, value }) => {
      if (field.endsWith("image") && !back_end_takes_image(value)) throw new BridgeError("This value cannot be used.");
      if (part === "logo") {
        const image = LOGO_IMAGES.includes(field);
        if (!image && !LOGO_TEXTS.includes(field)) unknown_field(field);
        if (!image && value === null) throw new BridgeError("This value cannot be used.");
        return change_config((config) => edit_logo(config, (logo) => Object.assign(logo, { [field]: value })));
      }
      if (field !== "background_color" && field !== "background_image") unknown_field(field);
      if (field === "background_color" && value === null) throw new BridgeError("This value cannot be used.");
      return change_config((config) => edit_background(config, (background) => Object.assign(background, { [field]: value })));
    },
    "look.setFlag": ({ part, field, value }) => {
      if (part === "logo") {
        if (!LOGO_FLAGS.includes(field)) unknown_field(field);
        return change_config((config) => edit_logo(config, (logo) => Object.assign(logo, { [field]: value })));
      }
      if (field !== "use_image") unknown_field(field);
      return change_config((config) => edit_background(config, (background) => (background.use_image = value)));
    },
    "look.setEnabled": ({ part, value }) =>
      change_config((config) => {
        if (part === "logo") config.enable_logo_customization = value;
        else config.enable_background_customization = value;
      }),
    "look.reset": ({ part }: { part: LookPart }) =>
      change_config((config) => {
        if (part === "logo") {
          config.logo_customization = default_logo_customization();
          config.enable_logo_customization = false;
        } else {
          config.background_customization = default_background_customization();
          config.enable_background_customization = false;
        }
      }),
    "colors.save": ({ id, name, css }) => {
      const trimmed = name.trim();
      if (trimmed === "") throw new BridgeError("Give it a name first.");
      const tidy = mock_tidy_css(css);
      if (tidy === "") throw new BridgeError("There are no colors here. Each line should look like --color-primary: #3b82f6;");
      const taken = Object.values(list().custom_themes).some((entry) => entry.id !== id && entry.name.toLowerCase() === trimmed.toLowerCase());
      if (taken) throw new BridgeError("You already have one with this name. Pick another name.");
      if (id === null) {
        const added = add_colors(trimmed, tidy);
        colors_changed();
        return { id: added, css: tidy, config: change_config((config) => (config.theme = { Custom: added })) };
      }
      const entry = list().custom_themes[id];
      if (!entry) throw new BridgeError("Theme not found");
      Object.assign(entry, { name: trimmed, description: "", css: tidy, updated_at: now() });
      list().last_updated = now();
      colors_changed();
      return { id, css: tidy, config: structuredClone(state.config) };
    },
    "colors.delete": ({ id }) => {
      if (list().custom_themes[id]) {
        delete list().custom_themes[id];
        list().last_updated = now();
        colors_changed();
      }
      return change_config((config) => {
        if ("Custom" in config.theme && config.theme.Custom === id) config.theme = { BuiltIn: "System" };
      });
    },
    "themes.starters": () => structuredClone(customize.starters),
    "themes.select": ({ kind, id }) => {
      const found = find_ref(kind, id);
      if (is_theme_on(found.ref, state.config.config)) return { changed: false, config: structuredClone(state.config) };
      const theme = theme_of_colors(found.look.colors, found.name);
      const config = change_config((c) => {
        c.theme = theme;
        c.enable_logo_customization = found.look.logo !== null;
        if (found.look.logo) c.logo_customization = structuredClone(found.look.logo);
        c.enable_background_customization = found.look.background !== null;
        if (found.look.background) c.background_customization = structuredClone(found.look.background);
        c.active_theme_id = kind === "default" ? null : kind === "starter" ? `starter:${id}` : id;
      });
      return { changed: true, config };
    },
    "themes.duplicate": ({ kind, id }) => {
      const found = find_ref(kind, id);
      refuse_unusable();
      const copy: SavedTheme = {
        id: `saved-${next_theme++}`,
        name: `${found.name} (copy)`.slice(0, 64),
        kind: "mine",
        library_id: null,
        library_checksum: null,
        fingerprint: null,
        colors: structuredClone(found.look.colors),
        logo: structuredClone(found.look.logo),
        background: structuredClone(found.look.background),
        created_at: now(),
        updated_at: now(),
      };
      store().themes.push(copy);
      themes_changed();
      return null;
    },
    "themes.delete": ({ id }) => {
      refuse_unusable();
      if (!store().themes.some((t) => t.id === id)) throw new BridgeError(UNKNOWN_SAVED_THEME);
      const config = change_config((c) => {
        if (c.active_theme_id !== id) return;
        c.theme = { BuiltIn: "System" };
        c.enable_logo_customization = false;
        c.enable_background_customization = false;
        c.active_theme_id = null;
      });
      store().themes = store().themes.filter((theme) => theme.id !== id);
      themes_changed();
      return config;
    },
    "themes.rename": ({ id, name }) => {
      refuse_unusable();
      if (name.trim() === "") throw new BridgeError("Give it a name first.");
      const theme = store().themes.find((t) => t.id === id);
      if (!theme) throw new BridgeError(UNKNOWN_SAVED_THEME);
      theme.name = name;
      theme.updated_at = now();
      themes_changed();
      return null;
    },
    "themes.share": ({ kind, id }) => {
      find_ref(kind, id);
      return shared(`${kind}:${id}`);
    },
    "themes.shareCurrent": () => shared("current"),
    "themes.pickFile": () => {
      const chosen = file_choices.shift() ?? null;
      if (chosen) listeners.emit("themeFile", { token: chosen.token });
      return null;
    },
  };
  return { customize, handlers };
}

/** A saved theme for fixtures: a look with the given colours, updated at `updated_at`. */
export function saved_theme(id: string, name: string, kind: SavedTheme["kind"], colors: SharedColors, updated_at = "2026-01-01T10:00:00Z"): SavedTheme {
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
