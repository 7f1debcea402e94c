import { describe, expect, it } from "vitest";
import { pack_entry } from "../bridge/defaults";
import type { SoundpackType } from "../bridge/protocol";
import { listed_packs, random_candidates, type PackChoiceInput } from "./pack_choice";

const PACKS = [
  pack_entry("keyboard/eg-oreo", "EG Oreo", { tags: ["Linear"] }),
  pack_entry("keyboard/alpha", "alpha"),
  pack_entry("keyboard/bravo", "Bravo"),
  pack_entry("keyboard/space", "Space bar", { tags: ["two  spaces"] }),
  pack_entry("mouse/ping", "Ping"),
  pack_entry("mouse/click", "Click"),
];
const DEFAULTS = ["keyboard/eg-oreo", "mouse/ping"];

const input = (type: SoundpackType, pins: string[], added_at: Record<string, number> = {}): PackChoiceInput => ({
  packs: PACKS,
  type,
  pins,
  default_pins: DEFAULTS,
  added_at,
});
const ids = (list: { folder_path: string }[]) => list.map((p) => p.folder_path);

describe("listed_packs", () => {
  const all_keyboard = ["keyboard/eg-oreo", "keyboard/alpha", "keyboard/bravo", "keyboard/space"];
  it.each([
    ["no own pins of the kind: the built-in packs", input("Mouse", ["keyboard/alpha"]), "", ["mouse/ping"]],
    ["own pins of the kind only", input("Keyboard", ["keyboard/bravo", "mouse/click"]), "", ["keyboard/bravo"]],
    [
      "same second: by name without case",
      input("Keyboard", all_keyboard, Object.fromEntries(all_keyboard.map((id) => [id, 5]))),
      "",
      ["keyboard/alpha", "keyboard/bravo", "keyboard/eg-oreo", "keyboard/space"],
    ],
    [
      "newest first, packs without a time last",
      input("Keyboard", all_keyboard, { "keyboard/space": 9, "keyboard/bravo": 3 }),
      "",
      ["keyboard/space", "keyboard/bravo", "keyboard/alpha", "keyboard/eg-oreo"],
    ],
    ["capitals find a lower-case name", input("Keyboard", all_keyboard), "ALP", ["keyboard/alpha"]],
    ["the id is searched", input("Keyboard", all_keyboard), "EG-OR", ["keyboard/eg-oreo"]],
    ["a tag in any case", input("Keyboard", all_keyboard), "linear", ["keyboard/eg-oreo"]],
    ["a blank is not trimmed", input("Keyboard", all_keyboard), "  ", ["keyboard/space"]],
    ["nothing matches", input("Keyboard", all_keyboard), "zzz", []],
  ])("%s", (_name, choice, search, expected) => {
    expect(ids(listed_packs(choice, search))).toEqual(expected);
  });
});

describe("random_candidates", () => {
  it.each([
    [
      "the pack in use is never a candidate",
      input("Keyboard", ["keyboard/alpha", "keyboard/bravo"]),
      "keyboard/alpha",
      ["keyboard/bravo"],
    ],
    ["only the current pack starred: none", input("Mouse", []), "mouse/ping", []],
    [
      "an unstarred current pack leaves all starred ones",
      input("Keyboard", ["keyboard/alpha"]),
      "keyboard/space",
      ["keyboard/alpha"],
    ],
  ])("%s", (_name, choice, selected, expected) => {
    expect(random_candidates(choice, selected)).toEqual(expected);
  });
});
