import { use_interface } from "../state/interface";
import { apply_config_update, use_config } from "../utils/config";
import type { SwitchRow } from "./settings_switches";
import { Toggler } from "./ui/Toggler";

/** One Settings switch: shows its setting and sets it (the back end runs
 * the setting's follow-up). */
export function SettingsSwitch(props: { row: SwitchRow }) {
  const state = use_interface();
  const { config } = use_config();
  return (
    <Toggler
      label={props.row.title}
      description={props.row.description}
      checked={config[props.row.key]}
      on_change={(value) => void apply_config_update(state, "settings.setSwitch", { key: props.row.key, value })}
    />
  );
}
