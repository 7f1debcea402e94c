import CloudSunRain from "lucide-solid/icons/cloud-sun-rain";
import { PageHeader } from "../ui/PageHeader";

/** The page of "/mood". */
export function MoodPage() {
  return (
    <div class="space-y-6">
      <PageHeader
        icon={<CloudSunRain class="w-8 h-8 mx-auto" />}
        title="Mood"
        subtitle="Ambient sounds to set the perfect atmosphere"
      />
    </div>
  );
}
