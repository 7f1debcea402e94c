import { Show } from "solid-js";
import { preview_key, type CardPreview } from "../customize/card_preview";
import { ThemePicture } from "../customize/ThemePicture";

/** The picture of an import card, rebuilt whenever its preview changes. */
export function ThemeCardPicture(props: { picture: CardPreview }) {
  const key = () => preview_key(props.picture);
  return (
    <Show when={key()} keyed>
      {(_key: string) => (
        <ThemePicture
          preview={props.picture}
          class="shrink-0 rounded-lg border border-base-300"
          style="width: 7rem; aspect-ratio: 47 / 82; align-self: flex-start;"
        />
      )}
    </Show>
  );
}
