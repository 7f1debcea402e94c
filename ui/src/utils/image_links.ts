// Which image references the look takes: none, a stored custom image, or a
// secure web address that the saved themes can keep as well (no white space,
// control characters, apostrophes, ")" or ";" in it, and at most 2048 bytes).

const CUSTOM_IMAGE = /^\/custom-images\/[^/\\]+$/;
const SECURE = "https://";
const UNUSABLE_CHARACTER = /[\s\u0000-\u001f\u007f-\u009f');]/u;
const MAX_BYTES = 2048;

export const LINK_INCOMPLETE = "Type the whole link, starting with https://.";
export const LINK_NOT_SECURE = "Only links that start with https:// can be used.";
export const LINK_BAD_CHARACTER = 'A link cannot hold spaces, apostrophes, ")" or ";".';
export const LINK_TOO_LONG = "This link is too long to use.";

/** Why the typed text cannot be the image, or null when it can (spaces
 * around it do not count). */
export function image_link_problem(text: string): string | null {
  const link = text.trim();
  if (link === "" || CUSTOM_IMAGE.test(link)) return null;
  if (SECURE.startsWith(link)) return LINK_INCOMPLETE;
  if (!link.startsWith(SECURE)) return LINK_NOT_SECURE;
  if (UNUSABLE_CHARACTER.test(link)) return LINK_BAD_CHARACTER;
  if (new TextEncoder().encode(link).length > MAX_BYTES) return LINK_TOO_LONG;
  return null;
}

/** Whether a reference may be sent as the look's image as it stands. */
export function usable_image_reference(value: string | null): boolean {
  return value === null || (value === value.trim() && image_link_problem(value) === null);
}
