import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { default_snapshot } from "../../bridge/defaults";
import { BridgeError } from "../../bridge/client";
import { create_mock_bridge, type MockBridge } from "../../bridge/mock";
import type { UpdateInfo } from "../../bridge/protocol";
import { update_offer } from "../../bridge/mock_records";
import { calls_of, lose_focus, render_in_interface, settle } from "../../test-utils";
import { reset_collapse_state } from "../ui/Collapse";
import { SettingsPage } from "./SettingsPage";

type Config = ReturnType<typeof default_snapshot>["config"]["config"];

function render_settings(change: (c: Config) => void = () => {}) {
  const snapshot = default_snapshot();
  change(snapshot.config.config);
  const bridge = create_mock_bridge({ snapshot });
  // The back end stores the switch and answers with the settings.
  bridge.override("settings.setSwitch", ({ key, value }) => bridge.change_config((c) => (c[key] = value)));
  return render_in_interface(() => <SettingsPage />, { bridge });
}

const open = (title: string) => fireEvent.click(screen.getByLabelText(title));
const switch_of = (title: string) =>
  within(screen.getByText(title).closest("label")!).getByRole("checkbox") as HTMLInputElement;
const section = (title: string) => screen.getByLabelText(title).closest(".collapse") as HTMLElement;

interface Ending {
  found(info: UpdateInfo): void;
  failed(message: string): void;
}

/** Makes the next check wait until the test ends it. */
function hold_check(bridge: MockBridge): Ending {
  const ending = {} as Ending;
  bridge.override(
    "updates.check",
    () =>
      new Promise<UpdateInfo>((resolve, reject) => {
        ending.found = resolve;
        ending.failed = (message) => reject(new BridgeError(message));
      }),
  );
  return ending;
}

/** Starts a check that waits on the test, then leaves the page. */
async function check_then_leave(): Promise<{ bridge: MockBridge; end: Ending }> {
  const bridge = create_mock_bridge();
  const end = hold_check(bridge);
  const page = render_in_interface(() => <SettingsPage />, { bridge });
  open("Updates");
  await userEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
  page.result.unmount();
  return { bridge, end };
}

