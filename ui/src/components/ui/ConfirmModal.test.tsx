import { render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ConfirmModal } from "./ConfirmModal";

describe("ConfirmModal", () => {
  function setup(confirm_label = "Delete") {
    const on_confirm = vi.fn();
    const on_cancel = vi.fn();
    const { container } = render(() => (
      <ConfirmModal
        title={'Delete "<b>x</b>"?'}
        message="This cannot be undone."
        confirm_label={confirm_label}
        on_confirm={on_confirm}
        on_cancel={on_cancel}
      />
    ));
    return { on_confirm, on_cancel, container };
  }

  it("cancels on Cancel, on the backdrop and on Escape; a click in the box does nothing", async () => {
    const { on_confirm, on_cancel, container } = setup();
    await userEvent.click(screen.getByText("Cancel"));
    await userEvent.click(container.querySelector(".modal-backdrop")!);
    await userEvent.keyboard("{Escape}");
    await userEvent.click(screen.getByText("This cannot be undone."));
    expect(on_cancel).toHaveBeenCalledTimes(3);
    expect(on_confirm).not.toHaveBeenCalled();
  });

  it("shows outside text as text and confirms even with an empty label", async () => {
    const { on_confirm, container } = setup("");
    expect(screen.getByRole("heading").textContent).toBe('Delete "<b>x</b>"?');
    expect(container.querySelector("b")).toBeNull();
    await userEvent.click(container.querySelector(".btn-error")!);
    expect(on_confirm).toHaveBeenCalledTimes(1);
  });

  it("keeps the focus inside while open and gives it back when closed", async () => {
    const outside = document.createElement("button");
    document.body.append(outside);
    outside.focus();
    const { unmount } = render(() => (
      <ConfirmModal title="t" message="m" confirm_label="OK" on_confirm={() => {}} on_cancel={() => {}} />
    ));
    expect(document.activeElement?.textContent).toBe("Cancel");
    await userEvent.tab();
    expect(document.activeElement?.textContent).toBe("OK");
    await userEvent.tab();
    expect(document.activeElement?.textContent).toBe("Cancel");
    unmount();
    expect(document.activeElement).toBe(outside);
    outside.remove();
  });
});
