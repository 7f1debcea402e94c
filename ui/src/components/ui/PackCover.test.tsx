import { render } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { cover_hue, cover_initials, cover_look, cover_metrics, PackCover } from "./PackCover";

describe("PackCover", () => {
  it.each([
    [32, { radius: 7, padding: 3, gap: 2, tile_radius: 3, letter: 9 }],
    [44, { radius: 10, padding: 4, gap: 3, tile_radius: 4, letter: 13 }],
    [10, { radius: 2, padding: 2, gap: 2, tile_radius: 2, letter: 3 }],
  ])("sizes for %i px", (size, expected) => {
    expect(cover_metrics(size)).toEqual(expected);
  });

  it.each([
    ["", 0],
    ["abc", 234],
  ])("hue of %j is %i", (name, hue) => {
    expect(cover_hue(name)).toBe(hue);
  });

  it.each([
    ["Cherry MX Blue", ["C", "M"]],
    ["Oreo", ["O", "R"]],
    ["x", ["X", "X"]],
    ["!!!", ["?", "?"]],
    ["", ["?", "?"]],
    ["---", ["?", "?"]],
    ["8 bit", ["8", "B"]],
    ["ßig", ["S", "I"]],
    ["日本 音", ["日", "音"]],
  ])("initials of %j", (name, expected) => {
    expect(cover_initials(name)).toEqual(expected);
  });

  it("draws four tiles with the letters top-left and bottom-right, hidden from assistive technology", () => {
    const { container } = render(() => <PackCover name="abc" size={32} />);
    const outer = container.firstElementChild as HTMLElement;
    expect(outer.getAttribute("aria-hidden")).toBe("true");
    expect(outer.style.width).toBe("32px");
    expect([...outer.children].map((tile) => tile.textContent)).toEqual(["A", "", "", "B"]);
    const look = cover_look("abc", 32);
    expect(look.outer).toBe(
      "display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); grid-template-rows: repeat(2, minmax(0, 1fr)); flex-shrink: 0; box-sizing: border-box; width: 32px; height: 32px; border-radius: 7px; padding: 3px; gap: 2px; background: hsl(234 70% 86%);",
    );
    expect(look.plain).toBe("border-radius: 3px; background: hsl(234 66% 81%);");
    expect(look.letter).toContain(
      "border-radius: 3px; background: hsl(234 70% 91%); color: hsl(234 45% 20%); font-size: 9px;",
    );
  });
});
