import { describe, expect, it } from "vitest";
import {
  check_css_color,
  is_css_color,
  NAMED_COLOR_COUNT,
  resolve_typed_color,
  safe_declarations,
  single_css_value,
} from "./css";

describe("is_css_color", () => {
  it.each([
    ["#abc", true],
    ["#abcd", true],
    ["#aabbcc", true],
    ["#aabbccdd", true],
    ["#AbC", true],
    ["#abcde", false],
    ["#aabbccddee", false],
    ["#abg", false],
    ["  RED  ", true],
    ["Transparent", true],
    ["currentColor", true],
    ["grey", true],
    ["gray", true],
    ["reddish", false],
    ["rgb(1 2 3)", true],
    ["RGB(1 2 3)", true],
    ["oklch(70% 0.1 200)", true],
    ["color-mix(in srgb, red 50%, blue)", true],
    ["rgb(calc(1 + 2) 2 3)", true],
    ["rgb(1 2 3) rgb(4 5 6)", false],
    ["rgb(1 2 3)x", false],
    ["rgb(1 2 3", false],
    ["rgb(1 2 3))", false],
    ["calc(1px)", false],
    ["min(1px, 2px)", false],
    ["var(--color-primary)", true],
    ["var(--other)", false],
    ["var(--color-)", true],
    ["url(x)", false],
    ["rgb(1 2 3); color: red", false],
    ["rgb(1 2 url(x))", false],
    ["", false],
    ["   ", false],
  ])("%j → %s", (text, expected) => {
    expect(is_css_color(text)).toBe(expected);
  });

  it("knows the 148 named colours with transparent and currentcolor", () => {
    expect(NAMED_COLOR_COUNT).toBe(150);
  });
});

describe("check_css_color", () => {
  it.each([
    ["  red  ", "red"],
    ["var(--color-base-100)", "var(--color-base-100)"],
    ["a/*b", null],
    ["red;", null],
    ["'red'", null],
    ["red<b>", null],
    ["@import", null],
    ["a\\b", null],
    ["{}", null],
    ["[x]", null],
    ["x".repeat(201), null],
    ["expression(alert(1))", null],
    [")(", null],
    ["rgb((1)", null],
  ])("%j → %j", (text, expected) => {
    expect(check_css_color(text)).toBe(expected);
  });
});

describe("single_css_value", () => {
  it.each([
    ["rgb(1, 2, 3)", true],
    ["a b", false],
    ["a,b", false],
    ["", true],
    [") a", false],
  ])("%j → %s", (text, expected) => {
    expect(single_css_value(text)).toBe(expected);
  });
});

describe("resolve_typed_color", () => {
  it("keeps the typed case, trims, and falls back for non-colours", () => {
    expect(resolve_typed_color(" RED ", null)).toBe("RED");
    expect(resolve_typed_color("nope", "blue")).toBe("blue");
    expect(resolve_typed_color("nope", null)).toBeNull();
  });
});

describe("safe_declarations", () => {
  it("keeps colour-variable declarations and drops anything that could escape the style", () => {
    const css =
      "--color-primary: oklch(70% 0.1 200);\n--color-base-100: #fff;\nbackground: url(x);\n--x: red; } body { color: red";
    expect(safe_declarations(css)).toBe("--color-primary: oklch(70% 0.1 200); --color-base-100: #fff; --x: red;");
  });
});
