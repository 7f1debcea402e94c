import CopyPlus from "lucide-solid/icons/copy-plus";
import Ellipsis from "lucide-solid/icons/ellipsis";
import Pencil from "lucide-solid/icons/pencil";
import Share2 from "lucide-solid/icons/share-2";
import Trash2 from "lucide-solid/icons/trash";
import { createSignal, For, Show, type Component } from "solid-js";
import { icon_copy } from "../ui/icon_copy";
import { blur_active, click_on_enter } from "../ui/modal_focus";
import { card_preview_from_look, preview_key, type CardPreview } from "./card_preview";
import { CardFace } from "./CardFace";
import { CardMenuItem } from "./theme_list";

// Icons are copies of one drawing each: a list may hold hundreds of cards.
const MENU_ENTRIES: Record<CardMenuItem, { label: string; icon: Component<{ class?: string }>; link_class: string }> = {
  [CardMenuItem.Share]: { label: "Share", icon: Share2, link_class: "" },
  [CardMenuItem.Rename]: { label: "Rename", icon: Pencil, link_class: "" },
  [CardMenuItem.Duplicate]: { label: "Duplicate", icon: CopyPlus, link_class: "" },
  [CardMenuItem.Delete]: { label: "Delete", icon: Trash2, link_class: "text-error" },
};

/** One theme as a clickable miniature, with a "More" menu of the caller's entries. */
export function ThemeCard(props: {
  name: string;
  preview: CardPreview;
  menu: readonly CardMenuItem[];
  active: boolean;
  on_click: () => void;
  on_menu: (item: CardMenuItem) => void;
}) {
  const key = () => preview_key(props.preview);
  // The list is made when the menu first takes focus (which opens it): a
  // long list of cards then builds only their faces.
  const [menu_made, set_menu_made] = createSignal(false);
  return (
    <div class="relative">
      <button
        class={
          "card w-full overflow-hidden text-left cursor-pointer border " +
          (props.active ? "border-primary" : "border-base-300")
        }
        style="border-width: 2px;"
        title={props.name}
        aria-pressed={props.active ? "true" : "false"}
        onClick={() => props.on_click()}
      >
        <Show when={key()} keyed>
          {(_key: string) => (
            <CardFace name={props.name} preview={card_preview_from_look(props.preview)} active={props.active} />
          )}
        </Show>
      </button>
      <Show when={props.menu.length > 0}>
        <div class="absolute top-2 right-2">
          <div class="dropdown dropdown-left" onFocusIn={() => set_menu_made(true)}>
            <div
              class="btn btn-xs btn-circle shadow-sm"
              tabindex="0"
              role="button"
              title="More"
              aria-label={`More for ${props.name}`}
            >
              {icon_copy(Ellipsis, "w-4 h-4")}
            </div>
            <Show when={menu_made()}>
              <ul
                class="dropdown-content menu bg-base-100 rounded-box z-1 p-2 shadow-sm"
                style="min-width: 9rem;"
                tabindex="0"
              >
                <For each={props.menu}>
                  {(item) => {
                    const entry = MENU_ENTRIES[item];
                    return (
                      <li>
                        <a
                          class={entry.link_class}
                          tabindex="0"
                          onKeyDown={click_on_enter}
                          onClick={() => {
                            blur_active();
                            props.on_menu(item);
                          }}
                        >
                          {icon_copy(entry.icon, "w-4 h-4 mr-1")}
                          {entry.label}
                        </a>
                      </li>
                    );
                  }}
                </For>
              </ul>
            </Show>
          </div>
        </div>
      </Show>
    </div>
  );
}
