import { createRoot, createSignal, For, Show, type JSX } from "solid-js";

export type CustomizeTab = "Themes" | "Colors" | "Logo" | "Background";

export const CUSTOMIZE_TABS: readonly { tab: CustomizeTab; label: string }[] = [
  { tab: "Themes", label: "Themes" },
  { tab: "Colors", label: "Colors" },
  { tab: "Logo", label: "Logo" },
  { tab: "Background", label: "Background" },
];

const TAB = createRoot(() => createSignal<CustomizeTab>("Themes"));

/** The Customize page's tab, kept while the page is away for as long as the
 * program runs; only the tab radios write it. */
export const CUSTOMIZE_TAB = { get: TAB[0], set: TAB[1] };

/** The tab strip; the active tab's panel holds `children`. */
export function CustomizeTabs(props: { children: JSX.Element }) {
  return (
    <div class="tabs tabs-lift">
      <For each={CUSTOMIZE_TABS}>
        {({ tab, label }) => (
          <>
            <label class="tab [--tab-border-color:var(--color-base-300)] [--tab-bg:var(--color-base-200)]">
              <input
                type="radio"
                name="customize-tab"
                aria-label={label}
                checked={CUSTOMIZE_TAB.get() === tab}
                onChange={() => CUSTOMIZE_TAB.set(tab)}
              />
              {label}
            </label>
            <Show when={CUSTOMIZE_TAB.get() === tab}>
              <div class="tab-content bg-base-200 border-base-300 p-4">{props.children}</div>
            </Show>
          </>
        )}
      </For>
    </div>
  );
}
