import type { CardPreview } from "./card_preview";
import { preview_colors } from "./preview_colors";

/** Four dots in a look's main colours. */
export function ColorDots(props: { preview: CardPreview }) {
  const colors = () => preview_colors(props.preview);
  return (
    <div
      class="flex shrink-0 items-center gap-1"
      style={"background-color: transparent; " + colors().css}
      data-theme={colors().data_theme}
      aria-hidden="true"
    >
      <span class="bg-primary size-2 rounded-full" />
      <span class="bg-secondary size-2 rounded-full" />
      <span class="bg-accent size-2 rounded-full" />
      <span class="bg-neutral size-2 rounded-full" />
    </div>
  );
}
