import { data_theme_name } from "../../libs/theme";
import { safe_declarations } from "../../utils/css";
import type { CardPreview } from "./card_preview";

/** The data-theme value and the custom declarations of a preview's colours;
 * custom declarations are checked before they become style text. */
export function preview_colors(preview: CardPreview): { data_theme: string | undefined; css: string } {
  if ("built_in" in preview.colors) return { data_theme: data_theme_name(preview.colors.built_in), css: "" };
  return { data_theme: undefined, css: safe_declarations(preview.colors.custom.css) };
}
