import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import type { LibraryPack, PackInstallState } from "../../bridge/protocol";
import { render_in_interface, settle } from "../../test-utils";
import { install_note, LibraryInstallModal, size_text } from "./LibraryInstallModal";

const ID = "kx-0123456789abcdef0123456789abcdef";
const pack = (overrides: Partial<LibraryPack> = {}): LibraryPack => ({
  id: ID,
  name: "Cream <b>",
  author: "Ana",
  type: null,
  category: "keyboard",
  revision: 7,
  checksum: "0".repeat(64),
  zipSize: 1_048_576,
  ...overrides,
});

function setup(install_state: PackInstallState = { state: "not_installed" }, record: LibraryPack = pack()) {
  const harness = render_in_interface(() => <LibraryInstallModal />);
  harness.bridge.override("library.lookupPack", () => ({ pack: record, install_state }));
  harness.bridge.override("library.installPack", { name: "Cream Switches" });
  const link = async (id = ID) => {
    harness.bridge.push("packLink", { pack_id: id });
    await settle();
  };
  const title = () => screen.queryByRole("heading")?.textContent ?? null;
  return { ...harness, link, title };
}

describe("LibraryInstallModal", () => {
  it.each([
    [0, "0 KB"],
    [1, "1 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [2_500_000, "2.4 MB"],
  ])("size %i shows %s", (bytes, text) => {
    expect(size_text(bytes)).toBe(text);
  });

  it.each<[PackInstallState, string]>([
    [{ state: "not_installed" }, "Only install sound packs you trust."],
    [{ state: "installed", version: 3 }, "You have version 3. Updating replaces it."],
    [{ state: "installed", version: null }, "You already have this pack. Updating replaces it."],
    [{ state: "up_to_date", version: 7 }, "You already have version 7 of this pack."],
  ])("note for %j", (install, note) => {
    expect(install_note(install)).toBe(note);
  });

  it("shows nothing until a link arrives, then offers the pack and installs it", async () => {
    const { bridge, link, title } = setup();
    expect(title()).toBeNull();
    await link();
    expect(title()).toBe("Install sound pack");
    expect(screen.getByText("Cream <b>")).toBeInTheDocument();
    expect(screen.getByText("by Ana")).toBeInTheDocument();
    expect(screen.getByText("Keyboard · Version 7 · 1.0 MB")).toBeInTheDocument();
    await userEvent.click(screen.getByText("Install"));
    await settle();
    expect(bridge.calls.find((c) => c.method === "library.installPack")?.params).toEqual({ pack_id: ID });
    expect(title()).toBe("Sound pack installed");
    expect(screen.getByText("Installed Cream Switches. Pick it on the Home page to hear it.")).toBeInTheDocument();
    await userEvent.click(screen.getByText("Close"));
    expect(title()).toBeNull();
  });

  it("offers an update of an installed copy, and only a Close for an up-to-date one", async () => {
    const update = setup({ state: "installed", version: null }, pack({ type: "mouse", category: "keyboard" }));
    await update.link();
    expect(update.title()).toBe("Update sound pack");
    expect(screen.getByText(/^Mouse · Version 7/)).toBeInTheDocument();
    await userEvent.click(screen.getByText("Update"));
    await settle();
    expect(update.title()).toBe("Sound pack updated");
    expect(screen.getByText("Updated Cream Switches. Pick it on the Home page to hear it.")).toBeInTheDocument();
    update.result.unmount();

    const current = setup({ state: "up_to_date", version: 7 });
    await current.link();
    expect(current.title()).toBe("Install sound pack");
    expect(screen.queryByText("Install", { selector: "button" })).toBeNull();
    expect(screen.getByText("Cancel")).toBeInTheDocument();
  });

  it("ignores links while busy; takes a new one after a failure", async () => {
    const { bridge, link, title } = setup();
    await link();
    await link("kx-ffffffffffffffffffffffffffffffff");
    expect(bridge.calls.filter((c) => c.method === "library.lookupPack")).toHaveLength(1);
    await userEvent.click(screen.getByText("Cancel"));
    bridge.fail_next("library.lookupPack", "This sound pack is not in the library any more.");
    await link();
    expect(screen.getByRole("alert").textContent).toBe("This sound pack is not in the library any more.");
    await link();
    expect(title()).toBe("Install sound pack");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("cannot be closed while installing; shows the install's failure", async () => {
    const { bridge, link, title, result } = setup();
    let fail!: (e: Error) => void;
    bridge.override("library.installPack", () => new Promise((_ok, no) => (fail = no)));
    await link();
    await userEvent.click(screen.getByText("Install"));
    expect(screen.getByText("Installing...")).toBeInTheDocument();
    expect(screen.getByText("Close")).toBeDisabled();
    await userEvent.click(result.container.querySelector(".modal-backdrop")!);
    await userEvent.keyboard("{Escape}");
    expect(title()).toBe("Install sound pack");
    const { BridgeError } = await import("../../bridge/client");
    fail(new BridgeError("This sound pack is too large to install."));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("This sound pack is too large to install.");
  });

  it("shows only the latest lookup's outcome after the backdrop closed a running lookup", async () => {
    const { bridge, result, title } = setup();
    const answers: ((v: { pack: LibraryPack; install_state: PackInstallState }) => void)[] = [];
    bridge.override("library.lookupPack", () => new Promise((ok) => answers.push(ok)));
    bridge.push("packLink", { pack_id: ID });
    await settle();
    expect(screen.getByText("Looking up the sound pack...")).toBeInTheDocument();
    // Every button is disabled while looking up: the box itself holds the focus.
    expect(document.activeElement?.classList.contains("modal-box")).toBe(true);
    await userEvent.click(result.container.querySelector(".modal-backdrop")!);
    expect(title()).toBeNull();
    bridge.push("packLink", { pack_id: ID });
    await settle();
    answers[1]!({ pack: pack({ name: "Newer" }), install_state: { state: "not_installed" } });
    await settle();
    answers[0]!({ pack: pack({ name: "Older" }), install_state: { state: "not_installed" } });
    await settle();
    expect(screen.getByText("Newer")).toBeInTheDocument();
    expect(screen.queryByText("Older")).toBeNull();
  });
});
