import { createMemo } from "solid-js";
import type { LogoCustomization } from "../bridge/protocol";
import { use_keyboard_state } from "../state/interface";
import { use_config } from "../utils/config";
import { check_css_color, css_string_text } from "../utils/css";

export interface LogoLook {
  class: string;
  style: string;
}

const COLORS = ["border_color", "text_color", "shadow_color", "background_color", "muted_background"] as const;

/** The record with every colour that is not safe as style text put back to the theme's own. */
export function safe_logo_colors(logo: LogoCustomization): LogoCustomization {
  const safe = { ...logo };
  for (const key of COLORS) safe[key] = check_css_color(logo[key]) ?? "revert-layer";
  return safe;
}

/** The four border colours, each the same. */
export function logo_edges(color: string): string {
  return ["top", "right", "bottom", "left"].map((side) => `border-${side}-color: ${color}`).join("; ");
}

/** The logo's classes and inline style; also drives the customizer's previews. */
export function logo_style(custom: LogoCustomization | undefined, sound_on: boolean, pressed: boolean): LogoLook {
  const classes: string[] = [];
  if (pressed || !sound_on) classes.push("logo-pressed");
  const raised = !pressed && sound_on;
  let style: string;
  if (!custom) {
    classes.push("border-primary text-primary bg-transparent");
    if (!sound_on) classes.push("logo-muted opacity-50");
    const shadow = raised ? "0 5px 0 var(--color-primary)" : "revert-layer";
    style = `${logo_edges("revert-layer")}; color: revert-layer; background: revert-layer; background-color: oklch(from var(--color-primary) l c h / 0.05); box-shadow: ${shadow}`;
  } else {
    const [color, image, use_image] = sound_on
      ? [custom.background_color, custom.background_image, custom.use_background_image]
      : [custom.muted_background, custom.muted_background_image, custom.use_muted_background_image];
    const background =
      image != null && use_image
        ? `background: url('${css_string_text(image)}') center / cover`
        : `background: revert-layer; background-color: ${color}`;
    if (!sound_on) {
      classes.push("logo-muted");
      if (custom.dimmed_when_muted) classes.push("opacity-50");
    }
    const shadow = raised ? `0 5px 0 ${custom.shadow_color}` : "revert-layer";
    style = `${logo_edges(custom.border_color)}; color: ${custom.text_color}; ${background}; box-shadow: ${shadow}`;
  }
  return { class: classes.join(" "), style };
}

// No transition: every key press and release changes the look, and easing
// its shadow and colours repainted the large cap frame after frame.
const LOGO_CLASS =
  "logo select-none border-4 font-black py-6 px-8 pt-7 text-5xl rounded-box flex justify-center items-center ";

/** The product name as a key cap that sinks while a key is held. */
export function Logo() {
  const keyboard = use_keyboard_state();
  const { config } = use_config();
  const sound_on = createMemo(() => config.enable_sound);
  const customized = createMemo(() => config.enable_logo_customization);
  const customization = createMemo(() => ({ ...config.logo_customization }), undefined, {
    equals: (a, b) => JSON.stringify(a) === JSON.stringify(b),
  });
  // The look of the cap at rest; a held key only adds the sinking class, so
  // a key changes one attribute and the inline style is never parsed again.
  const look = createMemo(() =>
    logo_style(customized() ? safe_logo_colors(customization()) : undefined, sound_on(), false),
  );
  const held = () => (keyboard.pressed && sound_on() ? " logo-pressed" : "");
  return (
    <div class={LOGO_CLASS + look().class + held()} style={look().style}>
      Clackwave
    </div>
  );
}
