import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { create_mock_bridge } from "../bridge/mock";
import { calls_of, render_in_interface, settle, type Harness } from "../test-utils";
import { AppInfoDisplay } from "./AppInfoDisplay";

describe("AppInfoDisplay", () => {
  it("shows the paths and the system, with a check only for what exists", async () => {
    const { bridge } = render_in_interface(() => <AppInfoDisplay />);
    await screen.findByText("/opt/clackwave/clackwave");
    expect(screen.getByText("Executable:", { exact: false }).nextElementSibling!.textContent).toBe(
      "/opt/clackwave/clackwave",
    );
    expect(screen.getByText("Working Dir:", { exact: false }).nextElementSibling!.textContent).toBe("/home/user");
    expect(screen.getByText("linux").previousElementSibling!.textContent).toBe("OS: ");
    expect(screen.getByText("x86_64").previousElementSibling!.textContent).toBe("Arch: ");
    const data_row = screen.getByText(bridge.records.app_info.data_dir);
    expect(data_row.querySelector("svg")).not.toBeNull();
  });

  it("shows the settings file path without the check when the file is gone", async () => {
    const bridge = create_mock_bridge();
    bridge.records.app_info.config_file_exists = false;
    render_in_interface(() => <AppInfoDisplay />, { bridge });
    const row = await screen.findByText("/home/user/.local/share/Clackwave/data/config.json");
    expect(row.querySelector("svg")).toBeNull();
    expect(row.className).toBe("ml-1 text-base-content/70 flex gap-2 items-center break-all");
  });

  it.each([
    [
      "a setting is saved",
      (h: Harness) =>
        h.bridge.push(
          "config",
          h.bridge.change_config((c) => (c.floating_dock = true)),
        ),
    ],
    ["the packs are refreshed", (h: Harness) => h.bridge.push("refresh", { counter: h.state.refresh() + 1 })],
    ["the user comes back to the window", () => void window.dispatchEvent(new Event("focus"))],
  ])("reads the files again when %s", async (_when, happen) => {
    const harness = render_in_interface(() => <AppInfoDisplay />);
    const path = harness.bridge.records.app_info.config_file;
    expect((await screen.findByText(path)).querySelector("svg")).not.toBeNull();
    harness.bridge.records.app_info.config_file_exists = false;
    happen(harness);
    await settle();
    expect(screen.getByText(path).querySelector("svg")).toBeNull();
    expect(calls_of(harness.bridge, "app.info")).toHaveLength(2);
  });

  it("keeps what it shows when a later reading fails", async () => {
    const { bridge } = render_in_interface(() => <AppInfoDisplay />);
    await screen.findByText("/opt/clackwave/clackwave");
    bridge.fail_next("app.info", "No answer.");
    window.dispatchEvent(new Event("focus"));
    await settle();
    expect(calls_of(bridge, "app.info")).toHaveLength(2);
    expect(screen.getByText("/opt/clackwave/clackwave")).toBeInTheDocument();
  });

  it("asks the program to open its directory", async () => {
    const { bridge } = render_in_interface(() => <AppInfoDisplay />);
    bridge.fail_next("app.openAppDirectory", "Failed to open path: x");
    await userEvent.setup().click(screen.getByText("Open app directory"));
    expect(bridge.calls.map((c) => c.method)).toEqual(["app.info", "app.openAppDirectory"]);
  });
});
