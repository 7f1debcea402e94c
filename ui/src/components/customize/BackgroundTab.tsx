import type { BackgroundCustomization } from "../../bridge/protocol";
import { background_css } from "../../libs/Layout";
import { use_interface } from "../../state/interface";
import { check_css_color } from "../../utils/css";
import { FillField } from "../ui/FillField";
import { look_edits } from "./look_edits";
import { PartPanel } from "./PartPanel";

/** The strip's style: painted as the window is, with only a colour that is safe as style text. */
export function background_preview_style(enabled: boolean, stored: BackgroundCustomization): string {
  return (
    "height: 4rem; " +
    background_css(enabled, { ...stored, background_color: check_css_color(stored.background_color) ?? "" })
  );
}

/** The window background editor: a colour or an image, with a strip painted as the window is. */
export function BackgroundTab() {
  const state = use_interface();
  const edit = look_edits(state, "background");
  const enabled = () => state.config.enable_background_customization;
  const stored = () => state.config.background_customization;
  const preview_style = () => background_preview_style(enabled(), stored());

  return (
    <PartPanel
      title="Use my own background"
      enabled={enabled()}
      on_toggle={edit.enabled}
      on_reset={edit.reset}
      preview={<div class="rounded-box border border-base-300 bg-base-100" style={preview_style()} />}
    >
      <FillField
        label="Background"
        color={stored().background_color}
        field="background_color"
        use_image={stored().use_image}
        image={stored().background_image}
        on_use_image={(value) => edit.flag("use_image", value)}
        on_color={(value) => edit.text("background_color", value)}
        on_image={(value) => edit.image("background_image", value)}
      />
    </PartPanel>
  );
}
