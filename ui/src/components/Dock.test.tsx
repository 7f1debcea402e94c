import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { Route } from "../libs/routes";
import { render_in_interface, settle } from "../test-utils";
import { Dock, FLOATING_DOCK_STYLE, tab_name } from "./Dock";

const LABELS = ["Home", "Sound packs", "Customize", "Mood", "Settings"];

function button_classes(): (string | null)[] {
  return LABELS.map((label) => screen.getByText(label).closest("button")!.getAttribute("class"));
}

describe("Dock", () => {
  it.each([
    ["/", 0],
    ["/soundpacks", 1],
    ["/customize", 2],
    ["/mood", 3],
    ["/settings", 4],
    ["/nowhere", 0],
  ])("on %s marks only button %i", (path, marked) => {
    render_in_interface(() => <Dock />, { path });
    expect(button_classes()).toEqual(LABELS.map((_, i) => (i === marked ? "dock-active" : "")));
  });

  it("floats with exactly the floating style while floating_dock is on", () => {
    const { bridge, result } = render_in_interface(() => <Dock />);
    const bar = result.container.firstElementChild as HTMLElement;
    expect(bar.getAttribute("class")).toBe("dock dock-xl bg-base-300/30 backdrop-blur-lg ");
    expect(bar.hasAttribute("style")).toBe(false);
    bridge.push(
      "config",
      bridge.change_config((c) => (c.floating_dock = true)),
    );
    expect(bar.getAttribute("style")).toBe(FLOATING_DOCK_STYLE);
    bridge.push(
      "config",
      bridge.change_config((c) => (c.floating_dock = false)),
    );
    expect(bar.hasAttribute("style")).toBe(false);
  });

  it("logs the tab change and navigates, also to the page already shown", async () => {
    const { router, lines } = render_in_interface(() => <Dock />, { path: "/mood" });
    const user = userEvent.setup();
    await user.click(screen.getByText("Sound packs"));
    await user.click(screen.getByText("Sound packs"));
    await settle();
    expect(router.route()).toBe(Route.Soundpacks);
    expect(router.history()).toEqual(["/mood", "/soundpacks", "/soundpacks"]);
    expect(lines()).toEqual([
      "────────────────────",
      "📍 Tab: Soundpacks",
      "────────────────────",
      "📍 Tab: Soundpacks",
    ]);
  });

  it.each([
    ["/", "Home"],
    ["/mood", "Mood"],
    ["/settings", "Settings"],
    ["/customize", "Customize"],
    ["/soundpacks", "Soundpacks"],
    ["/Mood", "/Mood"],
    ["/x", "/x"],
  ])("names %s %s in the log", (path, name) => {
    expect(tab_name(path)).toBe(name);
  });
});
