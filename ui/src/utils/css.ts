/** Escapes text for use inside a quoted CSS url(): quotes, backslashes and
 * line breaks become CSS escapes, so a stored reference can't end the
 * string. Ordinary references come out unchanged. */
export function css_string_text(text: string): string {
  return text.replace(/[\\'"\n\r\f]/g, (ch) => `\\${ch.charCodeAt(0).toString(16)} `);
}
