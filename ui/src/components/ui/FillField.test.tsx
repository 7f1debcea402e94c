import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { createSignal } from "solid-js";
import { describe, expect, it } from "vitest";
import { render_in_interface } from "../../test-utils";
import { FILL_COLOR_PRESETS, FillField } from "./FillField";

describe("FillField", () => {
  it("has the 14 presets in their order", () => {
    expect(FILL_COLOR_PRESETS).toHaveLength(14);
    expect(FILL_COLOR_PRESETS[0]).toEqual(["Main color", "var(--color-primary)"]);
    expect(FILL_COLOR_PRESETS[13]).toEqual(["Text on error", "var(--color-error-content)"]);
  });

  it("switches between the colour and the image picker and reports every click", async () => {
    const [use_image, set_use_image] = createSignal(false);
    const choices: boolean[] = [];
    render_in_interface(() => (
      <FillField
        label="Background"
        color="var(--color-base-200)"
        field="background_color"
        image={null}
        use_image={use_image()}
        on_use_image={(v) => {
          choices.push(v);
          set_use_image(v);
        }}
        on_color={() => {}}
        on_image={() => {}}
      />
    ));
    expect(screen.getByText("Color").className).toBe("btn btn-sm join-item btn-active");
    expect(screen.getByText("Panel", { selector: "button span" })).toBeInTheDocument();
    await userEvent.click(screen.getByText("Image"));
    await userEvent.click(screen.getByText("Image"));
    expect(choices).toEqual([true, true]);
    expect(screen.getByText("Image").className).toBe("btn btn-sm join-item btn-active");
    expect((screen.getByPlaceholderText("Paste an image link") as HTMLInputElement).value).toBe("");
    expect(screen.queryByPlaceholderText("Or type a color, like #ff0000")).toBeNull();
    expect(screen.queryByText(/used for/)).toBeNull();
  });
});
