// The look editors' changes: each is one named command whose reply, the
// settings after the change, the editors then show.
import type { LookFlagField, LookPart, LookTextField } from "../../bridge/protocol";
import type { InterfaceState } from "../../state/interface";
import { call_reporting } from "../../utils/commands";
import { usable_image_reference } from "../../utils/image_links";

export interface LookEdits {
  text(field: LookTextField, value: string | null): void;
  /** An image reference; one the look cannot take is not sent (the image
   * field tells the user why). */
  image(field: LookTextField, value: string | null): void;
  flag(field: LookFlagField, value: boolean): void;
  enabled(value: boolean): void;
  reset(): void;
}

export function look_edits(state: InterfaceState, part: LookPart): LookEdits {
  const run = async (reply: Promise<Parameters<InterfaceState["apply_config"]>[0] | undefined>) => {
    const snapshot = await reply;
    if (snapshot) state.apply_config(snapshot);
  };
  return {
    text: (field, value) => void run(call_reporting(state, "look.setText", { part, field, value })),
    image: (field, value) => {
      if (usable_image_reference(value)) void run(call_reporting(state, "look.setText", { part, field, value }));
    },
    flag: (field, value) => void run(call_reporting(state, "look.setFlag", { part, field, value })),
    enabled: (value) => void run(call_reporting(state, "look.setEnabled", { part, value })),
    reset: () => void run(call_reporting(state, "look.reset", { part })),
  };
}
