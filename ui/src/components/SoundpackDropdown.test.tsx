import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { create_mock_bridge } from "../bridge/mock";
import { default_snapshot, pack_entry } from "../bridge/defaults";
import { calls_of, render_in_interface } from "../test-utils";
import { KeyboardSoundpackSelector, MouseSoundpackSelector } from "./SoundpackSelector";

function bridge_with(config_change: (c: ReturnType<typeof default_snapshot>["config"]["config"]) => void = () => {}) {
  const snapshot = default_snapshot();
  config_change(snapshot.config.config);
  const bridge = create_mock_bridge({ snapshot });
  // The back end puts the pack in use and answers with the settings.
  bridge.override("packs.select", ({ kind, id }) =>
    bridge.change_config((c) => (kind === "mouse" ? (c.mouse_soundpack = id) : (c.keyboard_soundpack = id))),
  );
  return bridge;
}

const trigger = (kind: string) => document.getElementById(`soundpack-btn-${kind}`) as HTMLButtonElement;
const random_button = () => screen.getByTitle("Pick a random sound pack");

describe("SoundpackDropdown", () => {
  it("shows the pack in use and lists the starred packs newest first", async () => {
    const bridge = bridge_with((c) => {
      c.pinned_soundpacks = ["keyboard/eg-oreo", "keyboard/cherry-blue"];
      c.soundpack_added_at = { "keyboard/cherry-blue": 20, "keyboard/eg-oreo": 10 };
      c.soundpacks_seen = ["keyboard/eg-oreo"];
    });
    render_in_interface(() => <KeyboardSoundpackSelector />, { bridge });
    await waitFor(() => expect(trigger("Keyboard")).toHaveTextContent("EG Oreo"));
    expect(trigger("Keyboard")).toHaveTextContent("by Clackwave");
    await userEvent.click(trigger("Keyboard"));
    const rows = screen.getAllByRole("button").filter((b) => b.className.includes("btn-lg"));
    expect(rows.map((r) => r.textContent)).toEqual(["CMCherry MX BlueNewby Kim", "EOEG Oreoby Clackwave"]);
    // The pack in use is marked and cannot be chosen again.
    expect(rows[1]).toBeDisabled();
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toBeInTheDocument();
    expect(screen.getByText("Star more packs on the Sound packs page to list them here.")).toBeInTheDocument();
  });

  it("choosing a pack closes the list, clears the search and puts the pack in use once", async () => {
    const bridge = bridge_with((c) => (c.pinned_soundpacks = ["keyboard/eg-oreo", "keyboard/cherry-blue"]));
    render_in_interface(() => <KeyboardSoundpackSelector />, { bridge });
    await waitFor(() => expect(trigger("Keyboard")).not.toBeDisabled());
    await userEvent.click(trigger("Keyboard"));
    await userEvent.type(screen.getByPlaceholderText("Search keyboard sound packs..."), "CHERRY");
    await userEvent.click(screen.getByText("Cherry MX Blue"));
    expect(screen.queryByPlaceholderText("Search keyboard sound packs...")).toBeNull();
    await waitFor(() => expect(trigger("Keyboard")).toHaveTextContent("Cherry MX Blue"));
    expect(bridge.calls.filter((c) => c.method === "packs.select").map((c) => c.params)).toEqual([
      { kind: "keyboard", id: "keyboard/cherry-blue" },
    ]);
    // Opening again starts with an empty search.
    await userEvent.click(trigger("Keyboard"));
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toHaveValue("");
  });

  it("keeps the search when closed by the trigger and clears it by the backdrop", async () => {
    const bridge = bridge_with();
    render_in_interface(() => <KeyboardSoundpackSelector />, { bridge });
    await waitFor(() => expect(trigger("Keyboard")).not.toBeDisabled());
    await userEvent.click(trigger("Keyboard"));
    await userEvent.type(screen.getByPlaceholderText("Search keyboard sound packs..."), "zzz");
    expect(screen.getByText("No keyboard sound packs found")).toBeInTheDocument();
    await userEvent.click(trigger("Keyboard"));
    await userEvent.click(trigger("Keyboard"));
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toHaveValue("zzz");
    fireEvent.click(document.querySelector(".fixed.inset-0.z-40")!);
    await userEvent.click(trigger("Keyboard"));
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toHaveValue("");
  });

  it("Escape closes the list like the backdrop and gives the focus back to the trigger", async () => {
    render_in_interface(() => <KeyboardSoundpackSelector />, { bridge: bridge_with() });
    await waitFor(() => expect(trigger("Keyboard")).not.toBeDisabled());
    await userEvent.click(trigger("Keyboard"));
    await userEvent.type(screen.getByPlaceholderText("Search keyboard sound packs..."), "eg{Escape}");
    expect(screen.queryByPlaceholderText("Search keyboard sound packs...")).toBeNull();
    expect(trigger("Keyboard")).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toHaveValue("");
  });

  it("Tab out of the list closes it like the backdrop; Tab within it keeps it open", async () => {
    const bridge = bridge_with((c) => (c.pinned_soundpacks = ["keyboard/eg-oreo", "keyboard/cherry-blue"]));
    render_in_interface(
      () => (
        <>
          <KeyboardSoundpackSelector />
          <input type="range" aria-label="Volume" />
        </>
      ),
      { bridge },
    );
    await waitFor(() => expect(trigger("Keyboard")).not.toBeDisabled());
    await userEvent.click(trigger("Keyboard"));
    await userEvent.type(screen.getByPlaceholderText("Search keyboard sound packs..."), "e");
    await userEvent.tab();
    expect(document.activeElement?.textContent).toContain("Cherry MX Blue");
    await userEvent.tab({ shift: true });
    await userEvent.tab({ shift: true });
    expect(trigger("Keyboard")).toHaveFocus();
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toBeInTheDocument();
    await userEvent.tab();
    await userEvent.tab();
    await userEvent.tab();
    expect(screen.getByLabelText("Volume")).toHaveFocus();
    expect(screen.queryByPlaceholderText("Search keyboard sound packs...")).toBeNull();
    expect(trigger("Keyboard")).toHaveAttribute("aria-expanded", "false");
    await userEvent.click(trigger("Keyboard"));
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toHaveValue("");
  });

  it("with no pack of the kind: nothing to open, nothing to pick", async () => {
    const bridge = bridge_with();
    bridge.records.packs.soundpacks = bridge.records.packs.soundpacks.filter((p) => p.soundpack_type !== "Mouse");
    render_in_interface(() => <MouseSoundpackSelector />, { bridge });
    await waitFor(() => expect(trigger("Mouse")).toHaveTextContent("No sound packs available"));
    expect(trigger("Mouse")).toBeDisabled();
    expect(random_button()).toBeDisabled();
  });

  it("shows an unstarred pack in use in the trigger only, and never picks it at random", async () => {
    const bridge = bridge_with((c) => {
      c.keyboard_soundpack = "keyboard/cherry-blue";
    });
    bridge.records.packs.soundpacks.push(pack_entry("keyboard/third", "Third"));
    bridge.records.packs.default_pins.push("keyboard/third");
    render_in_interface(() => <KeyboardSoundpackSelector />, { bridge });
    await waitFor(() => expect(trigger("Keyboard")).toHaveTextContent("Cherry MX Blue"));
    for (let i = 0; i < 8; i++) {
      await userEvent.click(random_button());
      await waitFor(() => expect(random_button()).not.toBeDisabled());
    }
    const picked = bridge.calls.filter((c) => c.method === "packs.select").map((c) => (c.params as { id: string }).id);
    expect(picked).toHaveLength(8);
    // Each pick changes the pack: never the one in use at that moment.
    let in_use = "keyboard/cherry-blue";
    for (const id of picked) {
      expect(id).not.toBe(in_use);
      expect(["keyboard/eg-oreo", "keyboard/third"]).toContain(id);
      in_use = id;
    }
    await userEvent.click(trigger("Keyboard"));
    expect(screen.queryByText("Cherry MX Blue", { selector: ".btn-lg *" })).toBeNull();
  });

  it("names a pack that is gone as a pack to select", async () => {
    const bridge = bridge_with((c) => (c.mouse_soundpack = "mouse/gone"));
    render_in_interface(() => <MouseSoundpackSelector />, { bridge });
    await waitFor(() => expect(trigger("Mouse")).toHaveTextContent("Select a mouse sound pack..."));
    expect(calls_of(bridge, "packs.select")).toEqual([]);
  });
});
