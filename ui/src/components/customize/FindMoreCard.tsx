import ExternalLink from "lucide-solid/icons/external-link";
import { createResource } from "solid-js";
import { use_bridge } from "../../state/interface";
import { theme_gallery_link } from "../../utils/commands";

/** The last card of the Themes tab: the website's theme gallery. */
export function FindMoreCard() {
  const bridge = use_bridge();
  const [addresses] = createResource(() => bridge.call("app.webAddresses", {}).catch(() => null));
  const href = () => theme_gallery_link(addresses()?.website);
  return (
    <a
      role="link"
      class={
        "card w-full overflow-hidden text-left cursor-pointer border" +
        " border-base-300" +
        (href() ? "" : " pointer-events-none opacity-50")
      }
      style="border-width: 2px;"
      target="_blank"
      rel="noopener noreferrer"
      href={href()}
      aria-disabled={href() ? undefined : "true"}
    >
      <div
        class="flex flex-col items-center justify-center gap-2 bg-base-100 text-base-content/70"
        style="aspect-ratio: 4 / 3;"
      >
        <ExternalLink class="w-5 h-5" />
        <div class="text-xs px-3 text-center">Themes made by other people</div>
      </div>
      <div class="bg-base-200 px-2 py-2 text-sm font-medium text-base-content">Find more</div>
    </a>
  );
}
