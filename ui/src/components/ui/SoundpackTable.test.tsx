import { fireEvent, screen, within } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { pack_entry } from "../../bridge/defaults";
import type { SoundpackMetadata } from "../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { SoundpackTable } from "./SoundpackTable";

const PINS = ["keyboard/eg-oreo", "mouse/ping"];
const PACKS = [
  pack_entry("keyboard/eg-oreo", "EG Oreo", { author: "Clackwave" }),
  pack_entry("keyboard/cream", "Cream", { icon: "/soundpack-images/keyboard/cream/icon.png", tags: ["linear"] }),
  pack_entry("keyboard/blank", "Blank", { icon: "" }),
];

function setup(packs: SoundpackMetadata[] = PACKS, on_add?: (e: MouseEvent) => void) {
  const harness = render_in_interface(() => <SoundpackTable soundpacks={packs} kind_label="Keyboard" default_pins={PINS} on_add={on_add} />);
  // The back end's rescan raises the refresh counter and answers with it (no push).
  harness.bridge.override("packs.refresh", () => ({ counter: ++harness.bridge.records.snapshot.refresh }));
  const rows = () => screen.queryAllByRole("row").map((row) => row.querySelector(".font-medium")!.textContent);
  const row = (name: string) => screen.getByText(name, { selector: ".font-medium" }).closest("tr")!;
  return { ...harness, rows, row };
}

