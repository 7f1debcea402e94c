import Check from "lucide-solid/icons/check";
import Minus from "lucide-solid/icons/minus";
import { For, Show } from "solid-js";
import type { ThemeOffer } from "../../bridge/protocol";
import { background_title, colors_label, logo_title, type PartChoices } from "../../utils/theme_parts";
import type { CardPreview } from "../customize/card_preview";
import { ThemeNameBlock } from "./OfferCard";
import { ThemeCardPicture } from "./ThemeCardPicture";

export interface ImportDone {
  offer: ThemeOffer;
  applied: PartChoices;
}

/** The three result lines: what was put on, what was kept. */
export function result_lines(done: ImportDone): { text: string; applied: boolean }[] {
  const { offer, applied } = done;
  const kept = (what: string) => ({ text: `Kept your ${what}`, applied: false });
  return [
    applied.colors ? { text: `Colors: ${colors_label(offer.colors)}`, applied: true } : kept("colors"),
    applied.logo && offer.logo ? { text: logo_title(offer.logo), applied: true } : kept("logo"),
    applied.background && offer.background
      ? { text: background_title(offer.background), applied: true }
      : kept("background"),
  ];
}

/** The result after a theme was put on. */
export function DoneCard(props: { picture: CardPreview; done: ImportDone }) {
  return (
    <div class="card border border-base-300 bg-base-200 p-4">
      <div class="flex gap-4">
        <ThemeCardPicture picture={props.picture} />
        <div class="flex min-w-0 flex-1 flex-col gap-3">
          <ThemeNameBlock name={props.done.offer.name} author={props.done.offer.author} />
          <div class="space-y-1">
            <For each={result_lines(props.done)}>
              {(line) => (
                <div
                  class={
                    line.applied
                      ? "flex items-center gap-2 text-sm text-base-content"
                      : "flex items-center gap-2 text-sm text-base-content/50"
                  }
                >
                  <Show when={line.applied} fallback={<Minus class="w-3.5 h-3.5 shrink-0" />}>
                    <Check class="w-3.5 h-3.5 shrink-0 text-success" />
                  </Show>
                  <span class="min-w-0" style="overflow-wrap: anywhere;">
                    {line.text}
                  </span>
                </div>
              )}
            </For>
          </div>
        </div>
      </div>
    </div>
  );
}
