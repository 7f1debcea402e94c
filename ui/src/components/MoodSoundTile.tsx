import CloudRain from "lucide-solid/icons/cloud-rain";
import Coffee from "lucide-solid/icons/coffee";
import Flame from "lucide-solid/icons/flame";
import Moon from "lucide-solid/icons/moon";
import Music from "lucide-solid/icons/eighth-notes";
import Radio from "lucide-solid/icons/radio";
import Trash2 from "lucide-solid/icons/trash";
import TreePine from "lucide-solid/icons/tree-pine";
import Waves from "lucide-solid/icons/waves-horizontal";
import Wind from "lucide-solid/icons/wind";
import Zap from "lucide-solid/icons/zap";
import { Show, type Component } from "solid-js";
import { Dynamic } from "solid-js/web";
import type { AmbianceState, MoodSound } from "../bridge/protocol";
import { mood_percent } from "./mood_state";

type IconComponent = Component<{ class?: string }>;

const ICONS: Record<string, IconComponent> = {
  "cloud-rain": CloudRain,
  "tree-pine": TreePine,
  waves: Waves,
  zap: Zap,
  flame: Flame,
  wind: Wind,
  moon: Moon,
  coffee: Coffee,
  music: Music,
  radio: Radio,
};

/** The icon of a mood sound's icon name; an unknown name gets the pine. */
export function mood_icon(name: string): IconComponent {
  return Object.hasOwn(ICONS, name) ? ICONS[name]! : TreePine;
}

/** One sound of the Mood page: its switch, the remove button of the user's
 * own sounds and, while it is on, its own volume. */
export function MoodSoundTile(props: {
  sound: MoodSound;
  ambiance: AmbianceState;
  on_toggle: (id: string) => void;
  on_remove: (id: string) => void;
  on_volume: (id: string, volume: number) => void;
}) {
  const active = () => Object.hasOwn(props.ambiance.active, props.sound.id);
  const percent = () => (active() ? mood_percent(props.ambiance.active[props.sound.id]!) : 50);
  const on_input = (text: string) => {
    const value = Number.parseFloat(text);
    if (Number.isNaN(value)) return;
    props.on_volume(props.sound.id, value / 100);
  };
  return (
    <div
      class={` rounded-box border ${"p-4"} ${"space-y-4"} ${active() ? "bg-base-100 border-base-100" : "bg-base-300 border-base-300"}`}
    >
      <div class="flex items-center justify-between">
        <div class="flex items-center gap-3 flex-1 min-w-0">
          <div class="flex-shrink-0">
            <Dynamic component={mood_icon(props.sound.icon)} class="w-5 h-5 text-base-content/50" />
          </div>
          <div class="flex-1 min-w-0">
            <div class="text-sm font-medium text-base-content truncate">{props.sound.name}</div>
            <div class="text-xs text-base-content/60 truncate">{props.sound.description}</div>
          </div>
        </div>
        <div class="flex-shrink-0 flex items-center gap-2">
          <Show when={props.sound.is_custom}>
            <button
              class="btn btn-ghost btn-xs btn-square"
              title="Remove this sound"
              onClick={() => props.on_remove(props.sound.id)}
            >
              <Trash2 class="w-4 h-4 text-base-content/50" />
            </button>
          </Show>
          <input
            type="checkbox"
            class="toggle toggle-xs toggle-primary"
            aria-label={props.sound.name}
            checked={active()}
            onChange={(event) => {
              // Every change toggles; the box shows what the mood player reports.
              event.currentTarget.checked = active();
              props.on_toggle(props.sound.id);
            }}
          />
        </div>
      </div>
      <Show when={active()}>
        <div class="flex items-center gap-3">
          <input
            type="range"
            class="range range-xs ml-8"
            min="0"
            max="100"
            aria-label={`${props.sound.name} volume`}
            value={String(percent())}
            onInput={(event) => on_input(event.currentTarget.value)}
          />
          <span class="text-xs text-base-content/70 w-10 text-right">{`${percent()}%`}</span>
        </div>
      </Show>
    </div>
  );
}
