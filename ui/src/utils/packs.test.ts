import { describe, expect, it } from "vitest";
import { pack_entry } from "../bridge/defaults";
import { compare_utf8, display_packs, is_pack_pinned } from "./packs";

const DEFAULTS = ["keyboard/eg-oreo", "mouse/ping"];

describe("is_pack_pinned", () => {
  it.each([
    ["no own pins: the defaults count", [], "keyboard/eg-oreo", true],
    ["no own pins: others are not pinned", [], "keyboard/other", false],
    ["own pins of the kind replace the defaults", ["keyboard/other"], "keyboard/eg-oreo", false],
    ["own pin", ["keyboard/other"], "keyboard/other", true],
    ["pins of another kind leave the defaults", ["mouse/x"], "keyboard/eg-oreo", true],
  ])("%s", (_name, pins, id, expected) => {
    expect(is_pack_pinned(pins, DEFAULTS, id)).toBe(expected);
  });
});

describe("display_packs", () => {
  const packs = [
    pack_entry("keyboard/b", "B pack", { author: "Zed" }),
    pack_entry("keyboard/abcd", "abcd"),
    pack_entry("keyboard/abc", "abc", { tags: ["Clicky"] }),
    pack_entry("keyboard/cream", "Cream"),
  ];
  const names = (list: { name: string }[]) => list.map((p) => p.name);

  it.each([
    ["empty search keeps all", "", ["abc", "abcd", "B pack", "Cream"]],
    ["upper-case query matches lower-case names", "ABC", ["abc", "abcd"]],
    ["by id", "keyboard/cr", ["Cream"]],
    ["by author", "zed", ["B pack"]],
    ["by tag", "clicky", ["abc"]],
    ["a trailing space is kept", "b ", ["B pack"]],
    ["no match", "nothing", []],
  ])("%s", (_name, search, expected) => {
    expect(names(display_packs(packs, search, "Name", {}))).toEqual(expected);
  });

  it("orders recently added first, unknown times last, equal times by name", () => {
    const added = { "keyboard/cream": 30, "keyboard/b": 10, "keyboard/abcd": 10 };
    expect(names(display_packs(packs, "", "RecentlyAdded", added))).toEqual(["Cream", "abcd", "B pack", "abc"]);
  });

  it("orders by name while no first-seen times exist", () => {
    expect(names(display_packs(packs, "", "RecentlyAdded", {}))).toEqual(["abc", "abcd", "B pack", "Cream"]);
  });

  it("compares as UTF-8 bytes with a prefix first", () => {
    expect(compare_utf8("abc", "abcd")).toBeLessThan(0);
    expect(compare_utf8("z", "é")).toBeLessThan(0);
    expect(compare_utf8("a", "a")).toBe(0);
  });
});
