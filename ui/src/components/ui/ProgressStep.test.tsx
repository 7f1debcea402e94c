import { render } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { ProgressStep, step_state } from "./ProgressStep";

describe("ProgressStep", () => {
  it.each([
    ["", 0, 1, "pending"],
    ["", 3, 1, "done"],
    ["", 3, 3, "active"],
    ["", 3, 4, "pending"],
    ["", 7, 6, "done"],
    ["", 7, 7, "done"],
    ["bad", 5, 2, "failed"],
    ["bad", 0, 2, "failed"],
  ])("error %j, current %i, step %i → %s", (error, current, step, expected) => {
    expect(step_state(error, current, step)).toBe(expected);
  });

  it("shows the step's own number while pending, the label without colon when there is no detail", () => {
    const { container } = render(() => (
      <ProgressStep label="Validating" error="" detail="" current_step={0} step={2} />
    ));
    const bubble = container.querySelector(".rounded-full")!;
    expect(bubble.className).toContain("bg-base-200 text-base-content/50");
    expect(bubble.textContent).toBe("2");
    expect(container.textContent).toBe("2Validating");
  });

  it("adds a colon and the detail line, and shows the error box of a failed step", () => {
    const { container, getByText } = render(() => (
      <ProgressStep
        label="Select file (zip)"
        error="Invalid file: ZIP file is empty"
        detail="a.zip"
        current_step={3}
        step={1}
      />
    ));
    expect(getByText("Select file (zip):").className).toBe("text-sm whitespace-nowrap text-error");
    expect(getByText("a.zip").className).toBe("ml-1 text-sm text-base-content/50 truncate");
    expect(getByText("Invalid file: ZIP file is empty").className).toContain("ml-9 text-xs text-error");
    expect(container.querySelector(".loading")).toBeNull();
  });

  it("spins on the active step", () => {
    const { container } = render(() => (
      <ProgressStep label="Finalizing" error="" detail="" current_step={5} step={5} />
    ));
    expect(container.querySelector(".loading.loading-spinner.loading-xs")).not.toBeNull();
    expect(container.querySelector(".text-sm")!.className).toBe(
      "text-sm whitespace-nowrap text-base-content font-medium",
    );
  });
});
