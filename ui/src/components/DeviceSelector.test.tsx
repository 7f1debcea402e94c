import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { default_snapshot } from "../bridge/defaults";
import { create_mock_bridge } from "../bridge/mock";
import { calls_of, render_in_interface, settle } from "../test-utils";
import { AudioOutputSelector } from "./DeviceSelector";

function render_selector(selected: string | null = null) {
  const snapshot = default_snapshot();
  snapshot.config.config.selected_audio_device = selected;
  const bridge = create_mock_bridge({ snapshot });
  // The back end stores the choice and answers with the settings.
  bridge.override("devices.select", ({ id }) => bridge.change_config((c) => (c.selected_audio_device = id)));
  const harness = render_in_interface(() => <AudioOutputSelector />, { bridge });
  const radios = () => screen.queryAllByRole("radio") as HTMLInputElement[];
  const checked = () =>
    radios()
      .filter((r) => r.checked)
      .map((r) => r.closest("label")!.querySelector(".line-clamp-1")!.textContent);
  return { ...harness, radios, checked };
}

const USB = "output_name:9f8e7d6c5b4a3921";
const warning = () => screen.queryByText("⚠️ Selected device may not be available. Audio may not work properly.");

describe("DeviceSelector", () => {
  it("lists the devices under System Default and checks the saved one", async () => {
    const s = render_selector(USB);
    await waitFor(() => expect(s.radios()).toHaveLength(3));
    expect(screen.getByText("Audio Output Device")).toBeInTheDocument();
    expect(screen.getByText("Select the audio device for soundpack playback")).toBeInTheDocument();
    expect(screen.getByText(`Device ID: ${USB}`)).toBeInTheDocument();
    expect(screen.getByText("Use system default audio device")).toBeInTheDocument();
    expect(s.checked()).toEqual(["USB Headset"]);
  });

  it("a saved device that is not plugged in leaves System Default checked, and comes back with the device", async () => {
    const s = render_selector("output_name:0000000000000000");
    await waitFor(() => expect(s.radios()).toHaveLength(3));
    expect(s.checked()).toEqual(["System Default"]);
    expect(warning()).toBeNull();
    // The device appears: the back end pushes the new list.
    s.bridge.push("outputDevices", [
      ...s.bridge.records.devices,
      { id: "output_name:0000000000000000", name: "Dock speakers", is_default: false },
    ]);
    await waitFor(() => expect(s.checked()).toEqual(["Dock speakers"]));
    s.bridge.push("outputDevices", []);
    await waitFor(() => expect(screen.getByText("No audio devices found")).toBeInTheDocument());
  });

  it("choosing System Default stores no device and switches to the default", async () => {
    const s = render_selector(USB);
    await waitFor(() => expect(s.radios()).toHaveLength(3));
    fireEvent.click(s.radios()[0]!);
    await settle();
    expect(calls_of(s.bridge, "devices.select")).toEqual([{ id: null }]);
    expect(s.state.config.selected_audio_device).toBeNull();
    expect(calls_of(s.bridge, "devices.test")).toEqual([{ id: "default" }]);
    expect(s.checked()).toEqual(["System Default"]);
  });

  it("warns while the chosen device failed its test, from the stored result", async () => {
    const s = render_selector();
    s.bridge.override("devices.test", ({ id }) => id !== USB);
    await waitFor(() => expect(s.radios()).toHaveLength(3));
    fireEvent.click(s.radios()[2]!);
    await waitFor(() => expect(warning()).not.toBeNull());
    fireEvent.click(s.radios()[1]!);
    await waitFor(() => expect(warning()).toBeNull());
    s.bridge.override("devices.test", () => new Promise(() => {}));
    fireEvent.click(s.radios()[2]!);
    await waitFor(() => expect(warning()).not.toBeNull());
    expect(calls_of(s.bridge, "devices.select").map((p) => p.id)).toEqual([USB, "output_name:1a2b3c4d5e6f7081", USB]);
  });

  it("a refresh reloads the list; a failed load keeps the old rows with the error", async () => {
    const s = render_selector();
    await waitFor(() => expect(s.radios()).toHaveLength(3));
    s.bridge.fail_next("devices.outputs", "Failed to access device cache");
    await userEvent.click(screen.getByTitle("Refresh device list"));
    await waitFor(() =>
      expect(screen.getByText("Failed to load audio devices: Failed to access device cache")).toBeInTheDocument(),
    );
    expect(s.radios()).toHaveLength(3);
    expect(s.lines()).toContain("❌ [DeviceSelector] Failed to load cached devices: Failed to access device cache");
  });

  it("a failed refresh only logs", async () => {
    const s = render_selector();
    await waitFor(() => expect(s.radios()).toHaveLength(3));
    s.bridge.fail_next("devices.refresh", "no sound server");
    await userEvent.click(screen.getByTitle("Refresh device list"));
    await settle();
    expect(s.lines()).toEqual([
      "🔄 [DeviceSelector] User clicked refresh - re-enumerating devices...",
      "❌ [DeviceSelector] Failed to refresh audio cache: no sound server",
    ]);
    expect(calls_of(s.bridge, "devices.outputs")).toHaveLength(1);
    expect(screen.queryByText(/Failed to load audio devices/)).toBeNull();
  });

  it("stays on Loading devices... when the first read fails", async () => {
    const bridge = create_mock_bridge();
    bridge.fail_next("devices.outputs", "Failed to access device cache");
    render_in_interface(() => <AudioOutputSelector />, { bridge });
    await settle();
    expect(screen.getByText("Loading devices...")).toBeInTheDocument();
    expect(screen.queryByText(/Failed/)).toBeNull();
  });
});
