import { createSignal, Show } from "solid-js";
import type { LogoCustomization } from "../../bridge/protocol";
import { check_css_color } from "../../utils/css";
import { logo_style } from "../Logo";
import type { CardPreview } from "./card_preview";
import { preview_colors } from "./preview_colors";

const LOGO_COLORS = ["border_color", "text_color", "shadow_color", "background_color", "muted_background"] as const;

/** A logo customisation whose colours are all safe as style text; an unsafe
 * one is shown as the default look. */
function safe_logo(logo: LogoCustomization | null): LogoCustomization | undefined {
  if (!logo) return undefined;
  return LOGO_COLORS.every((key) => check_css_color(logo[key]) !== null) ? logo : undefined;
}

/** A window-shaped miniature of a look: its colours, background and logo. */
export function ThemePicture(props: { preview: CardPreview; class: string; style: string }) {
  const [failed, set_failed] = createSignal(false);
  const colors = () => preview_colors(props.preview);
  const background_rule = () => {
    const color = props.preview.background ? check_css_color(props.preview.background.background_color) : null;
    return color === null ? "" : `background-color: ${color};`;
  };
  const image = () => {
    const background = props.preview.background;
    return background && background.use_image && background.background_image != null && !failed()
      ? background.background_image
      : undefined;
  };
  const logo = () => logo_style(safe_logo(props.preview.logo), true, false);
  return (
    <div
      class={"relative overflow-hidden flex items-center justify-center bg-base-100 text-base-content " + props.class}
      style={[props.style, colors().css, background_rule()].join(" ")}
      data-theme={colors().data_theme}
      aria-hidden="true"
    >
      <Show when={image()}>
        {(src) => (
          <img
            class="absolute inset-0 w-full h-full object-cover"
            src={src()}
            alt=""
            loading="lazy"
            decoding="async"
            onError={() => set_failed(true)}
          />
        )}
      </Show>
      <div class="relative" style="zoom: 0.5;">
        <div
          class={
            "select-none border-3 font-black py-2 px-4 text-2xl rounded-box flex justify-center items-center " +
            logo().class
          }
          style={logo().style}
        >
          Clackwave
        </div>
      </div>
    </div>
  );
}
