import ImageIcon from "lucide-solid/icons/image";
import Stamp from "lucide-solid/icons/stamp";
import { Show } from "solid-js";
import type { ThemeOffer } from "../../bridge/protocol";
import { colors_label } from "../../utils/theme_parts";
import { card_preview_from_look, type CardPreview } from "../customize/card_preview";
import { ColorDots } from "../customize/ColorDots";
import { size_text } from "./LibraryInstallModal";
import { ThemeCardPicture } from "./ThemeCardPicture";

/** The offered theme's own look, images inline. */
export function offer_look(offer: ThemeOffer) {
  return { colors: offer.colors, logo: offer.logo, background: offer.background };
}

/** The name block of both import cards. */
export function ThemeNameBlock(props: { name: string; author: string | null }) {
  return (
    <div>
      <div class="truncate text-sm font-medium text-base-content" title={props.name}>
        {props.name}
      </div>
      <Show when={props.author != null}>
        <div class="truncate text-xs text-base-content/60">{`by ${props.author}`}</div>
      </Show>
    </div>
  );
}

/** The summary of an offered theme; its picture previews the ticked parts. */
export function OfferCard(props: { picture: CardPreview; offer: ThemeOffer }) {
  return (
    <div class="card border border-base-300 bg-base-200 p-4">
      <div class="flex gap-4">
        <ThemeCardPicture picture={props.picture} />
        <div class="flex min-w-0 flex-1 flex-col gap-2">
          <ThemeNameBlock name={props.offer.name} author={props.offer.author} />
          <Show when={props.offer.description != null}>
            <div
              class="text-sm text-base-content/70"
              title={props.offer.description ?? ""}
              style="display: -webkit-box; -webkit-box-orient: vertical; -webkit-line-clamp: 6; overflow: hidden; overflow-wrap: anywhere;"
            >
              {props.offer.description}
            </div>
          </Show>
          <div
            class="flex flex-wrap items-center text-xs text-base-content/60"
            style="column-gap: 0.75rem; row-gap: 0.25rem;"
          >
            <span class="badge badge-sm gap-2">
              <ColorDots preview={card_preview_from_look(offer_look(props.offer))} />
              {colors_label(props.offer.colors)}
            </span>
            <Show when={props.offer.logo}>
              <span class="flex items-center gap-1">
                <Stamp class="w-3 h-3" />
                Logo
              </span>
            </Show>
            <Show when={props.offer.background}>
              <span class="flex items-center gap-1">
                <ImageIcon class="w-3 h-3" />
                Background
              </span>
            </Show>
            <Show when={props.offer.size != null}>
              <span>{size_text(props.offer.size ?? 0)}</span>
            </Show>
          </div>
        </div>
      </div>
    </div>
  );
}
