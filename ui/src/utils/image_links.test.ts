import { describe, expect, it } from "vitest";
import {
  image_link_problem,
  LINK_BAD_CHARACTER,
  LINK_INCOMPLETE,
  LINK_NOT_SECURE,
  LINK_TOO_LONG,
  usable_image_reference,
} from "./image_links";

describe("image_link_problem", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["/custom-images/img-abc.png", null],
    ["https://e", null],
    [" https://example.com/a.png\n", null],
    ['https://example.com/a"b.png', null],
    ["h", LINK_INCOMPLETE],
    ["https://", LINK_INCOMPLETE],
    ["http://example.com/a.png", LINK_NOT_SECURE],
    ["HTTPS://example.com/a.png", LINK_NOT_SECURE],
    ["www.example.com/a.png", LINK_NOT_SECURE],
    ["/custom-images/a/b.png", LINK_NOT_SECURE],
    ["https://example.com/a b.png", LINK_BAD_CHARACTER],
    ["https://example.com/a\u00a0b.png", LINK_BAD_CHARACTER],
    ["https://example.com/it's.png", LINK_BAD_CHARACTER],
    ["https://example.com/a).png", LINK_BAD_CHARACTER],
    ["https://example.com/a;b.png", LINK_BAD_CHARACTER],
    ["https://example.com/a\u0085.png", LINK_BAD_CHARACTER],
    ["https://" + "x".repeat(2040), null],
    ["https://" + "x".repeat(2041), LINK_TOO_LONG],
    ["https://" + "é".repeat(1021), LINK_TOO_LONG],
  ])("%j", (text, problem) => {
    expect(image_link_problem(text)).toBe(problem);
  });
});

describe("usable_image_reference", () => {
  it("takes none and what the field would report, not a link with spaces around it", () => {
    expect(
      [null, "https://x/a.png", "/custom-images/a.png", " https://x/a.png", "https://"].map(usable_image_reference),
    ).toEqual([true, true, true, false, false]);
  });
});
