import { screen, waitFor } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { create_mock_bridge } from "../bridge/mock";
import { calls_of, render_in_interface, settle } from "../test-utils";
import { DebugLogViewer } from "./DebugLogViewer";

function render_viewer(log_ring: string[]) {
  return render_in_interface(() => <DebugLogViewer />, { bridge: create_mock_bridge({ log_ring }) });
}

const shown = () => [...document.querySelectorAll(".mockup-code .whitespace-pre-wrap")].map((e) => e.textContent);
const lines = (n: number) => Array.from({ length: n }, (_, i) => `line ${i + 1}`);

describe("DebugLogViewer", () => {
  it.each([
    [0, 0],
    [30, 30],
    [2000, 100],
  ])("with %i lines kept it shows %i", async (kept, count) => {
    render_viewer(lines(kept));
    await waitFor(() => expect(screen.getByText(`${count} shown, ${kept} kept`)).toBeInTheDocument());
    expect(shown()).toEqual(lines(kept).slice(kept - count));
    expect(screen.queryByText("No log lines captured yet.") !== null).toBe(kept === 0);
  });

  it("follows the log: a new generation reads the newest lines, as text", async () => {
    const h = render_viewer(lines(3));
    await waitFor(() => expect(shown()).toHaveLength(3));
    h.bridge.records.log_ring.push("<b>not markup</b>", "line 5");
    h.bridge.push("logGeneration", { generation: 7 });
    await waitFor(() => expect(shown()).toEqual(["line 1", "line 2", "line 3", "<b>not markup</b>", "line 5"]));
    expect(document.querySelector(".mockup-code b")).toBeNull();
  });

  it("each export replaces the last status", async () => {
    const h = render_viewer(lines(2));
    h.bridge.override("log.export", {
      path: "/run/user/1000/clackwave/clackwave-logs/clackwave-log-20261226-231500.txt",
    });
    await userEvent.click(screen.getByRole("button", { name: "Export logs" }));
    await waitFor(() => expect(screen.getByText("Log file saved.")).toBeInTheDocument());
    expect(screen.getByText(/clackwave-log-20261226-231500\.txt$/)).toBeInTheDocument();
    h.bridge.fail_next(
      "log.export",
      "Could not write /run/user/1000/clackwave/clackwave-logs/x.txt: No space left on device",
    );
    await userEvent.click(screen.getByRole("button", { name: "Export logs" }));
    await waitFor(() =>
      expect(
        screen.getByText(
          "Could not save the log file: Could not write /run/user/1000/clackwave/clackwave-logs/x.txt: No space left on device",
        ),
      ).toBeInTheDocument(),
    );
    expect(screen.queryByText("Log file saved.")).toBeNull();
  });

  it("shows verbose logging as this run has it, and switches it", async () => {
    const bridge = create_mock_bridge({ verbose: true });
    render_in_interface(() => <DebugLogViewer />, { bridge });
    const toggle = () => screen.getByRole("checkbox") as HTMLInputElement;
    await waitFor(() => expect(toggle().checked).toBe(true));
    await userEvent.click(toggle());
    await settle();
    expect(toggle().checked).toBe(false);
    expect(calls_of(bridge, "log.setVerbose")).toEqual([{ value: false }]);
  });
});
