import Check from "lucide-solid/icons/check";
import { Show } from "solid-js";
import type { SoundpackMetadata } from "../bridge/protocol";
import { PackCover } from "./ui/PackCover";

/** One row of a pack selector's open list; the pack in use is marked and disabled. */
export function PackOption(props: {
  pack: SoundpackMetadata;
  selected: boolean;
  is_new: boolean;
  on_select: () => void;
}) {
  return (
    <button
      class={`w-full px-4 rounded-none py-2 text-left btn btn-lg justify-start gap-4 border-b border-base-300 last:border-b-0 h-auto ${props.selected ? "btn-disabled" : "btn-ghost"}`}
      disabled={props.selected}
      onClick={() => props.on_select()}
    >
      <div class="flex items-center justify-between gap-3 ">
        <div class="flex-shrink-0 w-8 h-8 rounded-lg flex items-center justify-center bg-base-100 overflow-hidden relative">
          <Show when={props.pack.icon} fallback={<PackCover name={props.pack.name} size={32} />}>
            {(icon) => <img class="w-full h-full object-cover bg-blend-multiply" src={icon()} alt="" />}
          </Show>
          <Show when={props.selected}>
            <div class="absolute inset-0 bg-base-300/70 flex items-center justify-center ">
              <Check class="text-white w-6 h-6" />
            </div>
          </Show>
        </div>
        <div class="flex-1 min-w-0">
          <div class="flex items-center gap-2">
            <div class="text-xs font-medium line-clamp-1 text-base-content">{props.pack.name}</div>
            <Show when={props.is_new}>
              <span class="badge badge-primary badge-xs shrink-0 ml-0.5">New</span>
            </Show>
          </div>
          <div class="text-xs font-normal line-clamp-1 text-base-content/50">{`by ${props.pack.author ?? "N/A"}`}</div>
        </div>
      </div>
    </button>
  );
}
