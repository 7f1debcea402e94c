import { fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge } from "../../bridge/mock";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { HomePage } from "./HomePage";

function render_home(volume = 0.5, mouse_volume = 0.7) {
  const snapshot = default_snapshot();
  snapshot.config.config.volume = volume;
  snapshot.config.config.mouse_volume = mouse_volume;
  const bridge = create_mock_bridge({
    snapshot,
    web_addresses: { website: "https://clackwave.app", pack_editor: "https://editor.example.org" },
  });
  // The back end stores the volume and answers with the settings.
  bridge.override("sound.saveVolume", ({ kind, volume }) =>
    bridge.change_config((c) => (kind === "mouse" ? (c.mouse_volume = volume) : (c.volume = volume))),
  );
  const harness = render_in_interface(() => <HomePage />, { bridge });
  const saves = () => calls_of(bridge, "sound.saveVolume");
  const previews = () => calls_of(bridge, "sound.previewVolume");
  const slider = document.getElementById("keyboard-volume-slider") as HTMLInputElement;
  return { ...harness, saves, previews, slider };
}

const move = (slider: HTMLInputElement, value: string) => fireEvent.input(slider, { target: { value } });

describe("HomePage", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("sends both stored volumes to the engine when opened, and settles them with a save each", async () => {
    const h = render_home(0.5, 0.7);
    expect(h.previews()).toEqual([
      { kind: "keyboard", volume: 0.5 },
      { kind: "mouse", volume: 0.7 },
    ]);
    expect(h.saves()).toEqual([]);
    await vi.advanceTimersByTimeAsync(150);
    expect(h.saves()).toEqual([
      { kind: "keyboard", volume: 0.5 },
      { kind: "mouse", volume: 0.7 },
    ]);
  });

  it("a drag reaches the engine at every step and is saved once, 150 ms after the last", async () => {
    const h = render_home();
    await vi.advanceTimersByTimeAsync(150);
    const saves_before = h.saves().length;
    for (const value of ["0.55", "0.6", "0.65", "0.7", "0.75", "0.8"]) {
      move(h.slider, value);
      await vi.advanceTimersByTimeAsync(20);
    }
    expect(
      h
        .previews()
        .slice(2)
        .map((p) => p.volume),
    ).toEqual([0.55, 0.6, 0.65, 0.7, 0.75, 0.8].map(Math.fround));
    expect(h.saves().length).toBe(saves_before);
    await vi.advanceTimersByTimeAsync(129);
    expect(h.saves().length).toBe(saves_before);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.saves().slice(saves_before)).toEqual([{ kind: "keyboard", volume: Math.fround(0.8) }]);
    await settle();
    expect(h.state.config.volume).toBe(Math.fround(0.8));
  });

  it("two moves 200 ms apart are saved twice, each with its own value", async () => {
    const h = render_home();
    await vi.advanceTimersByTimeAsync(150);
    const before = h.saves().length;
    move(h.slider, "0.3");
    await vi.advanceTimersByTimeAsync(200);
    move(h.slider, "0.4");
    await vi.advanceTimersByTimeAsync(200);
    expect(h.saves().slice(before)).toEqual([
      { kind: "keyboard", volume: Math.fround(0.3) },
      { kind: "keyboard", volume: Math.fround(0.4) },
    ]);
  });

  it("a move just before leaving the page is still saved", async () => {
    const h = render_home();
    await vi.advanceTimersByTimeAsync(150);
    move(h.slider, "0.9");
    h.result.unmount();
    await vi.advanceTimersByTimeAsync(150);
    expect(h.saves().at(-1)).toEqual({ kind: "keyboard", volume: Math.fround(0.9) });
  });

  it("the master switch turns all sounds off and shows the stored setting", async () => {
    const h = render_home();
    h.bridge.override("sound.setEnabled", ({ value }) => h.bridge.change_config((c) => (c.enable_sound = value)));
    const toggle = screen.getByRole("checkbox") as HTMLInputElement;
    expect(toggle).toBeChecked();
    fireEvent.change(toggle, { target: { checked: false } });
    await settle();
    expect(h.bridge.calls.filter((c) => c.method === "sound.setEnabled").map((c) => c.params)).toEqual([
      { value: false },
    ]);
    expect(toggle).not.toBeChecked();
    // A change made elsewhere (the shortcut, the tray) shows too.
    h.bridge.push(
      "config",
      h.bridge.change_config((c) => (c.enable_sound = true)),
    );
    expect(toggle).toBeChecked();
  });

  it("stays up when the back end refuses the pack list and the addresses", async () => {
    vi.useRealTimers();
    const bridge = create_mock_bridge();
    const { BridgeError } = await import("../../bridge/client");
    bridge.override("packs.list", new BridgeError("Unknown command packs.list."));
    bridge.override("app.webAddresses", new BridgeError("Unknown command app.webAddresses."));
    render_in_interface(() => <HomePage />, { bridge });
    await settle();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(document.getElementById("soundpack-btn-Keyboard")).toHaveTextContent("No sound packs available");
    expect(screen.getByText("Enable all sounds")).toBeInTheDocument();
    expect(screen.getByText("Open").closest("a")).not.toHaveAttribute("href");
  });

  it("links to the online pack editor with the page's query", async () => {
    render_home();
    await settle();
    expect(screen.getByRole("link", { name: /Open/ })).toHaveAttribute(
      "href",
      "https://editor.example.org?utm_source=clackwave&utm_medium=app&utm_campaign=home",
    );
  });
});