describe("SettingsPage", () => {
  beforeEach(() => reset_collapse_state());

  it("opens with General open and the other sections closed", () => {
    render_settings();
    const open_titles = ["General", "Devices", "Updates", "Privacy", "App info", "Debug", "Danger zone"].filter(
      (title) => (screen.getByLabelText(title) as HTMLInputElement).checked,
    );
    expect(open_titles).toEqual(["General"]);
    expect(screen.getByText("Clackwave (v3.5.11)")).toBeInTheDocument();
  });

  it("shows Start minimized only while starting at login and not hidden", async () => {
    const h = render_settings();
    expect(screen.queryByText("Start minimized to tray")).toBeNull();
    await userEvent.click(switch_of("Start at login"));
    await waitFor(() => expect(screen.getByText("Start minimized to tray")).toBeInTheDocument());
    // Directly below Start at login.
    const titles = [...section("General").querySelectorAll(".text-sm.font-medium")].map((e) => e.textContent);
    expect(titles.indexOf("Start minimized to tray")).toBe(titles.indexOf("Start at login") + 1);
    await userEvent.click(switch_of("Start hidden in the tray"));
    await waitFor(() => expect(screen.queryByText("Start minimized to tray")).toBeNull());
    expect(calls_of(h.bridge, "settings.setSwitch")).toEqual([
      { key: "auto_start", value: true },
      { key: "start_hidden", value: true },
    ]);
  });

  it.each([
    ["Volume boost (200% max)", "enable_volume_boost", "General", false],
    ["Mute while the microphone is in use", "mute_while_mic_in_use", "General", false],
    ["Mute Mood with your keyboard and mouse", "mute_mood_with_sounds", "General", true],
    ["Floating dock", "floating_dock", "General", false],
    ["Play on-screen keyboards", "play_on_screen_keyboard", "Devices", false],
    ["Share anonymous usage stats", "enable_telemetry", "Privacy", true],
  ] as const)("%s writes %s", async (title, key, where, initial) => {
    const h = render_settings();
    if (where !== "General") open(where);
    const box = switch_of(title);
    expect(box.checked).toBe(initial);
    await userEvent.click(box);
    await waitFor(() => expect(switch_of(title).checked).toBe(!initial));
    expect(calls_of(h.bridge, "settings.setSwitch")).toEqual([{ key, value: !initial }]);
  });

  it("turning the boost off shows the clamped volumes the back end replies with", async () => {
    const h = render_settings((c) => {
      c.enable_volume_boost = true;
      c.volume = 1.7;
      c.mouse_volume = 0.8;
    });
    h.bridge.override("settings.setSwitch", () =>
      h.bridge.change_config((c) => {
        c.enable_volume_boost = false;
        c.volume = 1;
      }),
    );
    await userEvent.click(switch_of("Volume boost (200% max)"));
    await waitFor(() => expect(h.state.config.volume).toBe(1));
    expect(h.state.config.mouse_volume).toBe(0.8);
  });

  describe("updates", () => {
    it("never checked: no result", async () => {
      render_settings();
      open("Updates");
      await settle();
      expect(screen.getByText("Never checked")).toBeInTheDocument();
      expect(screen.queryByText(/Update available/)).toBeNull();
    });

    it("a recorded newer offer shows the install button and the release notes without a click", async () => {
      const bridge = create_mock_bridge({ saved_offer: update_offer("3.6.0") });
      render_in_interface(() => <SettingsPage />, { bridge });
      open("Updates");
      await waitFor(() => expect(screen.getByText("Update available: v3.6.0")).toBeInTheDocument());
      expect(screen.getByRole("button", { name: "Update now" })).toBeInTheDocument();
      expect(screen.getByRole("link", { name: "View release notes" })).toHaveAttribute(
        "href",
        "https://github.com/quillbright/clackwave/releases/tag/v3.6.0",
      );
    });

    it("a check that finds nothing newer says so, and shows the check the back end recorded", async () => {
      const h = render_settings();
      h.bridge.override("updates.check", () => {
        h.bridge.push(
          "config",
          h.bridge.change_config((c) => (c.auto_update.last_check = Math.floor(Date.now() / 1000))),
        );
        return update_offer("3.5.11", false);
      });
      open("Updates");
      await userEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
      await waitFor(() => expect(screen.getByText("You're running the latest version (v3.5.11)")).toBeInTheDocument());
      expect(h.lines()).toContain("Manual update check requested");
      await waitFor(() => expect(screen.getByText("Last checked: Just now")).toBeInTheDocument());
      expect(screen.queryByRole("button", { name: "Update now" })).toBeNull();
    });

    it("a check in progress shows the spinner; a failure shows its sentence", async () => {
      const h = render_settings();
      open("Updates");
      let fail!: (error: Error) => void;
      h.bridge.override("updates.check", () => new Promise((_, reject) => (fail = reject)));
      await userEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
      const button = screen.getByRole("button", { name: "Checking..." });
      expect(button).toBeDisabled();
      const { BridgeError } = await import("../../bridge/client");
      fail(new BridgeError("Failed to check for updates: Network error: could not resolve host"));
      await waitFor(() =>
        expect(
          screen.getByText("❌ Failed to check for updates: Network error: could not resolve host"),
        ).toBeInTheDocument(),
      );
      expect(screen.getByRole("button", { name: "Check for Updates" })).not.toBeDisabled();
    });

    it("the focus the check took off its button goes back to it when the check ends", async () => {
      const h = render_settings();
      open("Updates");
      let fail!: (error: Error) => void;
      h.bridge.override("updates.check", () => new Promise((_, reject) => (fail = reject)));
      screen.getByRole("button", { name: "Check for Updates" }).focus();
      await userEvent.keyboard("{Enter}");
      expect(screen.getByRole("button", { name: "Checking..." })).toBeDisabled();
      lose_focus();
      fail(new Error("no network"));
      await waitFor(() => expect(screen.getByRole("button", { name: "Check for Updates" })).toHaveFocus());
    });

    it.each([
      [
        "finds nothing newer",
        (end: Ending) => end.found(update_offer("3.5.11", false)),
        "You're running the latest version (v3.5.11)",
      ],
      [
        "fails",
        (end: Ending) => end.failed("Failed to check for updates: Network error: timed out"),
        "❌ Failed to check for updates: Network error: timed out",
      ],
    ])("a check that %s after the page was left is shown when the page is back", async (_case, finish, shown) => {
      const { bridge, end } = await check_then_leave();
      finish(end);
      await settle();
      // The accordion remembers the open Updates section.
      render_in_interface(() => <SettingsPage />, { bridge });
      await waitFor(() => expect(screen.getByText(shown)).toBeInTheDocument());
      expect(calls_of(bridge, "updates.check")).toHaveLength(1);
    });

    it("coming back while the check runs shows it running, then what it found", async () => {
      const { bridge, end } = await check_then_leave();
      // The accordion remembers the open Updates section.
      render_in_interface(() => <SettingsPage />, { bridge });
      expect(screen.getByRole("button", { name: "Checking..." })).toBeDisabled();
      end.found(update_offer("4.0.0"));
      await waitFor(() => expect(screen.getByText("Update available: v4.0.0")).toBeInTheDocument());
      expect(screen.getByRole("button", { name: "Check for Updates" })).not.toBeDisabled();
    });

    it("a check that finds a newer release shows the offer with its notes", async () => {
      const h = render_settings();
      h.bridge.override("updates.check", update_offer("4.0.0"));
      open("Updates");
      await userEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
      await waitFor(() => expect(screen.getByText("Update available: v4.0.0")).toBeInTheDocument());
      expect(screen.queryByText(/Current version/)).toBeNull();
      expect(screen.getByRole("button", { name: "Update now" })).toBeInTheDocument();
    });
  });

  it("Reset to Defaults asks the back end for the reset and shows its settings", async () => {
    const h = render_settings((c) => {
      c.enable_volume_boost = true;
      c.auto_start = true;
    });
    h.bridge.override("settings.resetDefaults", () =>
      h.bridge.change_config((c) => {
        c.enable_volume_boost = false;
        c.auto_start = false;
      }),
    );
    open("Danger zone");
    await userEvent.click(screen.getByRole("button", { name: "Reset to Defaults" }));
    await settle();
    expect(calls_of(h.bridge, "settings.resetDefaults")).toHaveLength(1);
    expect(h.state.config.auto_start).toBe(false);
    expect(switch_of("Volume boost (200% max)").checked).toBe(false);
  });

  it("links the footer to the repository and its contributors", async () => {
    render_settings();
    await settle();
    expect(screen.getByRole("link", { name: "quillbright" })).toHaveAttribute(
      "href",
      "https://github.com/quillbright/clackwave",
    );
    expect(screen.getByRole("link", { name: "these awesome people" })).toHaveAttribute(
      "href",
      "https://github.com/quillbright/clackwave/graphs/contributors?all=1",
    );
  });

  it("creates the log viewer only while Debug is open", async () => {
    const h = render_settings();
    expect(screen.queryByText("Export logs")).toBeNull();
    open("Debug");
    await waitFor(() => expect(screen.getByText("Export logs")).toBeInTheDocument());
    open("Debug");
    expect(screen.queryByText("Export logs")).toBeNull();
    expect(h.bridge.listener_count("logGeneration")).toBeGreaterThan(0);
  });
});
