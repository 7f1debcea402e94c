// The themes the user can put on, as the Themes tab lists them: sections of
// card models, built afresh from the settings, the saved themes and the
// starter themes.
import type { AppConfig, SavedTheme, SavedThemes, StarterTheme, ThemeRefKind } from "../../bridge/protocol";
import { is_theme_on, type ListedName, type ThemeRef } from "../../utils/theme_looks";
import type { CardPreview } from "./card_preview";

/** The entries a card's menu can offer. */
export enum CardMenuItem {
  Share = 0,
  Rename = 1,
  Duplicate = 2,
  Delete = 3,
}

export const MINE_MENU: readonly CardMenuItem[] = [
  CardMenuItem.Share,
  CardMenuItem.Rename,
  CardMenuItem.Duplicate,
  CardMenuItem.Delete,
];
export const INSTALLED_MENU: readonly CardMenuItem[] = [
  CardMenuItem.Share,
  CardMenuItem.Duplicate,
  CardMenuItem.Delete,
];
export const BUILT_IN_MENU: readonly CardMenuItem[] = [CardMenuItem.Share, CardMenuItem.Duplicate];

/** How a theme command names a theme. */
export interface ThemeTarget {
  kind: ThemeRefKind;
  id: string;
}

export interface CardModel {
  key: string;
  name: string;
  preview: CardPreview;
  menu: readonly CardMenuItem[];
  active: boolean;
  target: ThemeTarget;
}

export interface ThemeSection {
  title: string;
  cards: CardModel[];
}

/** Every selectable theme by its settings id and name: saved, then starter. */
export function listed_names(saved: SavedThemes, starters: readonly StarterTheme[]): ListedName[] {
  return [
    ...saved.themes.map((theme) => ({ id: theme.id, name: theme.name })),
    ...starters.map((starter) => ({ id: `starter:${starter.id}`, name: starter.name })),
  ];
}

/** Newest first; the sort is stable, so equal times keep the store's order. */
function newest_first(themes: SavedTheme[]): SavedTheme[] {
  return themes
    .map((theme, index) => ({ theme, index, time: Date.parse(theme.updated_at) }))
    .sort((a, b) => (b.time !== a.time ? b.time - a.time : a.index - b.index))
    .map(({ theme }) => theme);
}

function card(
  ref: ThemeRef,
  key: string,
  name: string,
  preview: CardPreview,
  menu: readonly CardMenuItem[],
  config: AppConfig,
  target: ThemeTarget,
): CardModel {
  return { key, name, preview, menu, active: is_theme_on(ref, config), target };
}

function saved_card(theme: SavedTheme, config: AppConfig): CardModel {
  const preview = { colors: theme.colors, logo: theme.logo, background: theme.background };
  return card(
    { kind: "saved", theme },
    theme.id,
    theme.name,
    preview,
    theme.kind === "mine" ? MINE_MENU : INSTALLED_MENU,
    config,
    { kind: "saved", id: theme.id },
  );
}

/** "Ready-made", "My themes" and "Installed", without the empty ones. */
export function theme_sections(
  config: AppConfig,
  saved: SavedThemes,
  starters: readonly StarterTheme[],
): ThemeSection[] {
  const ready: CardModel[] = [
    card(
      { kind: "default" },
      "default",
      "Default",
      { colors: { built_in: "System" }, logo: null, background: null },
      BUILT_IN_MENU,
      config,
      { kind: "default", id: "" },
    ),
    ...starters.map((starter) =>
      card(
        { kind: "starter", id: starter.id },
        `starter:${starter.id}`,
        starter.name,
        { colors: starter.colors, logo: starter.logo, background: starter.background },
        BUILT_IN_MENU,
        config,
        { kind: "starter", id: starter.id },
      ),
    ),
  ];
  const mine = newest_first(saved.themes.filter((theme) => theme.kind === "mine"));
  const installed = newest_first(saved.themes.filter((theme) => theme.kind !== "mine"));
  return [
    { title: "Ready-made", cards: ready },
    { title: "My themes", cards: mine.map((theme) => saved_card(theme, config)) },
    { title: "Installed", cards: installed.map((theme) => saved_card(theme, config)) },
  ].filter((section) => section.cards.length > 0);
}
