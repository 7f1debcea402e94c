import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { builtin_mood_sounds } from "../../bridge/defaults";
import { create_mock_bridge, type MockBridge } from "../../bridge/mock";
import type { AmbianceState } from "../../bridge/protocol";
import { after_frames, calls_of, render_in_interface, settle } from "../../test-utils";
import { mood_icon } from "../MoodSoundTile";
import { MoodPage } from "./MoodPage";

function render_mood(change: (mood: AmbianceState) => void = () => {}, bridge: MockBridge = create_mock_bridge()) {
  change(bridge.records.mood);
  const h = render_in_interface(() => <MoodPage />, { bridge });
  const tile = (name: string) => screen.getByText(name).closest(".rounded-box") as HTMLElement;
  const master = () => screen.getByLabelText("Mood volume") as HTMLInputElement;
  return { ...h, tile, master };
}

const own_sound = (id: string, name: string) => ({
  id,
  name,
  description: "Your sound",
  icon: "music",
  is_custom: true,
});

const quiet = "Mood is quiet while Clackwave is muted or your microphone is in use.";

describe("MoodPage", () => {
  afterEach(() => vi.useRealTimers());

  it("shows the tiles that can be in view first and the others a frame later", async () => {
    render_mood();
    await waitFor(() => expect(screen.getByText(builtin_mood_sounds()[0]!.name)).toBeInTheDocument());
    const tiles = () => document.querySelectorAll(".space-y-4 > .rounded-box").length;
    // 768 px high: six tiles of at least 86 px below the window's first 300 px.
    expect(tiles()).toBe(6);
    await after_frames();
    expect(tiles()).toBe(builtin_mood_sounds().length);
  });

  it.each([
    [{}, "Select at least one sound to play"],
    [{ rain: 0.5 }, "1 active sound"],
    [{ rain: 0.5, fire: 0.2 }, "2 active sounds"],
  ])("status for %j", async (active, text) => {
    render_mood((m) => {
      m.active = active;
      m.is_playing = false;
    });
    await waitFor(() => expect(screen.getByText(text)).toBeInTheDocument());
  });

  it.each([
    ["playing, muted by the key sounds", { is_playing: true, muted_by_sound: true, is_muted: false }, true, false],
    ["also muted by its own button", { is_playing: true, muted_by_sound: true, is_muted: true }, false, true],
    ["paused", { is_playing: false, muted_by_sound: true, is_muted: false }, false, true],
    ["playing", { is_playing: true, muted_by_sound: false, is_muted: false }, false, false],
  ])("%s", async (_name, flags, notice, master_disabled) => {
    const h = render_mood((m) => Object.assign(m, flags));
    await settle();
    expect(screen.queryByText(quiet) !== null).toBe(notice);
    expect(h.master().disabled).toBe(master_disabled);
  });

  it("shows volumes cut toward zero", async () => {
    const h = render_mood((m) => {
      m.global_volume = 0.505;
      m.active = { rain: 0.999 };
    });
    await waitFor(() => expect(within(h.tile("Rain")).getByText("99%")).toBeInTheDocument());
    expect(h.master().value).toBe("50");
    expect(screen.getByText("50%")).toBeInTheDocument();
  });

  it("a tile switches its sound and shows its volume while on", async () => {
    const h = render_mood((m) => (m.active = {}));
    h.bridge.override("mood.toggleSound", ({ id }) => ({ ...h.bridge.records.mood, active: { [id]: 0.5 } }));
    await settle();
    const forest = () => h.tile("Forest");
    expect(forest().className).toContain("bg-base-300 border-base-300");
    expect(within(forest()).queryByRole("slider")).toBeNull();
    fireEvent.change(within(forest()).getByRole("checkbox"), { target: { checked: true } });
    await waitFor(() => expect(forest().className).toContain("bg-base-100 border-base-100"));
    expect(within(forest()).getByText("50%")).toBeInTheDocument();
    expect(calls_of(h.bridge, "mood.toggleSound")).toEqual([{ id: "forest" }]);
    expect(screen.getByText("1 active sound")).toBeInTheDocument();
  });

  it("volume moves reach the mood player at once and are saved once, 150 ms after the last, also when the page is left", async () => {
    vi.useFakeTimers();
    const h = render_mood((m) => (m.active = { rain: 0.5 }));
    await vi.advanceTimersByTimeAsync(0);
    const rain = within(h.tile("Rain")).getByRole("slider");
    for (const value of ["60", "70", "80"]) {
      fireEvent.input(rain, { target: { value } });
      await vi.advanceTimersByTimeAsync(50);
    }
    fireEvent.input(h.master(), { target: { value: "40" } });
    expect(calls_of(h.bridge, "mood.setSoundVolume")).toEqual([
      { id: "rain", volume: 0.6 },
      { id: "rain", volume: 0.7 },
      { id: "rain", volume: 0.8 },
    ]);
    expect(calls_of(h.bridge, "mood.setGlobalVolume")).toEqual([{ percent: 40 }]);
    h.result.unmount();
    await vi.advanceTimersByTimeAsync(149);
    expect(calls_of(h.bridge, "mood.save")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls_of(h.bridge, "mood.save")).toHaveLength(1);
  });

  it("follows a mute made in the tray", async () => {
    const h = render_mood((m) => (m.is_playing = true));
    await settle();
    expect(screen.getByLabelText("Mute Mood")).toBeInTheDocument();
    h.bridge.push("mood", { ...h.bridge.records.mood, is_muted: true });
    await waitFor(() => expect(screen.getByLabelText("Unmute Mood")).toBeInTheDocument());
    expect(h.master()).toBeDisabled();
  });

  it("the play and mute buttons show what the mood player replies", async () => {
    const h = render_mood((m) => (m.is_playing = false));
    h.bridge.override("mood.togglePlaying", () => ({ ...h.bridge.records.mood, is_playing: true }));
    h.bridge.override("mood.toggleMute", () => ({ ...h.bridge.records.mood, is_playing: true, is_muted: true }));
    await settle();
    fireEvent.click(screen.getByLabelText("Play"));
    await waitFor(() => expect(screen.getByLabelText("Pause")).toBeInTheDocument());
    fireEvent.click(screen.getByLabelText("Mute Mood"));
    await waitFor(() => expect(screen.getByLabelText("Unmute Mood")).toBeInTheDocument());
    expect(h.bridge.calls.map((c) => c.method).filter((m) => m.startsWith("mood.toggle"))).toEqual([
      "mood.togglePlaying",
      "mood.toggleMute",
    ]);
  });

  it("only the user's own sounds can be removed", async () => {
    const h = render_mood((m) => {
      m.sounds.push({ id: "custom-a", name: "My rain", description: "Your sound", icon: "music", is_custom: true });
      m.active = { "custom-a": 0.5 };
    });
    h.bridge.override("mood.removeSound", () => ({
      ...h.bridge.records.mood,
      sounds: builtin_mood_sounds(),
      active: {},
    }));
    await waitFor(() => expect(screen.getByText("My rain")).toBeInTheDocument());
    expect(screen.getAllByTitle("Remove this sound")).toHaveLength(1);
    fireEvent.click(screen.getByTitle("Remove this sound"));
    await waitFor(() => expect(screen.queryByText("My rain")).toBeNull());
    expect(screen.getByText("Select at least one sound to play")).toBeInTheDocument();
    expect(calls_of(h.bridge, "mood.removeSound")).toEqual([{ id: "custom-a" }]);
  });

  describe("adding a sound", () => {
    const add_button = () => screen.getByRole("button", { name: /Add your own sound|Adding/ });

    it("a cancelled dialog changes nothing", async () => {
      const h = render_mood();
      fireEvent.click(add_button());
      await settle();
      expect(calls_of(h.bridge, "files.choose")).toEqual([{ purpose: "mood_sound" }]);
      expect(calls_of(h.bridge, "mood.importSound")).toEqual([]);
      expect(add_button()).toHaveTextContent("Add your own sound");
    });

    it("shows Adding... while the import runs, then the new sound", async () => {
      const bridge = create_mock_bridge();
      bridge.override("files.choose", { token: "t1", file_name: "rain.flac" });
      let finish!: () => void;
      const base = bridge.records.mood;
      bridge.override(
        "mood.importSound",
        () =>
          new Promise((resolve) => {
            finish = () =>
              resolve({ added: true, state: { ...base, sounds: [...base.sounds, own_sound("custom-t1", "rain")] } });
          }),
      );
      render_mood(() => {}, bridge);
      fireEvent.click(add_button());
      await waitFor(() => expect(add_button()).toHaveTextContent("Adding..."));
      expect(add_button()).toBeDisabled();
      finish();
      await waitFor(() => expect(screen.getByText("rain")).toBeInTheDocument());
      expect(add_button()).not.toBeDisabled();
    });

    it("the same sound twice stays one entry with a notice", async () => {
      const h = render_mood();
      h.bridge.override("files.choose", { token: "same", file_name: "a.mp3" });
      const mood = h.bridge.records.mood;
      const listed = { ...mood, sounds: [...mood.sounds, own_sound("custom-same", "My sound")] };
      // The back end adds the sound once and then finds it in the list.
      const answers = [
        { added: true, state: listed },
        { added: false, state: listed },
      ];
      h.bridge.override("mood.importSound", () => answers.shift()!);
      fireEvent.click(add_button());
      await waitFor(() => expect(screen.getByText("My sound")).toBeInTheDocument());
      fireEvent.click(add_button());
      await waitFor(() =>
        expect(h.state.notices.map((n) => [n.kind, n.message])).toEqual([
          ["success", "This sound is already in your list."],
        ]),
      );
      expect(screen.getAllByText("My sound")).toHaveLength(1);
    });

    it("a refused file shows the import's sentence and logs it", async () => {
      const h = render_mood();
      h.bridge.override("files.choose", { token: "bad", file_name: "notes.txt" });
      h.bridge.fail_next("mood.importSound", "This file is not a sound Clackwave can play.");
      fireEvent.click(add_button());
      await waitFor(() =>
        expect(h.state.notices.map((n) => [n.kind, n.message])).toEqual([
          ["error", "This file is not a sound Clackwave can play."],
        ]),
      );
      expect(h.lines()).toContain("Failed to add a Mood sound: This file is not a sound Clackwave can play.");
      expect(add_button()).toHaveTextContent("Add your own sound");
    });
  });
});

describe("mood_icon", () => {
  it("falls back to the pine for names it does not know, case included", () => {
    expect(mood_icon("Music")).toBe(mood_icon("tree-pine"));
    expect(mood_icon("unknown")).toBe(mood_icon("tree-pine"));
    expect(mood_icon("music")).not.toBe(mood_icon("tree-pine"));
    expect(mood_icon("toString")).toBe(mood_icon("tree-pine"));
  });
});
