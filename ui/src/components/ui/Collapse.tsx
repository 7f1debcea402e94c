import { createMemo, createRoot, createSignal, Show, type JSX } from "solid-js";
import { after_first_frame } from "../../utils/delay";

/** The open section of each accordion group for the whole run: no entry means
 * untouched (each section follows default_open), null means all closed. */
const COLLAPSE_OPEN = createRoot(() => createSignal<ReadonlyMap<string, string | null>>(new Map()));

export function reset_collapse_state(): void {
  COLLAPSE_OPEN[1](new Map());
}

/** A collapsible section; at most one section of a group is open once the
 * user has clicked in that group. A closed section shows nothing of its
 * content, so a section that starts closed builds it a frame later (a lazy
 * one only while it is open). */
export function Collapse(props: {
  title: string;
  group: string;
  children: JSX.Element;
  class?: string;
  extra_class?: string;
  title_class?: string;
  content_class?: string;
  default_open?: boolean;
  show_dot?: boolean;
  lazy?: boolean;
}) {
  const is_open = () => {
    const groups = COLLAPSE_OPEN[0]();
    if (groups.has(props.group)) return groups.get(props.group) === props.title;
    return props.default_open ?? false;
  };
  const rest = after_first_frame();
  // Once built, the content stays while the section closes (a lazy one goes).
  const built = createMemo<boolean>((was) => is_open() || (!props.lazy && (was || rest.ready())), false);
  const toggle = () => {
    const next = new Map(COLLAPSE_OPEN[0]());
    next.set(props.group, is_open() ? null : props.title);
    COLLAPSE_OPEN[1](next);
  };
  return (
    <div class={"collapse relative w-full collapse-arrow " + (props.class ?? "") + " " + (props.extra_class ?? "")}>
      <input type="checkbox" checked={is_open()} onChange={toggle} aria-label={props.title} />
      <div class={props.title_class ?? "collapse-title font-semibold"}>
        <span class="flex items-center gap-2">
          <Show when={props.show_dot}>
            <span class="w-2 h-2 rounded-full bg-primary" />
          </Show>
          {props.title}
        </span>
      </div>
      <div class={props.content_class ?? "collapse-content text-sm"}>
        <Show when={built()}>{props.children}</Show>
      </div>
    </div>
  );
}
