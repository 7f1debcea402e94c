import RotateCcw from "lucide-solid/icons/rotate-ccw";
import type { JSX } from "solid-js";
import { Toggler } from "../ui/Toggler";

/** The frame of a look part's editor: preview, its switch, the rows, and "Start over". */
export function PartPanel(props: {
  title: string;
  enabled: boolean;
  on_toggle: (value: boolean) => void;
  on_reset: () => void;
  preview: JSX.Element;
  children: JSX.Element;
}) {
  return (
    <div class="space-y-4">
      <div class="space-y-2">
        <div class="text-sm text-base-content">Preview</div>
        {props.preview}
      </div>
      <Toggler
        label={props.title}
        description="Changing anything below turns this on."
        checked={props.enabled}
        on_change={(value) => props.on_toggle(value)}
      />
      {props.children}
      <div class="flex items-center gap-2">
        <button class="btn btn-ghost btn-sm" onClick={() => props.on_reset()}>
          <RotateCcw class="w-4 h-4 mr-1" />
          Start over
        </button>
        <div class="text-sm text-base-content/50">Changes save on their own.</div>
      </div>
    </div>
  );
}