describe("SoundpackTable", () => {
  it("shows the no-pack text with the kind word as passed, whatever the search", () => {
    setup([]);
    expect(screen.getByText("No Keyboard sound pack found. You can add new sound packs by clicking the 'Add' button above.")).toBeInTheDocument();
    expect(screen.getByPlaceholderText("Search keyboard sound packs...")).toBeInTheDocument();
    expect(screen.queryByText("Add")).toBeNull();
  });

  it("filters by the search text and says when nothing matches", () => {
    const { rows } = setup();
    const search = screen.getByPlaceholderText("Search keyboard sound packs...");
    fireEvent.input(search, { target: { value: "LINEAR" } });
    expect(rows()).toEqual(["Cream"]);
    fireEvent.input(search, { target: { value: "zzz" } });
    expect(screen.getByText("No result match your search!")).toBeInTheDocument();
    expect((search as HTMLInputElement).value).toBe("zzz");
  });

  it("keeps every row while searching, so a keystroke builds no rows", () => {
    const { row } = setup();
    const before = row("Blank");
    const search = screen.getByPlaceholderText("Search keyboard sound packs...");
    fireEvent.input(search, { target: { value: "cream" } });
    expect(before.hidden).toBe(true);
    fireEvent.input(search, { target: { value: "" } });
    expect(row("Blank")).toBe(before);
    expect(before.hidden).toBe(false);
  });

  it("sorts recently added first and switches to name order", async () => {
    const { bridge, rows, row } = setup();
    bridge.push("config", bridge.change_config((c) => (c.soundpack_added_at = { "keyboard/blank": 5, "keyboard/cream": 9 })));
    expect(rows()).toEqual(["Cream", "Blank", "EG Oreo"]);
    const cream = row("Cream");
    await userEvent.click(screen.getByTitle("Sorted by recently added - click to change"));
    expect(rows()).toEqual(["Blank", "Cream", "EG Oreo"]);
    // The rows move, they are not built again, and stay in the table.
    expect(row("Cream")).toBe(cream);
    expect(cream.closest("table")).toBe(screen.getByRole("table"));
    expect(screen.getByTitle("Sorted by name - click to change")).toBeInTheDocument();
  });

  it("marks the pack in use over New, and New until a pack is selected", async () => {
    const { bridge, row } = setup();
    expect(within(row("EG Oreo")).getByText("In use")).toBeInTheDocument();
    expect(within(row("EG Oreo")).queryByText("New")).toBeNull();
    expect(within(row("Cream")).getByText("New")).toBeInTheDocument();
    expect(row("EG Oreo").querySelector("td")!.title).toBe("In use");
    bridge.override("packs.select", ({ id }) =>
      bridge.change_config((c) => {
        c.keyboard_soundpack = id;
        c.soundpacks_seen.push(id);
      }),
    );
    await userEvent.click(within(row("Cream")).getByTitle("Use this sound pack"));
    await settle();
    expect(bridge.calls.find((c) => c.method === "packs.select")?.params).toEqual({ kind: "keyboard", id: "keyboard/cream" });
    expect(within(row("Cream")).getByText("In use")).toBeInTheDocument();
    expect(within(row("Cream")).queryByText("New")).toBeNull();
    expect(within(row("EG Oreo")).queryByText("In use")).toBeNull();
  });

  it("does nothing when the pack in use is clicked", async () => {
    const { bridge, row } = setup();
    await userEvent.click(within(row("EG Oreo")).getByTitle("In use"));
    expect(bridge.calls.some((c) => c.method === "packs.select")).toBe(false);
  });

  it("shows the cover image, or the generated cover for a missing or empty icon", () => {
    const { row } = setup();
    expect(within(row("Cream")).getByRole("img").getAttribute("src")).toBe("/soundpack-images/keyboard/cream/icon.png");
    expect(within(row("Blank")).queryByRole("img")).toBeNull();
    expect(row("Blank").querySelector("[aria-hidden=true]")).not.toBeNull();
  });

  it("stars by the default pins until the user has own pins of the kind", async () => {
    const { bridge, row } = setup();
    // The pins the back end answers with, one toggle after the other.
    const pins = [["keyboard/eg-oreo", "keyboard/cream"], ["keyboard/cream"]];
    bridge.override("packs.togglePin", () => bridge.change_config((c) => (c.pinned_soundpacks = pins.shift()!)));
    expect(within(row("EG Oreo")).getByTitle("Remove from the Home list")).toBeInTheDocument();
    expect(within(row("Cream")).getByTitle("Show on the Home list")).toBeInTheDocument();
    await userEvent.click(within(row("Cream")).getByTitle("Show on the Home list"));
    await settle();
    expect(within(row("Cream")).getByTitle("Remove from the Home list")).toBeInTheDocument();
    expect(within(row("EG Oreo")).getByTitle("Remove from the Home list")).toBeInTheDocument();
    await userEvent.click(within(row("EG Oreo")).getByTitle("Remove from the Home list"));
    await settle();
    // A default pin the user's own pins of its kind leave out is no star.
    expect(within(row("EG Oreo")).getByTitle("Show on the Home list")).toBeInTheDocument();
    expect(within(row("Cream")).getByTitle("Remove from the Home list")).toBeInTheDocument();
    expect(calls_of(bridge, "packs.togglePin")).toEqual([{ id: "keyboard/cream" }, { id: "keyboard/eg-oreo" }]);
  });

  it("refreshes: reloads the packs in use, rescans, and logs", async () => {
    const { bridge, lines, state } = setup();
    const before = state.refresh();
    await userEvent.click(screen.getByTitle("Refresh sound pack list"));
    await settle();
    expect(bridge.calls.map((c) => c.method).filter((m) => m.startsWith("packs."))).toEqual(["packs.reloadCurrent", "packs.refresh"]);
    expect(state.refresh()).toBe(before + 1);
    expect(lines()).toEqual(expect.arrayContaining(["🔄 Refreshing soundpack cache...", "✅ Soundpack cache refreshed"]));
  });

  it("calls on_add with the click", async () => {
    const on_add = vi.fn();
    setup(PACKS, on_add);
    await userEvent.click(screen.getByText("Add"));
    expect(on_add).toHaveBeenCalledWith(expect.any(MouseEvent));
  });

  it("deletes a custom pack after the confirmation and refreshes; built-in packs cannot be deleted", async () => {
    const { bridge, lines, row, state } = setup();
    expect(within(row("EG Oreo")).getByTitle("Delete this soundpack")).toBeDisabled();
    expect(document.querySelectorAll("dialog")).toHaveLength(0);
    await userEvent.click(within(row("Cream")).getByTitle("Delete this soundpack"));
    const dialog = document.getElementById("confirm_delete_modal_keyboard/cream") as HTMLDialogElement;
    expect(dialog.open).toBe(true);
    const before = state.refresh();
    await userEvent.click(within(dialog).getByText("Delete", { selector: "button" }));
    await settle();
    expect(bridge.calls.map((c) => c.method).filter((m) => m === "packs.delete" || m === "packs.refresh")).toEqual(["packs.delete", "packs.refresh"]);
    expect(bridge.calls.find((c) => c.method === "packs.delete")?.params).toEqual({ id: "keyboard/cream" });
    expect(lines()).toContain("✅ Successfully deleted soundpack: keyboard/cream");
    expect(state.refresh()).toBe(before + 1);
  });

  it("logs a failed delete and a failed folder opening", async () => {
    const { bridge, lines, row } = setup();
    bridge.fail_next("packs.delete", "Soundpack directory not found: /x");
    const dialog = () => document.getElementById("confirm_delete_modal_keyboard/blank") as HTMLDialogElement;
    await userEvent.click(within(row("Blank")).getByTitle("Delete this soundpack"));
    await userEvent.click(within(dialog()).getByText("Delete", { selector: "button" }));
    bridge.fail_next("packs.openFolder", "Soundpack folder does not exist: /y");
    await userEvent.click(within(row("Blank")).getByTitle("Open soundpack folder"));
    await settle();
    expect(lines()).toEqual(
      expect.arrayContaining([
        "❌ Failed to delete soundpack keyboard/blank: Soundpack directory not found: /x",
        "🔍 Soundpack info:",
        "   Name: Blank",
        "   ID: keyboard/blank",
        "   Folder path: keyboard/blank",
        "❌ Failed to open folder for soundpack Blank: Soundpack folder does not exist: /y",
      ]),
    );
  });
});
