import { Show, type JSX } from "solid-js";

/** The heading block at the top of a page. */
export function PageHeader(props: { title: string; subtitle?: string; icon?: JSX.Element }) {
  return (
    <div class="mb-8 flex items-center gap-4">
      <Show when={props.icon}>
        <div class="p-3 bg-base-300 rounded-full flex-shrink-0">{props.icon}</div>
      </Show>
      <div class="flex-1">
        <h1 class="text-2xl leading-tight font-bold text-left text-base-content">{props.title}</h1>
        <Show when={props.subtitle !== undefined}>
          <p class="text-base-content/50 leading-tight text-md text-left">{props.subtitle}</p>
        </Show>
      </div>
    </div>
  );
}
