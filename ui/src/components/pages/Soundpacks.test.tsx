import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { create_mock_bridge } from "../../bridge/mock";
import { calls_of, render_in_interface } from "../../test-utils";
import { Soundpacks } from "./Soundpacks";

const tab = (name: string) =>
  screen.getByText(name, { selector: "label.tab" }).querySelector("input") as HTMLInputElement;
const panel = (name: string) => screen.getByText(name, { selector: "label.tab" }).nextElementSibling as HTMLElement;

describe("Soundpacks", () => {
  it("lists each pack on its own kind's tab and logs the counts", async () => {
    const h = render_in_interface(() => <Soundpacks />);
    await waitFor(() => expect(within(panel("Mouse")).getByText("Ping")).toBeInTheDocument());
    expect(within(panel("Keyboard")).queryByText("Ping")).toBeNull();
    expect(within(panel("Keyboard")).getByText("Cherry MX Blue")).toBeInTheDocument();
    expect(h.lines()).toContain("🔄 Filtered: 2 keyboard, 1 mouse soundpacks");
    expect(tab("Keyboard").checked).toBe(true);
  });

  it("an Add clicked before the import dialog came opens it all the same", () => {
    render_in_interface(() => <Soundpacks />);
    expect(document.getElementById("soundpack_import_modal")).toBeNull();
    fireEvent.click(within(panel("Keyboard")).getByRole("button", { name: /Add/ }));
    expect(document.getElementById("soundpack_import_modal")).toHaveAttribute("open");
  });

  it("the tabs switch; Mouse then Manage leaves Manage chosen", () => {
    render_in_interface(() => <Soundpacks />);
    fireEvent.change(tab("Mouse"), { target: { checked: true } });
    fireEvent.change(tab("Manage"), { target: { checked: true } });
    expect([tab("Keyboard").checked, tab("Mouse").checked, tab("Manage").checked]).toEqual([false, false, true]);
  });

  it("an import opened from the Mouse table goes to the mouse folder", async () => {
    const bridge = create_mock_bridge();
    bridge.override("files.choose", { token: "zip-1", file_name: "pack.zip" });
    bridge.override("packs.checkZip", { pack_id: "my-pack" });
    bridge.override("packs.zipInstallPlan", { mode: "install" });
    bridge.override("packs.installZip", { name: "My Pack" });
    render_in_interface(() => <Soundpacks />, { bridge });
    // The tabs not shown at first and the dialog come a frame later.
    expect(document.getElementById("soundpack_import_modal")).toBeNull();
    fireEvent.click(await within(panel("Mouse")).findByRole("button", { name: /Add/ }));
    expect(tab("Mouse").checked).toBe(true);
    const dialog = document.getElementById("soundpack_import_modal")!;
    await waitFor(() => expect(dialog).toHaveAttribute("open"));
    fireEvent.click(within(dialog).getByRole("button", { name: /Select file/ }));
    // The dialog pauses between its steps.
    await waitFor(() => expect(calls_of(bridge, "packs.installZip")).toHaveLength(1), { timeout: 15000 });
    expect(calls_of(bridge, "packs.zipInstallPlan")).toEqual([{ token: "zip-1", kind_hint: 1 }]);
    expect(calls_of(bridge, "packs.installZip")[0]).toMatchObject({ kind_hint: 1 });
  });
});
