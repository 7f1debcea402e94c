import Music from "lucide-solid/icons/eighth-notes";
import { PageHeader } from "../ui/PageHeader";

/** The page of "/soundpacks". */
export function Soundpacks() {
  return (
    <div class="">
      <PageHeader icon={<Music class="w-8 h-8 mx-auto" />} title="Sound packs" subtitle="Manage your sound packs" />
    </div>
  );
}
