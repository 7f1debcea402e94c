// What a Home page pack selector lists and may pick at random.
import type { SoundpackMetadata, SoundpackType } from "../bridge/protocol";
import { compare_utf8, is_pack_pinned } from "./packs";

export interface PackChoiceInput {
  packs: readonly SoundpackMetadata[];
  type: SoundpackType;
  pins: readonly string[];
  default_pins: readonly string[];
  added_at: Readonly<Record<string, number>>;
}

const starred = (input: PackChoiceInput) =>
  input.packs.filter(
    (pack) => pack.soundpack_type === input.type && is_pack_pinned(input.pins, input.default_pins, pack.folder_path),
  );

/** The starred packs of the kind that match the search (name, id, then
 * tags, case-blind, untrimmed), newest first, then by name. */
export function listed_packs(input: PackChoiceInput, search: string): SoundpackMetadata[] {
  const query = search.toLowerCase();
  const matches = (pack: SoundpackMetadata) =>
    query === "" ||
    pack.name.toLowerCase().includes(query) ||
    pack.id.toLowerCase().includes(query) ||
    pack.tags.some((tag) => tag.toLowerCase().includes(query));
  const time = (pack: SoundpackMetadata) => input.added_at[pack.folder_path] ?? 0;
  return starred(input)
    .filter(matches)
    .sort((a, b) => {
      const ta = time(a);
      const tb = time(b);
      if (ta !== tb) return tb > ta ? 1 : -1;
      return compare_utf8(a.name.toLowerCase(), b.name.toLowerCase());
    });
}

/** The starred packs of the kind other than the one in use, in list order. */
export function random_candidates(input: PackChoiceInput, selected: string): string[] {
  return starred(input)
    .map((pack) => pack.folder_path)
    .filter((id) => id !== selected);
}
