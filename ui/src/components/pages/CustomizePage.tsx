import Palette from "lucide-solid/icons/palette";
import { Match, Switch } from "solid-js";
import { BackgroundTab } from "../customize/BackgroundTab";
import { ColorsTab } from "../customize/colors_tab/ColorsTab";
import { CurrentThemeRow } from "../customize/CurrentThemeRow";
import { CUSTOMIZE_TAB, CustomizeTabs } from "../customize/CustomizeTabs";
import { LogoTab } from "../customize/LogoTab";
import { ThemesTab } from "../customize/ThemesTab";
import { PageHeader } from "../ui/PageHeader";

/** The page of "/customize": the theme on, and the four editors of the look. */
export function CustomizePage() {
  return (
    <div>
      <PageHeader icon={<Palette class="w-8 h-8 mx-auto" />} title="Customize" subtitle="Vibe it your way!" />
      <div class="space-y-4">
        <CurrentThemeRow />
        <CustomizeTabs>
          <Switch>
            <Match when={CUSTOMIZE_TAB.get() === "Themes"}>
              <ThemesTab />
            </Match>
            <Match when={CUSTOMIZE_TAB.get() === "Colors"}>
              <ColorsTab />
            </Match>
            <Match when={CUSTOMIZE_TAB.get() === "Logo"}>
              <LogoTab />
            </Match>
            <Match when={CUSTOMIZE_TAB.get() === "Background"}>
              <BackgroundTab />
            </Match>
          </Switch>
        </CustomizeTabs>
      </div>
    </div>
  );
}
