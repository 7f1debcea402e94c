import SettingsIcon from "lucide-solid/icons/settings";
import { AppInfoDisplay } from "../AppInfoDisplay";
import { PageHeader } from "../ui/PageHeader";

/** The page of "/settings": for now the header and the app information. */
export function SettingsPage() {
  return (
    <div class="">
      <PageHeader
        icon={<SettingsIcon class="w-8 h-8 mx-auto" />}
        title="Settings"
        subtitle="Config your Clackwave experience."
      />
      <div class="space-y-4">
        <AppInfoDisplay />
      </div>
    </div>
  );
}
