import Check from "lucide-solid/icons/check";
import { Show } from "solid-js";
import { icon_copy } from "../ui/icon_copy";
import type { CardPreview } from "./card_preview";
import { ColorDots } from "./ColorDots";
import { ThemePicture } from "./ThemePicture";

/** What a theme card shows: the miniature, then the name bar with the dots. */
export function CardFace(props: { name: string; preview: CardPreview; active: boolean }) {
  return (
    <>
      <ThemePicture preview={props.preview} class="" style="aspect-ratio: 4 / 3;" />
      <div class="bg-base-200 flex items-center gap-2 px-2 py-2">
        <div class="min-w-0 flex-1 truncate text-sm font-medium text-base-content">{props.name}</div>
        <ColorDots preview={props.preview} />
        <Show when={props.active}>{icon_copy(Check, "w-4 h-4 shrink-0 text-primary")}</Show>
      </div>
    </>
  );
}
