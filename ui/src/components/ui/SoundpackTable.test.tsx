import { fireEvent, screen, within } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { pack_entry } from "../../bridge/defaults";
import type { SoundpackMetadata } from "../../bridge/protocol";
import { after_frames, calls_of, render_in_interface, settle } from "../../test-utils";
import { SoundpackTable } from "./SoundpackTable";

const PINS = ["keyboard/eg-oreo", "mouse/ping"];
const PACKS = [
  pack_entry("keyboard/eg-oreo", "EG Oreo", { author: "Clackwave" }),
  pack_entry("keyboard/cream", "Cream", { icon: "/soundpack-images/keyboard/cream/icon.png", tags: ["linear"] }),
  pack_entry("keyboard/blank", "Blank", { icon: "" }),
];

function setup(packs: SoundpackMetadata[] = PACKS, on_add?: (e: MouseEvent) => void) {
  const harness = render_in_interface(() => (
    <SoundpackTable soundpacks={packs} kind_label="Keyboard" default_pins={PINS} on_add={on_add} />
  ));
  // The back end's rescan raises the refresh counter and answers with it (no push).
  harness.bridge.override("packs.refresh", () => ({ counter: ++harness.bridge.records.snapshot.refresh }));
  const rows = () => screen.queryAllByRole("row").map((row) => row.querySelector(".font-medium")!.textContent);
  const row = (name: string) => screen.getByText(name, { selector: ".font-medium" }).closest("tr")!;
  return { ...harness, rows, row };
}

