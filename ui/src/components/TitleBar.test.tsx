import { fireEvent, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import type { UpdateInfo } from "../bridge/protocol";
import { Route } from "../libs/routes";
import { render_in_interface, settle } from "../test-utils";
import { TitleBar } from "./TitleBar";

const offer = (update_available: boolean): UpdateInfo => ({
  current_version: "3.5.11",
  latest_version: "3.6.0",
  download_url: null,
  release_url: null,
  published_at: null,
  update_available,
  is_prerelease: false,
});

function right_group_buttons(): HTMLButtonElement[] {
  return [...screen.getByTitle("Close").closest(".flex.items-center.space-x-2")!.querySelectorAll("button")];
}

describe("TitleBar", () => {
  it("shows the name, the version and exactly the three window buttons without an offer", () => {
    render_in_interface(() => <TitleBar />);
    expect(screen.getByText("Clackwave")).toBeInTheDocument();
    expect(screen.getByText("v3.5.11")).toBeInTheDocument();
    expect(right_group_buttons()).toHaveLength(3);
    expect([...document.querySelectorAll("[data-tip]")].map((e) => e.getAttribute("data-tip"))).toEqual([
      "Minimize",
      "Hide to tray",
      "Quit",
    ]);
  });

  it("shows no badge for an offer that is not newer", () => {
    const { bridge } = render_in_interface(() => <TitleBar />);
    bridge.push("update", { info: offer(false), download: { state: "idle" } });
    expect(right_group_buttons()).toHaveLength(3);
  });

  it("shows the badge for a newer version; clicking it opens Settings and logs the tab", async () => {
    const { bridge, router, lines } = render_in_interface(() => <TitleBar />);
    bridge.push("update", { info: offer(true), download: { state: "idle" } });
    const badge = screen.getByText("3.6.0").closest("button")!;
    expect(badge.className).toBe("btn btn-success btn-xs");
    expect(badge.parentElement!.getAttribute("data-tip")).toBe("New version 3.6.0 available!");
    await userEvent.setup().click(badge);
    await settle();
    expect(router.route()).toBe(Route.Settings);
    expect(lines()).toEqual(["────────────────────", "📍 Tab: Settings"]);
    bridge.push("update", { info: null, download: { state: "idle" } });
    expect(screen.queryByText("3.6.0")).toBeNull();
  });

  it.each([
    ["Minimize", "window.minimize"],
    ["Hide to tray", "window.hide"],
    ["Quit", "window.close"],
  ])("the %s button sends %s", async (tip, method) => {
    const { bridge } = render_in_interface(() => <TitleBar />);
    const button = document.querySelector(`[data-tip="${tip}"] button`) as HTMLButtonElement;
    await userEvent.setup().click(button);
    expect(bridge.calls.map((c) => c.method)).toEqual([method]);
  });

  it("names each icon-only window button by its tooltip", () => {
    render_in_interface(() => <TitleBar />);
    for (const tip of ["Minimize", "Hide to tray", "Quit"]) {
      const button = document.querySelector(`[data-tip="${tip}"] button`) as HTMLButtonElement;
      expect(screen.getByRole("button", { name: tip })).toBe(button);
    }
  });

  it("starts a window drag from the name or version, not from the buttons", () => {
    const { bridge } = render_in_interface(() => <TitleBar />);
    fireEvent.mouseDown(screen.getByText("Clackwave"));
    fireEvent.mouseDown(screen.getByText("v3.5.11"));
    fireEvent.mouseDown(screen.getByTitle("Close"));
    expect(bridge.calls.map((c) => c.method)).toEqual(["window.startDrag", "window.startDrag"]);
  });
});
