import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { describe, expect, it } from "vitest";
import { default_snapshot } from "../bridge/defaults";
import { create_mock_bridge } from "../bridge/mock";
import { render_in_interface } from "../test-utils";
import { KeyboardVolumeSlider, MouseVolumeSlider, volume_percent } from "./VolumeSlider";

function render_slider(volume: number, config: Partial<ReturnType<typeof default_snapshot>["config"]["config"]>) {
  const snapshot = default_snapshot();
  Object.assign(snapshot.config.config, config);
  const bridge = create_mock_bridge({ snapshot });
  // The back end stores the kind's switch and answers with the settings.
  bridge.override("sound.setKindEnabled", ({ kind, value }) =>
    bridge.change_config((c) =>
      kind === "mouse" ? (c.enable_mouse_sound = value) : (c.enable_keyboard_sound = value),
    ),
  );
  const [value, set_value] = createSignal(volume);
  const moves: number[] = [];
  const harness = render_in_interface(
    () => (
      <>
        <KeyboardVolumeSlider volume={value()} on_change={(v) => (moves.push(v), set_value(v))} />
        <MouseVolumeSlider volume={0.5} />
      </>
    ),
    { bridge },
  );
  const range = document.getElementById("keyboard-volume-slider") as HTMLInputElement;
  return { ...harness, range, moves, percent: () => range.closest(".grid")!.querySelector("span.font-bold")! };
}

describe("volume_percent", () => {
  it.each([
    [0.57, 57],
    [1.0, 100],
    [2.0, 200],
    [0.0, 0],
    [0.505, 50],
    [Number.NaN, 0],
  ])("%f shows %i", (volume, expected) => expect(volume_percent(volume)).toBe(expected));
});

describe("VolumeSliderBase", () => {
  it.each([
    {
      name: "boost off at 100 %",
      volume: 1.0,
      boost: false,
      label: true,
      percent: "text-base-content",
      range: "range-primary",
      max: "1",
    },
    {
      name: "boost on at 150 %",
      volume: 1.5,
      boost: true,
      label: false,
      percent: "text-warning",
      range: "range-warning",
      max: "2",
    },
    {
      name: "boost off with a stored 150 %",
      volume: 1.5,
      boost: false,
      label: true,
      percent: "text-base-content",
      range: "range-warning",
      max: "1",
    },
  ])("$name", ({ volume, boost, label, percent, range, max }) => {
    const s = render_slider(volume, { enable_volume_boost: boost });
    expect(screen.queryAllByText("Volume", { exact: false }).length > 0).toBe(label);
    expect(s.percent()).toHaveTextContent(`${Math.trunc(volume * 100)}%`);
    expect(s.percent().className.split(" ")).toContain(percent);
    expect(s.range.className.split(" ")).toContain(range);
    expect(s.range.max).toBe(max);
  });

  it("hands every move to the parent", () => {
    const s = render_slider(0.5, {});
    fireEvent.input(s.range, { target: { value: "0.61" } });
    fireEvent.input(s.range, { target: { value: "0.62" } });
    expect(s.moves).toEqual([Math.fround(0.61), Math.fround(0.62)]);
    expect(s.percent()).toHaveTextContent("62%");
  });

  it("mutes and unmutes its own kind only", async () => {
    const s = render_slider(1.5, { enable_volume_boost: true, enable_keyboard_sound: false });
    expect(s.range).toBeDisabled();
    // The warning colour wins over the dimmed look.
    expect(s.percent().className.split(" ")).toContain("text-warning");
    const [keyboard_button] = screen.getAllByRole("button");
    expect(keyboard_button).toHaveAccessibleName("Unmute");
    expect(keyboard_button.className.split(" ")).toContain("btn-active");
    fireEvent.click(keyboard_button);
    await waitFor(() => expect(s.range).not.toBeDisabled());
    expect(s.bridge.calls.filter((c) => c.method === "sound.setKindEnabled").map((c) => c.params)).toEqual([
      { kind: "keyboard", value: true },
    ]);
    expect(screen.getAllByRole("button").map((button) => button.getAttribute("aria-label"))).toEqual(["Mute", "Mute"]);
  });
});
