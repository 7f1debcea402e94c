// What a theme card draws of a look, and the key that tells two apart.
import type { ThemeLook } from "../../utils/theme_parts";

export type CardPreview = ThemeLook;

export function card_preview_from_look(look: ThemeLook): CardPreview {
  return structuredClone(look);
}

/** A 64-bit FNV-1a hash over a complete dump of the preview, in decimal:
 * equal previews give equal keys. */
export function preview_key(preview: CardPreview): string {
  const dump = JSON.stringify([preview.colors, preview.logo, preview.background]);
  let hash = 0xcbf29ce484222325n;
  for (const byte of new TextEncoder().encode(dump)) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString();
}
