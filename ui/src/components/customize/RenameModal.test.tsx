import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { describe, expect, it, vi } from "vitest";
import { default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge } from "../../bridge/mock";
import { saved_theme } from "../../bridge/mock_records";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { RenameModal } from "./RenameModal";

function render_dialog(name = "Harbour") {
  const snapshot = default_snapshot();
  snapshot.saved_themes.saved_themes.themes.push(saved_theme("m1", name, "mine", { built_in: "Dim" }));
  const bridge = create_mock_bridge({ snapshot });
  const on_close = vi.fn();
  const h = render_in_interface(() => <RenameModal theme_id="m1" name={name} on_close={on_close} />, { bridge });
  const field = screen.getByRole("textbox", { name: "Name" }) as HTMLInputElement;
  const type = (value: string) => fireEvent.input(field, { target: { value } });
  const alert = () => screen.queryByRole("alert")?.textContent ?? null;
  return { ...h, on_close, field, type, alert };
}

describe("RenameModal", () => {
  it("opens with the name, focused, limited to 64 characters", () => {
    const d = render_dialog();
    expect(d.field.value).toBe("Harbour");
    expect(d.field.getAttribute("maxlength")).toBe("64");
    expect(document.activeElement).toBe(d.field);
  });

  it("stores the cleaned name but leaves the field as typed", async () => {
    const d = render_dialog();
    d.type("  Harbour    at   night ");
    fireEvent.keyDown(d.field, { key: "Enter" });
    await waitFor(() => expect(d.on_close).toHaveBeenCalledTimes(1));
    expect(calls_of(d.bridge, "themes.rename")).toEqual([{ id: "m1", name: "Harbour at night" }]);
    expect(d.field.value).toBe("  Harbour    at   night ");
  });

  it("an unchanged name saves and closes", async () => {
    const d = render_dialog();
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() => expect(d.on_close).toHaveBeenCalledTimes(1));
    expect(calls_of(d.bridge, "themes.rename")).toEqual([{ id: "m1", name: "Harbour" }]);
  });

  it("an empty name is refused in the dialog until the next change", async () => {
    const d = render_dialog();
    d.type(" \t ");
    fireEvent.keyDown(d.field, { key: "Enter" });
    await settle();
    expect(d.alert()).toBe("Give it a name first.");
    expect(calls_of(d.bridge, "themes.rename")).toEqual([]);
    d.type("H");
    expect(d.alert()).toBeNull();
    expect(d.on_close).not.toHaveBeenCalled();
  });

  it("the store's refusal stays in the dialog with the typed text", async () => {
    const d = render_dialog();
    d.bridge.fail_next(
      "themes.rename",
      "Your saved themes come from a newer Clackwave. Update Clackwave to change them.",
    );
    d.type("Harbour 2");
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() =>
      expect(d.alert()).toBe("Your saved themes come from a newer Clackwave. Update Clackwave to change them."),
    );
    expect(d.on_close).not.toHaveBeenCalled();
    expect(d.field.value).toBe("Harbour 2");
  });

  it("Escape keeps it open; Cancel and the backdrop close it without saving", () => {
    const d = render_dialog();
    fireEvent.keyDown(d.field, { key: "Escape" });
    fireEvent.keyDown(document, { key: "Escape" });
    expect(d.on_close).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Cancel"));
    fireEvent.click(document.querySelector(".modal-backdrop")!);
    expect(d.on_close).toHaveBeenCalledTimes(2);
    expect(calls_of(d.bridge, "themes.rename")).toEqual([]);
  });
});
