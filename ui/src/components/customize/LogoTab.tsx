import { use_interface } from "../../state/interface";
import { shown_logo } from "../../utils/theme_looks";
import { logo_style, safe_logo_colors } from "../Logo";
import { ColorPicker } from "../ui/ColorPicker";
import { FILL_COLOR_PRESETS, FillField } from "../ui/FillField";
import { Toggler } from "../ui/Toggler";
import { look_edits } from "./look_edits";
import { PartPanel } from "./PartPanel";

const LOGO_CLASS =
  "select-none border-3 font-black py-2 px-4 text-2xl rounded-box flex justify-center items-center w-full mt-1 ";

/** The logo editor: colours and backgrounds of the logo in both sound states. */
export function LogoTab() {
  const state = use_interface();
  const edit = look_edits(state, "logo");
  const enabled = () => state.config.enable_logo_customization;
  const shown = () => shown_logo(state.config);
  const previewed = () => (enabled() ? safe_logo_colors({ ...state.config.logo_customization }) : undefined);

  const cell = (caption: string, sound_on: boolean) => {
    const look = () => logo_style(previewed(), sound_on, false);
    return (
      <div>
        <div class="text-xs text-base-content/70">{caption}</div>
        <div class={LOGO_CLASS + look().class} style={look().style}>
          Clackwave
        </div>
      </div>
    );
  };
  const color_row = (label: string, field: "border_color" | "text_color" | "shadow_color") => (
    <ColorPicker
      label={label}
      value={shown()[field]}
      options={FILL_COLOR_PRESETS}
      custom_label="Pick a color"
      field={field}
      on_change={(value) => edit.text(field, value)}
    />
  );

  // One boxed fill of the logo: its colour, its image and the choice between them.
  const fill_row = (
    label: string,
    color: "background_color" | "muted_background",
    use_image: "use_background_image" | "use_muted_background_image",
    image: "background_image" | "muted_background_image",
  ) => (
    <div class="space-y-3 p-3 border border-base-300 rounded-box bg-base-100">
      <FillField
        label={label}
        color={shown()[color]}
        field={color}
        use_image={shown()[use_image]}
        image={shown()[image]}
        on_use_image={(value) => edit.flag(use_image, value)}
        on_color={(value) => edit.text(color, value)}
        on_image={(value) => edit.image(image, value)}
      />
    </div>
  );

  return (
    <PartPanel
      title="Use my own logo"
      enabled={enabled()}
      on_toggle={edit.enabled}
      on_reset={edit.reset}
      preview={
        <div class="grid grid-cols-2 gap-2 p-4 bg-base-100 rounded-box border border-base-300">
          {cell("Sound on", true)}
          {cell("Sound off", false)}
        </div>
      }
    >
      {color_row("Border", "border_color")}
      {color_row("Text", "text_color")}
      {color_row("Shadow", "shadow_color")}
      {fill_row("Logo background", "background_color", "use_background_image", "background_image")}
      {fill_row(
        "Logo background when sound is off",
        "muted_background",
        "use_muted_background_image",
        "muted_background_image",
      )}
      <Toggler
        label="Fade the logo when sound is off"
        checked={shown().dimmed_when_muted}
        on_change={(value) => edit.flag("dimmed_when_muted", value)}
      />
    </PartPanel>
  );
}
