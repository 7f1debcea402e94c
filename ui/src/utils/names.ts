// Names the user types for themes, made fit to store.

/** Control characters removed, runs of white space joined into one blank,
 * both ends trimmed, cut to `max_chars` characters; null when nothing is left. */
export function clean_name(text: string, max_chars: number): string | null {
  const joined = text
    .replace(/\p{Cc}/gu, "")
    .replace(/\p{White_Space}+/gu, " ")
    .trim();
  const cut = [...joined].slice(0, max_chars).join("").trim();
  return cut === "" ? null : cut;
}
