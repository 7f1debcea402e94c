import { render, screen, waitFor } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { createSignal, Match, Switch } from "solid-js";
import { describe, expect, it } from "vitest";
import { OverlayDialog } from "./OverlayDialog";

describe("OverlayDialog", () => {
  it("keeps the focus inside when the next step replaces the focused control", async () => {
    const [step, set_step] = createSignal<"offer" | "working" | "done">("offer");
    render(() => (
      <OverlayDialog label="Steps" on_cancel={() => {}}>
        <Switch>
          <Match when={step() === "offer"}>
            <button onClick={() => set_step("working")}>Use it</button>
          </Match>
          <Match when={step() === "working"}>
            <p>Working</p>
          </Match>
          <Match when={step() === "done"}>
            <p>It is on.</p>
            <button>Undo</button>
            <button>Done</button>
          </Match>
        </Switch>
      </OverlayDialog>
    ));
    expect(document.activeElement?.textContent).toBe("Use it");
    await userEvent.keyboard("{Enter}");
    // A step without a control keeps the focus on the box, then the next one's control takes it.
    await screen.findByText("Working");
    await waitFor(() => expect(document.activeElement?.classList.contains("modal-box")).toBe(true));
    set_step("done");
    await screen.findByText("It is on.");
    await waitFor(() => expect(document.activeElement?.textContent).toBe("Done"));
  });
});
