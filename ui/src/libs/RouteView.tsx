import type { Component } from "solid-js";
import { Dynamic } from "solid-js/web";
import { CustomizePage } from "../components/pages/CustomizePage";
import { HomePage } from "../components/pages/HomePage";
import { MoodPage } from "../components/pages/MoodPage";
import { SettingsPage } from "../components/pages/SettingsPage";
import { Soundpacks } from "../components/pages/Soundpacks";
import { use_router } from "./router";
import type { Route } from "./routes";

/** Each route's page, in the route table's order. */
const PAGES: Record<Route, Component> = [HomePage, CustomizePage, Soundpacks, MoodPage, SettingsPage];

/** The outlet: the current route's page. */
export function RouteView() {
  const router = use_router();
  return <Dynamic component={PAGES[router.route()]} />;
}
