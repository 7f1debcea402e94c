/** Escapes text for use inside a quoted CSS url(): quotes, backslashes and
 * line breaks become CSS escapes, so a stored reference can't end the
 * string. Ordinary references come out unchanged. */
export function css_string_text(text: string): string {
  return text.replace(/[\\'"\n\r\f]/g, (ch) => `\\${ch.charCodeAt(0).toString(16)} `);
}

const CSS_FUNCTIONS = new Set([
  "var",
  "min",
  "max",
  "rgb",
  "hsl",
  "hwb",
  "lab",
  "lch",
  "calc",
  "rgba",
  "hsla",
  "clamp",
  "oklab",
  "oklch",
  "color",
  "color-mix",
]);

/** The trimmed text when it is safe to place as a CSS value in style text,
 * null otherwise: nothing that could end the declaration, open a comment or a
 * string, or call a function other than the colour and arithmetic ones. */
export function check_css_color(text: string): string | null {
  const value = text.trim();
  if (value === "" || [...value].length > 200) return null;
  if (value.includes("/*") || value.includes("*/")) return null;
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f"'`;<>@[\]\\{}]/.test(value)) return null;
  let depth = 0;
  for (let i = 0; i < value.length; i++) {
    const ch = value[i];
    if (ch === "(") {
      const name = /[A-Za-z0-9_-]*$/.exec(value.slice(0, i))?.[0] ?? "";
      if (name !== "" && !CSS_FUNCTIONS.has(name.toLowerCase())) return null;
      depth += 1;
    } else if (ch === ")") {
      depth -= 1;
      if (depth < 0) return null;
    }
  }
  return depth === 0 ? value : null;
}

/** True when the trimmed text is one CSS value: no white space and no comma
 * outside parentheses. */
export function single_css_value(text: string): boolean {
  let depth = 0;
  for (const ch of text.trim()) {
    if (ch === "(") depth += 1;
    else if (ch === ")") depth = Math.max(0, depth - 1);
    else if (depth === 0 && (/\s/.test(ch) || ch === ",")) return false;
  }
  return true;
}

// The named colours of CSS Color 4, with transparent and currentcolor.
const NAMED_COLORS = new Set(
  (
    "aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet brown burlywood " +
    "cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue darkcyan darkgoldenrod darkgray " +
    "darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange darkorchid darkred darksalmon darkseagreen " +
    "darkslateblue darkslategray darkslategrey darkturquoise darkviolet deeppink deepskyblue dimgray dimgrey dodgerblue " +
    "firebrick floralwhite forestgreen fuchsia gainsboro ghostwhite gold goldenrod gray green greenyellow grey honeydew " +
    "hotpink indianred indigo ivory khaki lavender lavenderblush lawngreen lemonchiffon lightblue lightcoral lightcyan " +
    "lightgoldenrodyellow lightgray lightgreen lightgrey lightpink lightsalmon lightseagreen lightskyblue lightslategray " +
    "lightslategrey lightsteelblue lightyellow lime limegreen linen magenta maroon mediumaquamarine mediumblue " +
    "mediumorchid mediumpurple mediumseagreen mediumslateblue mediumspringgreen mediumturquoise mediumvioletred " +
    "midnightblue mintcream mistyrose moccasin navajowhite navy oldlace olive olivedrab orange orangered orchid " +
    "palegoldenrod palegreen paleturquoise palevioletred papayawhip peachpuff peru pink plum powderblue purple " +
    "rebeccapurple red rosybrown royalblue saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue slateblue " +
    "slategray slategrey snow springgreen steelblue tan teal thistle tomato turquoise violet wheat white whitesmoke " +
    "yellow yellowgreen transparent currentcolor"
  ).split(" "),
);

export const NAMED_COLOR_COUNT = NAMED_COLORS.size;

const COLOR_FUNCTIONS = new Set([
  "rgb",
  "rgba",
  "hsl",
  "hsla",
  "hwb",
  "lab",
  "lch",
  "oklab",
  "oklch",
  "color",
  "color-mix",
]);

/** Whether the colour picker accepts the text as a colour. */
export function is_css_color(text: string): boolean {
  const value = text.trim();
  if (value === "") return false;
  if (value.startsWith("#")) {
    return [4, 5, 7, 9].includes(value.length) && /^#[0-9a-fA-F]+$/.test(value);
  }
  const lower = value.replace(/[A-Z]/g, (c) => c.toLowerCase());
  const open = lower.indexOf("(");
  if (open < 0) return NAMED_COLORS.has(lower);
  const name = lower.slice(0, open);
  const well_formed =
    value.length >= name.length + 3 &&
    value.endsWith(")") &&
    check_css_color(value) !== null &&
    single_css_value(value);
  if (!well_formed) return false;
  if (COLOR_FUNCTIONS.has(name)) return true;
  return name === "var" && value.length > 11 && lower.startsWith("var(--color-");
}

/** The typed text trimmed when it is a colour, else the fallback. */
export function resolve_typed_color(text: string, fallback: string | null): string | null {
  return is_css_color(text) ? text.trim() : fallback;
}

/** Custom colour declarations made safe for a style attribute: line feeds
 * become spaces, and only "--name: value" declarations whose value passes
 * check_css_color are kept. */
export function safe_declarations(css: string): string {
  const kept: string[] = [];
  for (const part of css.replace(/\n/g, " ").split(";")) {
    const colon = part.indexOf(":");
    if (colon < 0) continue;
    const name = part.slice(0, colon).trim();
    const value = check_css_color(part.slice(colon + 1));
    if (/^--[A-Za-z0-9_-]+$/.test(name) && value !== null) kept.push(`${name}: ${value};`);
  }
  return kept.join(" ");
}
