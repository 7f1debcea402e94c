// Pure rules over pack identifiers and the pack list.
import type { SoundpackMetadata } from "../bridge/protocol";

const kind_of = (id: string) => {
  const slash = id.indexOf("/");
  return slash < 0 ? id : id.slice(0, slash);
};

/** Whether a pack counts as starred: the user's pins of its kind when there
 * are any, else the default pins. */
export function is_pack_pinned(pins: readonly string[], defaults: readonly string[], id: string): boolean {
  const kind = kind_of(id);
  const own = pins.some((pin) => kind_of(pin) === kind);
  return (own ? pins : defaults).includes(id);
}

export type PackSortOrder = "RecentlyAdded" | "Name";

export const SORT_LABEL: Record<PackSortOrder, string> = { RecentlyAdded: "Recently added", Name: "Name" };

const utf8 = new TextEncoder();

/** Byte-wise comparison of two texts as UTF-8; a prefix sorts first. */
export function compare_utf8(a: string, b: string): number {
  const x = utf8.encode(a);
  const y = utf8.encode(b);
  const n = Math.min(x.length, y.length);
  for (let i = 0; i < n; i++) if (x[i] !== y[i]) return x[i]! - y[i]!;
  return x.length - y.length;
}

/** Whether a pack passes the search text (an empty text passes all). */
export function pack_matches(pack: SoundpackMetadata, search: string): boolean {
  const query = search.toLowerCase();
  return (
    query === "" ||
    pack.name.toLowerCase().includes(query) ||
    pack.id.toLowerCase().includes(query) ||
    (pack.author != null && pack.author.toLowerCase().includes(query)) ||
    pack.tags.some((tag) => tag.toLowerCase().includes(query))
  );
}

/** The packs a table shows: filtered by the search text, then stably sorted. */
export function display_packs(
  packs: readonly SoundpackMetadata[],
  search: string,
  order: PackSortOrder,
  added_at: Readonly<Record<string, number>>,
): SoundpackMetadata[] {
  const passes = (pack: SoundpackMetadata) => pack_matches(pack, search);
  const by_name = (a: SoundpackMetadata, b: SoundpackMetadata) => compare_utf8(a.name.toLowerCase(), b.name.toLowerCase());
  const time = (pack: SoundpackMetadata) => added_at[pack.folder_path] ?? 0;
  const filtered = packs.filter(passes);
  if (order === "Name") return filtered.sort(by_name);
  return filtered.sort((a, b) => {
    const ta = time(a);
    const tb = time(b);
    return ta !== tb ? (tb > ta ? 1 : -1) : by_name(a, b);
  });
}
