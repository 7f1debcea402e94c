import { createMemo } from "solid-js";

const f32 = Math.fround;
const nearest = (x: number) => Math.floor(x + 0.5);
const scaled = (factor: number, size: number) => nearest(f32(f32(factor) * f32(size)));

/** The sizes of a cover of edge `size`, in CSS pixels. */
export function cover_metrics(size: number) {
  return {
    radius: scaled(0.22, size),
    padding: Math.max(scaled(0.1, size), 2),
    gap: Math.max(scaled(0.06, size), 2),
    tile_radius: Math.max(scaled(0.1, size), 2),
    letter: scaled(0.29, size),
  };
}

/** The cover's hue, 0 to 359, from every character of the name. */
export function cover_hue(name: string): number {
  let hue = 0;
  for (const ch of name) hue = (ch.codePointAt(0)! + hue * 31) % 360;
  return hue;
}

/** The two letters of the cover. */
export function cover_initials(name: string): [string, string] {
  const words = name.match(/[\p{Alphabetic}\p{N}]+/gu) ?? [];
  const first_word = words.length > 0 ? [...words[0]!] : [];
  const first = first_word[0] ?? "?";
  const second = words.length > 1 ? [...words[1]!][0]! : (first_word[1] ?? first);
  const upper = (ch: string) => [...ch.toUpperCase()][0] ?? ch;
  return [upper(first), upper(second)];
}

/** The inline styles of a cover and its two letters. */
export function cover_look(name: string, size: number) {
  const m = cover_metrics(size);
  const h = cover_hue(name);
  return {
    outer: `display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); grid-template-rows: repeat(2, minmax(0, 1fr)); flex-shrink: 0; box-sizing: border-box; width: ${size}px; height: ${size}px; border-radius: ${m.radius}px; padding: ${m.padding}px; gap: ${m.gap}px; background: hsl(${h} 70% 86%);`,
    letter: `display: flex; align-items: center; justify-content: center; font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, monospace; font-weight: 800; line-height: 1; border-radius: ${m.tile_radius}px; background: hsl(${h} 70% 91%); color: hsl(${h} 45% 20%); font-size: ${m.letter}px;`,
    plain: `border-radius: ${m.tile_radius}px; background: hsl(${h} 66% 81%);`,
    initials: cover_initials(name),
  };
}

/** A monogram cover for a pack without an image; decorative. */
export function PackCover(props: { name: string; size: number }) {
  const look = createMemo(() => cover_look(props.name, props.size));
  return (
    <div aria-hidden="true" style={look().outer}>
      <span style={look().letter}>{look().initials[0]}</span>
      <span style={look().plain} />
      <span style={look().plain} />
      <span style={look().letter}>{look().initials[1]}</span>
    </div>
  );
}
