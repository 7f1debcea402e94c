import Palette from "lucide-solid/icons/palette";
import { PageHeader } from "../ui/PageHeader";

/** The page of "/customize". */
export function CustomizePage() {
  return (
    <div>
      <PageHeader icon={<Palette class="w-8 h-8 mx-auto" />} title="Customize" subtitle="Vibe it your way!" />
      <div class="space-y-4" />
    </div>
  );
}
