import { render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ConfirmDeleteModal, open_confirm_delete_dialog } from "./ConfirmDeleteModal";

describe("ConfirmDeleteModal", () => {
  it("opens by the pack's id, and only Delete confirms", async () => {
    const on_confirm = vi.fn();
    render(() => (
      <ConfirmDeleteModal
        id="confirm_delete_modal_keyboard/a"
        soundpack_name={'Bad "<i>name</i>'}
        on_confirm={on_confirm}
      />
    ));
    const dialog = document.getElementById("confirm_delete_modal_keyboard/a") as HTMLDialogElement;
    expect(dialog.open).toBe(false);
    open_confirm_delete_dialog("keyboard/a");
    expect(dialog.open).toBe(true);
    expect(screen.getByText(/This action cannot be undone/).textContent).toBe(
      'This action cannot be undone. The soundpack "Bad "<i>name</i>" and all its files will be permanently removed.',
    );
    expect(dialog.querySelector("i")).toBeNull();
    for (const text of ["✕", "Cancel", "close"]) await userEvent.click(screen.getByText(text));
    expect(on_confirm).not.toHaveBeenCalled();
    await userEvent.click(screen.getByText("Delete", { selector: "button" }));
    expect(on_confirm).toHaveBeenCalledTimes(1);
  });

  it("Tab goes through the box's buttons only: the backdrop's is for a click beside the box", async () => {
    render(() => <ConfirmDeleteModal id="confirm_delete_modal_keyboard/a" soundpack_name="A" on_confirm={() => {}} />);
    open_confirm_delete_dialog("keyboard/a");
    screen.getByText("✕").focus();
    const stops: (string | null | undefined)[] = [];
    for (let i = 0; i < 3; i++) {
      await userEvent.tab();
      stops.push(document.activeElement?.textContent?.trim());
    }
    expect(stops.slice(0, 2)).toEqual(["Cancel", "Delete"]);
    expect(stops).not.toContain("close");
  });
});
