import { fireEvent, render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { createSignal } from "solid-js";
import { describe, expect, it } from "vitest";
import { ColorPicker } from "./ColorPicker";
import { FILL_COLOR_PRESETS } from "./FillField";

function setup(initial: string, field = "text_color") {
  const [value, set_value] = createSignal(initial);
  const reported: string[] = [];
  render(() => (
    <ColorPicker
      label="Text color"
      value={value()}
      options={FILL_COLOR_PRESETS}
      custom_label="Pick a color"
      field={field}
      hint="Used for the letters"
      on_change={(v) => {
        reported.push(v);
        set_value(v);
      }}
    />
  ));
  const box = screen.getByPlaceholderText("Or type a color, like #ff0000") as HTMLInputElement;
  const type = (text: string) => fireEvent.input(box, { target: { value: text } });
  return { reported, box, type, value };
}

describe("ColorPicker", () => {
  it("shows a preset's label, an empty box and the mark on its row", () => {
    const { box } = setup("var(--color-primary)");
    expect(screen.getByRole("button").textContent).toBe("Main color");
    expect(box.value).toBe("");
    expect(screen.getByText("Main color", { selector: "a span" }).parentElement!.className).toContain("bg-primary/10");
    expect(screen.getByText("Panel").parentElement!.className).not.toContain("bg-primary/10");
  });

  it("shows the custom label and the value for a colour that differs only in case or spacing", () => {
    const { box } = setup("VAR(--color-primary)");
    expect(screen.getByRole("button").textContent).toBe("Pick a color");
    expect(box.value).toBe("VAR(--color-primary)");
  });

  it("reports long forms while typing and short hex forms only on commit", async () => {
    const { reported, box, type } = setup("red");
    type("#abc");
    expect(reported).toEqual([]);
    await fireEvent.keyDown(box, { key: "Enter" });
    expect(reported).toEqual(["#abc"]);
    type("#aabbcc");
    expect(reported).toEqual(["#abc", "#aabbcc"]);
  });

  it.each([
    ["the text is no colour", [" RED ", "RED x"], ["RED"]],
    ["the box is cleared", ["#aabbcc", ""], ["#aabbcc"]],
  ])(
    "puts back the value from before the first applied keystroke when %s and the box is left",
    async (_case, texts, applied) => {
      const { reported, box, type } = setup("blue");
      texts.forEach(type);
      expect(reported).toEqual(applied);
      await fireEvent.blur(box);
      expect(reported).toEqual([...applied, "blue"]);
      expect(box.value).toBe(texts[texts.length - 1]);
    },
  );

  it("changes nothing on commit when no keystroke was applied", async () => {
    const { reported, box, type } = setup("blue");
    type("nonsense");
    await fireEvent.blur(box);
    type("");
    await fireEvent.blur(box);
    expect(reported).toEqual([]);
  });

  it("reports a picked option", async () => {
    const { reported } = setup("red");
    await userEvent.click(screen.getByText("Panel edge"));
    expect(reported).toEqual(["var(--color-base-300)"]);
  });

  it.each([
    ["shadow_color", "dropdown-top"],
    ["background_color", "dropdown-top"],
    ["muted_background", "dropdown-top"],
    ["border_color", "dropdown-bottom"],
  ])("field %s opens %s", (field, direction) => {
    setup("red", field);
    expect(screen.getByRole("button").parentElement!.className).toBe(`dropdown w-full ${direction}`);
  });

  it("never writes an unsafe value into a swatch's style", () => {
    setup("red; background-image: url(x)");
    const swatch = screen.getByRole("button").querySelector(".rounded-full") as HTMLElement;
    expect(swatch.getAttribute("style") ?? "").toBe("");
  });
});
