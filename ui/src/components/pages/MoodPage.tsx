import CloudSunRain from "lucide-solid/icons/cloud-sun-rain";
import { createSignal, onCleanup } from "solid-js";
import type { AmbianceState } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { component_signal } from "../../utils/delay";
import { default_ambiance } from "../mood_state";
import { SoundSelectionPanel } from "../SoundSelectionPanel";
import { PageHeader } from "../ui/PageHeader";

/** The page of "/mood": ambient sounds to switch on, mix and add. The page
 * shows a copy of the mood player's state: what each operation replies, and
 * what the back end pushes when the mood changes elsewhere (tray, key mute). */
export function MoodPage() {
  const state = use_interface();
  const signal = component_signal();
  const [ambiance, set_ambiance] = createSignal<AmbianceState>(default_ambiance());
  const show = (next: AmbianceState) => {
    if (!signal.aborted) set_ambiance(next);
  };
  state.bridge.call("mood.state", {}).then(show, (error: unknown) => console.warn("mood.state failed", error));
  onCleanup(state.bridge.listen("mood", show));

  return (
    <div class="space-y-6">
      <PageHeader
        icon={<CloudSunRain class="w-8 h-8 mx-auto" />}
        title="Mood"
        subtitle="Ambient sounds to set the perfect atmosphere"
      />
      <SoundSelectionPanel ambiance={ambiance()} on_state={show} />
    </div>
  );
}
