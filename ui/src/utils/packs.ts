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

/** The address of a pack's cover drawn at `px` device pixels: the program
 * serves it scaled to that size, made once and kept. */
export function cover_at(icon: string, px: number): string {
  return `${icon}?size=${px}`;
}

export type PackSortOrder = "RecentlyAdded" | "Name";

export const SORT_LABEL: Record<PackSortOrder, string> = { RecentlyAdded: "Recently added", Name: "Name" };

const utf8 = new TextEncoder();

/** Byte-wise comparison of two texts as UTF-8; a prefix sorts first. */
export function compare_utf8(a: string, b: string): number {
  return compare_bytes(utf8.encode(a), utf8.encode(b));
}

function compare_bytes(x: Uint8Array, y: Uint8Array): number {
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
  const filtered = packs.filter(passes);
  // Each name is lower-cased and encoded once, not at every comparison.
  const names = new Map(filtered.map((pack) => [pack, utf8.encode(pack.name.toLowerCase())]));
  const by_name = (a: SoundpackMetadata, b: SoundpackMetadata) => compare_bytes(names.get(a)!, names.get(b)!);
  if (order === "Name") return filtered.sort(by_name);
  const times = new Map(filtered.map((pack) => [pack, added_at[pack.folder_path] ?? 0]));
  const time = (pack: SoundpackMetadata) => times.get(pack)!;
  return filtered.sort((a, b) => {
    const ta = time(a);
    const tb = time(b);
    return ta !== tb ? (tb > ta ? 1 : -1) : by_name(a, b);
  });
}
