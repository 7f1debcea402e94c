import { Match, Switch } from "solid-js";
import { CustomizePage } from "../components/pages/CustomizePage";
import { HomePage } from "../components/pages/HomePage";
import { MoodPage } from "../components/pages/MoodPage";
import { SettingsPage } from "../components/pages/SettingsPage";
import { Soundpacks } from "../components/pages/Soundpacks";
import { use_router } from "./router";
import { Route } from "./routes";

/** The outlet: the current route's page. */
export function RouteView() {
  const router = use_router();
  return (
    <Switch>
      <Match when={router.route() === Route.Home}>
        <HomePage />
      </Match>
      <Match when={router.route() === Route.Customize}>
        <CustomizePage />
      </Match>
      <Match when={router.route() === Route.Soundpacks}>
        <Soundpacks />
      </Match>
      <Match when={router.route() === Route.Mood}>
        <MoodPage />
      </Match>
      <Match when={router.route() === Route.Settings}>
        <SettingsPage />
      </Match>
    </Switch>
  );
}
