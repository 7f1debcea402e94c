// Which rows of a long list are built: those in view and a few around them,
// and the row that holds the focus with its neighbours, so that Tab and
// Shift+Tab always find the next row in the page and the focus never loses
// its element while the view moves.

export interface RowWindowInput {
  /** Rows in the list. */
  count: number;
  /** The scrolled offset of the list's box and its visible height, in px. */
  scroll_top: number;
  view_height: number;
  /** The height of one row, in px. */
  row_height: number;
  /** Rows built beyond each end of the view. */
  overscan: number;
  /** The index of the row that holds the focus, if any. */
  focused: number | null;
}

/** The indices of the rows to build, ascending. */
export function rows_to_build(input: RowWindowInput): number[] {
  const { count, overscan } = input;
  if (count <= 0) return [];
  const height = input.row_height > 0 ? input.row_height : 1;
  const in_view = Math.max(1, Math.ceil(input.view_height / height));
  // A list that became shorter while scrolled far down shows its end.
  const top = Math.min(Math.max(0, Math.floor(input.scroll_top / height)), Math.max(0, count - in_view));
  const first = Math.max(0, top - overscan);
  const last = Math.min(count - 1, top + in_view + overscan);
  const indices: number[] = [];
  for (let i = first; i <= last; i++) indices.push(i);
  const focused = input.focused;
  if (focused !== null && focused >= 0 && focused < count) {
    for (let i = Math.max(0, focused - 1); i <= Math.min(count - 1, focused + 1); i++) {
      if (i < first || i > last) indices.push(i);
    }
    indices.sort((a, b) => a - b);
  }
  return indices;
}

/** For each built row, how many rows are left out right before it; and how
 * many after the last one. */
export function gaps(indices: readonly number[], count: number): { before: number[]; after: number } {
  const before = indices.map((index, at) => index - (at === 0 ? 0 : indices[at - 1]! + 1));
  const after = indices.length === 0 ? count : count - 1 - indices[indices.length - 1]!;
  return { before, after };
}