describe("SoundpackTable", () => {
  it("shows the no-pack text with the kind word as passed, whatever the search", () => {
    setup([]);
    expect(
      screen.getByText("No Keyboard sound pack found. You can add new sound packs by clicking the 'Add' button above."),
    ).toBeInTheDocument();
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

  it("keeps the row of a pack that still passes the search", () => {
    const { row } = setup();
    const before = row("Cream");
    const search = screen.getByPlaceholderText("Search keyboard sound packs...");
    fireEvent.input(search, { target: { value: "cream" } });
    expect(row("Cream")).toBe(before);
    fireEvent.input(search, { target: { value: "" } });
    expect(row("Cream")).toBe(before);
  });

  it("sorts recently added first and switches to name order", async () => {
    const { bridge, rows, row } = setup();
    bridge.push(
      "config",
      bridge.change_config((c) => (c.soundpack_added_at = { "keyboard/blank": 5, "keyboard/cream": 9 })),
    );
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
    expect(bridge.calls.find((c) => c.method === "packs.select")?.params).toEqual({
      kind: "keyboard",
      id: "keyboard/cream",
    });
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
    // Asked for at the size it is drawn, twice that on a HiDPI screen.
    const cover = within(row("Cream")).getByRole("img");
    expect(cover.getAttribute("src")).toBe("/soundpack-images/keyboard/cream/icon.png?size=32");
    expect(cover.getAttribute("srcset")).toBe("/soundpack-images/keyboard/cream/icon.png?size=64 2x");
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
    expect(bridge.calls.map((c) => c.method).filter((m) => m.startsWith("packs."))).toEqual([
      "packs.reloadCurrent",
      "packs.refresh",
    ]);
    expect(state.refresh()).toBe(before + 1);
    expect(lines()).toEqual(
      expect.arrayContaining(["🔄 Refreshing soundpack cache...", "✅ Soundpack cache refreshed"]),
    );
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
    expect(bridge.calls.map((c) => c.method).filter((m) => m === "packs.delete" || m === "packs.refresh")).toEqual([
      "packs.delete",
      "packs.refresh",
    ]);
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

describe("SoundpackTable with many packs", () => {
  const many = (count: number) =>
    Array.from({ length: count }, (_, i) =>
      pack_entry(`keyboard/p${String(i).padStart(3, "0")}`, `Pack ${String(i).padStart(3, "0")}`, { author: "A" }),
    );
  const setup_many = (count = 500) => {
    const packs = many(count);
    const harness = setup(packs);
    // Name order, so the table's order is the packs' order.
    fireEvent.click(screen.getByTitle("Sorted by recently added - click to change"));
    const box = () => screen.getByRole("table").parentElement as HTMLDivElement;
    const indices = () => screen.queryAllByRole("row").map((r) => Number(r.getAttribute("aria-rowindex")));
    const scroll_to = (top: number) => {
      box().scrollTop = top;
      fireEvent.scroll(box());
    };
    const row_of = (element: Element | null) => Number(element?.closest("tr")?.getAttribute("aria-rowindex"));
    return { ...harness, packs, box, indices, scroll_to, row_of };
  };

  it("builds the rows in view and a few more, and tells how many rows there are and where each stands", () => {
    const { indices } = setup_many();
    expect(screen.getByRole("table")).toHaveAttribute("aria-rowcount", "500");
    const first = indices();
    expect(first.length).toBeGreaterThan(5);
    expect(first.length).toBeLessThan(40);
    expect(first).toEqual(first.map((_, i) => i + 1));
    expect(screen.getAllByRole("row")[0]).toHaveTextContent("Pack 000");
    // The rows left out are one spacer, hidden from assistive technology.
    const spacers = [...screen.getByRole("table").querySelectorAll<HTMLElement>("tr[aria-hidden=true]")].filter(
      (tr) => tr.style.display !== "none",
    );
    expect(spacers).toHaveLength(1);
    expect(
      spacers[0]!.compareDocumentPosition(screen.getByText(`Pack ${String(first.length - 1).padStart(3, "0")}`)),
    ).toBe(Node.DOCUMENT_POSITION_PRECEDING);
    expect((spacers[0]!.firstElementChild as HTMLElement).style.height).toBe(`${(500 - first.length) * 53}px`);
  });

  it("builds the rows of the place scrolled to, numbered in the whole table", () => {
    const { indices, scroll_to } = setup_many();
    scroll_to(200 * 53);
    const shown = indices();
    expect(shown[0]).toBeLessThanOrEqual(201);
    expect(shown[shown.length - 1]).toBeGreaterThan(201);
    expect(screen.getByText("Pack 200").closest("tr")).toHaveAttribute("aria-rowindex", "201");
    expect(screen.queryByText("Pack 000")).toBeNull();
    scroll_to(1_000_000);
    expect(indices().at(-1)).toBe(500);
    expect(screen.getByText("Pack 499")).toBeInTheDocument();
  });

  it("counts and numbers only the packs that pass the search", () => {
    const { indices } = setup_many();
    fireEvent.input(screen.getByPlaceholderText("Search keyboard sound packs..."), { target: { value: "pack 4" } });
    expect(screen.getByRole("table")).toHaveAttribute("aria-rowcount", "100");
    expect(screen.getAllByRole("row")[0]).toHaveTextContent("Pack 400");
    expect(indices()[0]).toBe(1);
  });

  it("builds only the rows in view for the first frame and after a search, then a few beyond them", async () => {
    const { indices } = setup_many();
    const first = indices();
    await after_frames();
    const then = indices();
    expect(then.length).toBeGreaterThan(first.length);
    expect(then.slice(0, first.length)).toEqual(first);
    expect(then).toEqual(then.map((_, i) => i + 1));
    // A search that changes the rows builds those in view first too.
    fireEvent.input(screen.getByPlaceholderText("Search keyboard sound packs..."), { target: { value: "pack 4" } });
    expect(indices()).toHaveLength(first.length);
    expect(screen.getAllByRole("row")[0]).toHaveTextContent("Pack 400");
    await after_frames();
    expect(indices()).toHaveLength(then.length);
  });

  it("Tab walks from row to row past the rows first built, and Shift+Tab back", async () => {
    const { indices, row_of } = setup_many();
    await after_frames();
    const last_built = indices().at(-1)!;
    screen.getByText("Pack 000").closest("td")!.focus();
    // Each row: the cell that puts the pack in use, then its three buttons.
    for (let i = 0; i < 4 * (last_built + 3); i++) await userEvent.tab();
    expect(row_of(document.activeElement)).toBe(last_built + 4);
    expect(document.activeElement).toHaveAttribute("title", "Use this sound pack");
    // The rows the focus passed are dropped again: the page keeps the
    // rows in view and the focused row with its neighbours.
    expect(indices()).not.toContain(last_built + 1);
    await userEvent.tab({ shift: true });
    expect(row_of(document.activeElement)).toBe(last_built + 3);
    expect(document.activeElement).toHaveAttribute("title", "Delete this soundpack");
  }, 30_000);

  it("keeps the focused row, and the focus in it, while the view moves away", async () => {
    const { scroll_to, row_of } = setup_many();
    await after_frames();
    const pin = within(screen.getByText("Pack 003").closest("tr")!).getByTitle("Show on the Home list");
    pin.focus();
    fireEvent.focusIn(pin);
    scroll_to(400 * 53);
    expect(screen.getByText("Pack 400")).toBeInTheDocument();
    expect(pin.isConnected).toBe(true);
    expect(document.activeElement).toBe(pin);
    expect(row_of(pin)).toBe(4);
    // Its neighbours stay too, so Tab and Shift+Tab find the next row.
    expect(screen.getByText("Pack 002")).toBeInTheDocument();
    expect(screen.getByText("Pack 004")).toBeInTheDocument();
    expect(screen.queryByText("Pack 010")).toBeNull();
    // Back where it was: the view takes the row in again, focus and all.
    scroll_to(0);
    expect(document.activeElement).toBe(pin);
    expect(screen.getByText("Pack 010")).toBeInTheDocument();
  });

  it("keeps a pack's loading with the pack, not with the row that showed it, while the search changes", async () => {
    const { bridge } = setup_many();
    await after_frames();
    // The selection answers when the test says.
    let answer = () => {};
    bridge.override(
      "packs.select",
      ({ id }) =>
        new Promise((resolve) => (answer = () => resolve(bridge.change_config((c) => (c.keyboard_soundpack = id))))),
    );
    const spinning = () =>
      screen
        .queryAllByRole("row")
        .filter((row) => row.querySelector(".loading-spinner") !== null)
        .map((row) => row.querySelector(".font-medium")!.textContent);
    await userEvent.click(screen.getByText("Pack 001").closest("td")!);
    expect(spinning()).toEqual(["Pack 001"]);
    // Typed in the search: the rows of the packs that left show others.
    const search = screen.getByPlaceholderText("Search keyboard sound packs...");
    await userEvent.type(search, "pack 4");
    expect(screen.getAllByRole("row")[0]).toHaveTextContent("Pack 400");
    expect(screen.queryByText("Pack 001")).toBeNull();
    expect(spinning()).toEqual([]);
    await userEvent.clear(search);
    expect(spinning()).toEqual(["Pack 001"]);
    answer();
    await settle();
    expect(spinning()).toEqual([]);
    expect(within(screen.getByText("Pack 001").closest("tr")!).getByText("In use")).toBeInTheDocument();
  });

  it("keeps the focus when the view comes back to the focused row from far away", () => {
    const { scroll_to } = setup_many();
    scroll_to(100 * 53);
    const cell = screen.getByText("Pack 100").closest("td")!;
    cell.focus();
    scroll_to(400 * 53);
    scroll_to(90 * 53);
    expect(cell.isConnected).toBe(true);
    expect(document.activeElement).toBe(cell);
    expect(screen.getByText("Pack 090")).toBeInTheDocument();
  });
});
