// What a theme card draws of a look, and the key that tells two apart.
import type { ThemeLook } from "../../utils/theme_parts";

export type CardPreview = ThemeLook;

/** A deep copy; also of a preview read out of a store. */
export function card_preview_from_look(look: ThemeLook): CardPreview {
  return JSON.parse(JSON.stringify(look)) as CardPreview;
}

const TWO_32 = 4294967296;

/** A 64-bit FNV-1a hash over a complete dump of the preview, in decimal:
 * equal previews give equal keys. The 64-bit product is kept in two 32-bit
 * halves, so a long list of cards hashes without big integers. */
export function preview_key(preview: CardPreview): string {
  const dump = JSON.stringify([preview.colors, preview.logo, preview.background]);
  let hi = 0xcbf29ce4;
  let lo = 0x84222325;
  for (const byte of new TextEncoder().encode(dump)) {
    lo = (lo ^ byte) >>> 0;
    // prime = 2^40 + 0x1b3: the low half times 0x1b3, plus the low half shifted into the high half.
    const low_product = lo * 0x1b3;
    const carry = Math.floor(low_product / TWO_32);
    hi = (hi * 0x1b3 + carry + lo * 256) % TWO_32;
    lo = low_product % TWO_32;
  }
  return ((BigInt(hi) << 32n) | BigInt(lo)).toString();
}
