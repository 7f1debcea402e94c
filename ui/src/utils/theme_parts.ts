// Looks in memory: what is on screen, a mix of two looks, and what an
// offered theme would change.
import type {
  AppConfig,
  BackgroundCustomization,
  LogoCustomization,
  SharedColors,
  ThemesConfig,
} from "../bridge/protocol";

export interface ThemeLook {
  colors: SharedColors;
  logo: LogoCustomization | null;
  background: BackgroundCustomization | null;
}

export interface PartChoices {
  colors: boolean;
  logo: boolean;
  background: boolean;
}

export type ThemePart = "Colors" | "Logo" | "Background";

export interface PartRow {
  title: string;
  note: string | null;
  available: boolean;
  part: ThemePart;
}

/** The look now on screen; custom colours that the colours list no longer
 * holds show as the default theme. */
export function look_on_screen(config: AppConfig, themes: ThemesConfig): ThemeLook {
  let colors: SharedColors = { built_in: "System" };
  if ("BuiltIn" in config.theme) colors = { built_in: config.theme.BuiltIn };
  else {
    const entry = themes.custom_themes[config.theme.Custom];
    if (entry) colors = { custom: { css: entry.css } };
  }
  return {
    colors,
    // Flat records: a spread copies them, also out of a store proxy, which
    // structuredClone refuses in the web view.
    logo: config.enable_logo_customization ? { ...config.logo_customization } : null,
    background: config.enable_background_customization ? { ...config.background_customization } : null,
  };
}

export function merge_look_parts(current: ThemeLook, offered: ThemeLook, choices: PartChoices): ThemeLook {
  return {
    colors: choices.colors ? offered.colors : current.colors,
    logo: choices.logo ? offered.logo : current.logo,
    background: choices.background ? offered.background : current.background,
  };
}

/** A built-in theme's name, or "Custom colors". */
export function colors_label(colors: SharedColors): string {
  return "built_in" in colors ? colors.built_in : "Custom colors";
}

export function logo_title(logo: LogoCustomization): string {
  return logo.use_background_image || logo.use_muted_background_image ? "Logo with images" : "Logo style";
}

export function background_title(background: BackgroundCustomization): string {
  return background.use_image ? "Background image" : "Background color";
}

const NOT_IN_THEME = "Not in this theme. Yours stays as it is.";

/** The three part rows of an offer: colours, logo, background. */
export function describe_theme_parts(offered: ThemeLook, config: AppConfig): PartRow[] {
  return [
    { title: `Colors: ${colors_label(offered.colors)}`, note: null, available: true, part: "Colors" },
    offered.logo
      ? {
          title: logo_title(offered.logo),
          note: config.enable_logo_customization ? "Replaces your logo" : null,
          available: true,
          part: "Logo",
        }
      : { title: "Logo", note: NOT_IN_THEME, available: false, part: "Logo" },
    offered.background
      ? {
          title: background_title(offered.background),
          note: config.enable_background_customization ? "Replaces your background" : null,
          available: true,
          part: "Background",
        }
      : { title: "Background", note: NOT_IN_THEME, available: false, part: "Background" },
  ];
}

/** The parts an offer would really change with these choices. */
export function usable_parts(offered: ThemeLook, choices: PartChoices): PartChoices {
  return {
    colors: choices.colors,
    logo: choices.logo && offered.logo !== null,
    background: choices.background && offered.background !== null,
  };
}
