import { within } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MethodName } from "../../bridge/protocol";
import { lose_focus, render_in_interface, settle } from "../../test-utils";
import { show_dialog } from "./modal_focus";
import { STEP_PAUSE_MS, SUCCESS_SHOWN_MS, SoundpackImportModal } from "./SoundpackImportModal";

function setup(kind_hint: 0 | 1 | 2 = 1) {
  const on_imported = vi.fn();
  const harness = render_in_interface(() => (
    <SoundpackImportModal id="soundpack_import_modal" on_imported={on_imported} kind_hint={kind_hint} />
  ));
  // The back end's answers to each step of an import that goes through.
  harness.bridge.override("packs.checkZip", { pack_id: "my-pack" });
  harness.bridge.override("packs.zipInstallPlan", { mode: "install" });
  harness.bridge.override("packs.installZip", { name: "My Pack" });
  /** The file the user picks in the dialog. */
  const pick = (file_name: string) => harness.bridge.override("files.choose", { token: "z1", file_name });
  show_dialog("soundpack_import_modal");
  const dialog = document.getElementById("soundpack_import_modal") as HTMLDialogElement;
  const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
  const start = async () => {
    await user.click(within(dialog).getByText("Select file").closest("button")!);
    await settle();
  };
  const run_steps = async (n: number) => {
    for (let i = 0; i < n; i++) {
      await vi.advanceTimersByTimeAsync(STEP_PAUSE_MS);
      await settle();
    }
  };
  const buttons = () => [...dialog.querySelectorAll("button")];
  const step_error = () => dialog.querySelector(".text-error.bg-error\\/10")?.textContent ?? null;
  const failed_label = () => dialog.querySelector(".whitespace-nowrap.text-error")?.textContent ?? null;
  return { ...harness, on_imported, dialog, start, run_steps, buttons, step_error, failed_label, pick };
}

describe("SoundpackImportModal", () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  it("shows the instructions until a file is chosen, and again after a cancelled choice", async () => {
    const { dialog, start, buttons, bridge } = setup();
    expect(within(dialog).getByText("├── config.json")).toBeInTheDocument();
    await start();
    expect(bridge.calls.find((c) => c.method === "files.choose")?.params).toEqual({ purpose: "pack_zip" });
    expect(within(dialog).getByText(/To import a sound pack/)).toBeInTheDocument();
    expect(buttons().every((b) => !b.disabled)).toBe(true);
  });

  it("runs the six steps with every button disabled, then shows the success for 2 s and returns to the instructions", async () => {
    const { dialog, start, run_steps, buttons, bridge, on_imported, lines, pick } = setup(1);
    pick("cream.zip");
    await start();
    expect(within(dialog).getByText("Select file (zip):")).toBeInTheDocument();
    expect(within(dialog).getByText("cream.zip")).toBeInTheDocument();
    expect(buttons().every((b) => b.disabled)).toBe(true);
    expect(within(dialog).getByText("Importing...")).toBeInTheDocument();
    await run_steps(6);
    const methods = bridge.calls.map((c) => c.method).filter((m) => m.startsWith("packs.") || m === "files.choose");
    expect(methods).toEqual([
      "files.choose",
      "packs.checkZip",
      "packs.zipInstallPlan",
      "packs.installZip",
      "packs.reloadCurrent",
      "packs.refresh",
    ]);
    expect(bridge.calls.find((c) => c.method === "packs.installZip")?.params).toEqual({
      token: "z1",
      kind_hint: 1,
      mode: "install",
    });
    expect(on_imported).toHaveBeenCalledTimes(1);
    expect(within(dialog).getByText("Successfully installed: My Pack")).toBeInTheDocument();
    expect(dialog.querySelectorAll(".bg-success\\/70")).toHaveLength(6);
    expect(buttons().every((b) => b.disabled)).toBe(true);
    expect(lines()).toEqual(
      expect.arrayContaining(["⚒️ Installing soundpack ...", "🔄 Triggering soundpack cache refresh after import..."]),
    );
    await vi.advanceTimersByTimeAsync(SUCCESS_SHOWN_MS);
    expect(within(dialog).getByText(/To import a sound pack/)).toBeInTheDocument();
    expect(buttons().every((b) => !b.disabled)).toBe(true);
  });

  it.each<[string, MethodName, number, string, string]>([
    ["not a ZIP", "packs.checkZip", 2, "Invalid file: File must be a ZIP archive", "Validating"],
    ["an empty ZIP", "packs.checkZip", 2, "Invalid file: ZIP file is empty", "Validating"],
    [
      "a second import of the same pack",
      "packs.zipInstallPlan",
      3,
      "A sound pack with ID 'cream' already exists.\nPlease remove the existing sound pack and try again.",
      "Checking conflicts",
    ],
    [
      "a built-in id",
      "packs.zipInstallPlan",
      3,
      "'keyboard/eg-oreo' is the ID of a built-in sound pack, so the built-in one would hide the pack you are importing.\nEdit the pack's config.json to use a different ID and try again.",
      "Checking conflicts",
    ],
    ["a failed install", "packs.installZip", 4, "Could not write the pack.", "Installing sound pack"],
  ])(
    "%s fails at its step with the sentence, buttons enabled again, nothing refreshed",
    async (_name, method, step, text, label) => {
      const { start, run_steps, buttons, bridge, on_imported, step_error, failed_label, pick } = setup();
      pick("x.zip");
      bridge.fail_next(method, text);
      await start();
      await run_steps(step);
      expect(step_error()).toBe(text);
      expect(failed_label()).toBe(label);
      expect(buttons().every((b) => !b.disabled)).toBe(true);
      expect(bridge.calls.some((c) => c.method === "packs.refresh")).toBe(false);
      expect(on_imported).not.toHaveBeenCalled();
    },
  );

  it("gives the focus back to Select file when a run that took it away ends", async () => {
    const { dialog, start, run_steps, bridge, pick } = setup();
    const select = within(dialog).getByText("Select file").closest("button")!;
    pick("x.zip");
    bridge.fail_next("packs.checkZip", "Invalid file: ZIP file is empty");
    for (const finish of [
      () => run_steps(2),
      async () => (await run_steps(6), await vi.advanceTimersByTimeAsync(SUCCESS_SHOWN_MS)),
    ]) {
      select.focus();
      await start();
      lose_focus();
      expect(document.activeElement).toBe(document.body);
      await finish();
      await settle();
      expect(document.activeElement).toBe(within(dialog).getByText("Select file").closest("button"));
    }
  });

  it("Tab never stops on the backdrop's button, which is for a click beside the box", async () => {
    const { dialog } = setup();
    within(dialog).getByText("Select file").closest("button")!.focus();
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await user.tab();
    expect(document.activeElement?.textContent?.trim()).not.toBe("close");
  });

  it("Close clears a failed run; the corner button keeps it", async () => {
    const { dialog, start, run_steps, bridge, step_error, pick } = setup();
    pick("x.zip");
    bridge.fail_next("packs.checkZip", "Invalid file: File does not exist");
    await start();
    await run_steps(2);
    await userEvent.click(within(dialog).getByLabelText("Close"));
    expect(step_error()).toBe("Invalid file: File does not exist");
    await userEvent.click(within(dialog).getByText("Close"));
    expect(step_error()).toBeNull();
    expect(within(dialog).getByText(/To import a sound pack/)).toBeInTheDocument();
  });
});
