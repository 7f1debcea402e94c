import { describe, expect, it } from "vitest";
import { clean_name } from "./names";

describe("clean_name", () => {
  it.each<[string, string, number, string | null]>([
    ["trims and joins blanks", "  Dusk   at \u00a0 sea ", 64, "Dusk at sea"],
    ["drops control characters before joining", "Du\u0007sk\tBlue", 64, "DuskBlue"],
    ["nothing but blanks and controls", " \u0000\u2003 ", 64, null],
    ["cuts by characters, not code units", "😀".repeat(70), 64, "😀".repeat(64)],
    ["a cut that ends in a blank is trimmed", `${"a".repeat(63)} b`, 64, "a".repeat(63)],
    ["64 characters with many blanks are stored shorter", `a${" ".repeat(30)}b${" ".repeat(31)}c`, 64, "a b c"],
  ])("%s", (_case, text, limit, expected) => {
    expect(clean_name(text, limit)).toBe(expected);
  });
});
